// The auto-update library FRL: the suite's environment array, the log of an update run, the
// comparison and copying of single files between the local and the network product trees, the
// stored entries (such as "HL_RHOME") and the splash-screen question of started applications.
//
// FRL keeps its files in one folder: $HL_FRL_HOME, else $HOME/.halcyon/frl.
//   "environment.txt"  the environment array: up to six lines "NAME=value" or "NULL" (blank lines
//                      and lines starting with ";" or "#" are skipped); a stored "HL_RHOME" replaces
//                      the file's entry for it or takes the first "NULL" place.
//   "registry.txt"     the stored entries, one "NAME=value" per line.
#pragma once

#include <cstdio>

extern "C" {

// Codes of FRL_IsRemoteFileNewer and FRL_CopyFileFromNetwork.
enum {
    FRL_LOCAL_CURRENT = 1,
    FRL_LOCAL_NEWER = 5,
    FRL_REMOTE_NEWER = 6,
    FRL_COPIED = 7,
    FRL_LOCAL_MISSING = 1000,
    FRL_REMOTE_MISSING = 1001,     // remote file missing or unreadable
    FRL_LOCAL_UNWRITABLE = 1002,   // the new local copy could not be written
    FRL_LOCAL_NOT_REPLACED = 1003, // the new copy could not be renamed over the local file
    FRL_REMOTE_UNTRUSTED = 1004,   // a program or script on the network that others may change:
                                   // not copied (owned by neither root nor the installation's owner,
                                   // or writable by its group or others)
};

// Number of places in the environment array; a place holds "NAME=value" or "NULL".
enum { FRL_ENV_PLACES = 6 };

// The environment array (FRL_ENV_PLACES texts and a null end mark), or null when the environment
// file exists but cannot be read. Free it with FRL_FreeEnvArray. The argument is unused.
char** FRL_ReadEnvVars(int reserved = 0);
// Puts the array's entries into the process environment; a variable the process already has is
// kept, so a local definition overrides the stored one. 1 on success, 0 for a null array or a
// refused entry.
int FRL_SetEnvVars(char** envArray);
void FRL_FreeEnvArray(char** envArray);

// Opens the log of an update run: "<program name without extension>.LOG" in the current
// directory, for appending. Null when it cannot be opened.
FILE* FRL_OpenCacheLogFile(const char* programName);

// Compares a local file with its network copy by modification time and size.
int FRL_IsRemoteFileNewer(const char* localPath, const char* remotePath, FILE* log);
// Copies the network file to the local path through a temporary file in the target directory,
// renamed into place, so an interrupted copy never leaves a half file. FRL_COPIED on success.
int FRL_CopyFileFromNetwork(const char* localPath, const char* remotePath, FILE* log);

// Reads a stored entry into a buffer of FRL_REGISTRY_VALUE_SIZE characters; non-zero when stored.
enum { FRL_REGISTRY_VALUE_SIZE = 1024 };
int FRL_ReadRegistryEntry(const char* name, char* buffer);
// Stores an entry; 1 when the stored entry was changed.
int FRL_UpdateRegistryEntry(const char* name, const char* value);
// Number of stored entries (-1 when the store cannot be read).
int FRL_ReadRegistryEntries(void);

// 1 when the program at modulePath was just started by the update program, which leaves
// "$TIDEMARK.SPL" ("<PROGRAM>.EXE HIDE_SPLASH_SCREEN") in SYSTEM of $HL_LHOME; the note is used
// once. 0 means the program shows its splash screen.
int FRL_SkipLoadingSplashScreen(const char* modulePath);

// Brings one file of the local product tree ($HL_LHOME\localDir\name) up to date from the network
// tree ($HL_RHOME\remoteDir\name) when $HL_CACHE is "YES". The code of the comparison, or of the
// copy when one was made; 0 when updating is switched off.
int FRL_EnsureLatestVersion(const char* name, const char* localDir, const char* remoteDir, const char* tag);

}  // extern "C"
