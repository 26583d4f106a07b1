// User profiles: the signed-on user's id and password, INI file name, profile file path and an
// ordered list of (section, variable, value) triples, kept on disk enciphered under the user's
// password in "<user id>.PRO" by ProfLoadProfileFile and ProfSaveProfileFile. Every operation
// returns a ProfStatus unless it returns a value; nothing is raised.
#pragma once

#include <cstdint>

#include "utilbox/hllst.h"

enum ProfStatus {
    PROF_DONE = 1,
    PROF_NO_MEMORY = 2,
    PROF_NO_PROFILE = 3,
    PROF_NO_INI_FILE = 4,
    PROF_NO_PROFILE_FILE = 5,
    PROF_BAD_ENCRYPT_FLAG = 7,
    PROF_BAD_USER_ID = 8,
    PROF_BAD_PASSWORD = 9,
    PROF_BAD_FILE = 10,         // unreadable, not deciphered, password not validated or body malformed
    PROF_WRITE_FAILED = 11,
    PROF_NOT_FOUND = 12,        // variable not found, or no further variable
    PROF_USER_NOT_FOUND = 13,   // "<user id>.PRO" not found along HL_PATH
    PROF_NOT_ENCRYPTED = 14,
    PROF_NO_CRYPT_SERVICE = 15,
    PROF_ENCIPHER_FAILED = 16,
};

// The last error message of a profile.
struct ProfErrorRec {
    char message[256];
};

// One variable of a profile: three owned texts.
struct ProfVar {
    char* section;
    char* variable;
    char* value;
};

struct _ProfileRec {
    char* iniFile;          // the user's INI file name, or null
    char* profileFile;      // path of the profile file, set when found or first written
    char* userId;           // at most 8 characters, or null
    char* password;         // at most 8 characters, or null; the key of the profile file
    HlLst* variables;       // ProfVar items, triples of one section kept together
    int32_t encrypt;        // 1 allows reading and writing the profile file
    int32_t saveCode;       // kept for the caller (1 when the profile must be saved)
    ProfErrorRec* error;    // the last error message, empty at creation
};

int ProfCreateProfile(_ProfileRec** handle);
int ProfDestroyProfile(_ProfileRec** handle);

int ProfSetINIFile(_ProfileRec* prof, const char* name);
char* ProfGetINIFile(_ProfileRec* prof);
int ProfSetProfileFile(_ProfileRec* prof, const char* path);
char* ProfGetProfileFile(_ProfileRec* prof);
int ProfSetEncryptEnable(_ProfileRec* prof, int flag);
int ProfGetEncryptEnable(_ProfileRec* prof, int* flag);
int ProfSetUserId(_ProfileRec* prof, const char* userId);
char* ProfGetUserId(_ProfileRec* prof);
int ProfSetPassword(_ProfileRec* prof, const char* password);
char* ProfGetPassword(_ProfileRec* prof);
int ProfSetErrorMsg(_ProfileRec* prof, const char* message);
char* ProfGetErrorMsg(_ProfileRec* prof);
int ProfSetSaveCode(_ProfileRec* prof, int code);
int ProfGetSaveCode(_ProfileRec* prof);

// Variables. Getters hand out the profile's own texts (not copies). Lookups and iteration move
// the variable list's cursor.
int ProfGetVarValue(_ProfileRec* prof, const char* section, const char* variable, char** value);
int ProfSetVarValue(_ProfileRec* prof, const char* section, const char* variable, const char* value);
int ProfAddVar(_ProfileRec* prof, const char* section, const char* variable, const char* value);
int ProfUpdateVar(_ProfileRec* prof, const char* section, const char* variable, const char* value);
int ProfInsertVar(_ProfileRec* prof, const char* section, const char* variable, const char* value);
int ProfRemoveVar(_ProfileRec* prof, const char* section, const char* variable);
int ProfGetFirstVar(_ProfileRec* prof, char** section, char** variable, char** value);
int ProfGetNextVar(_ProfileRec* prof, char** section, char** variable, char** value);
int ProfGetFirstSectVar(_ProfileRec* prof, const char* section, char** variable, char** value);
int ProfGetNextSectVar(_ProfileRec* prof, const char* section, char** variable, char** value);

// Sets "FEUID"/"STABUID" and "FEPWD"/"STABPWD" of section A, "SERVERUID"/"NVUID" and
// "SERVERPWD"/"NVPWD" of section B, each pair only when its section and value are given. 1.
int ProfCloneDesktopUidPwd(_ProfileRec* prof, const char* sectionA, const char* userIdA, const char* passwordA,
                           const char* sectionB, const char* userIdB, const char* passwordB);
// Makes the section's user id and password the desktop's ([DESKTOP] "USERID"/"PASSWORD" and the
// profile's own). 1.
int ProfResetDesktopUidPwd(_ProfileRec* prof, const char* section, const char* userIdVar, const char* passwordVar);

// The profile file "<user id>.PRO", enciphered under the password by the crypt service.
int ProfLoadProfileFile(_ProfileRec* prof);
int ProfSaveProfileFile(_ProfileRec* prof);
