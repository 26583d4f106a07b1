// The update program: its application object, its progress dialog with the run record that every
// step of a run shares, and the steps themselves (shell and dialog, settings and synchronisation,
// run sequence and launch, relocation of the network tree).
#pragma once

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/appframe/appframe.h"

namespace ferrule {

// Codes of UpdateFile beyond those of FRL.
enum {
    kUpdateCurrent = 1,
    kUpdateReadOnlyKept = 3,
    kUpdateLocalNewer = 5,
    kUpdateCopied = 7,
    kUpdateRemoteMissing = 1001,
    kUpdateEraseFailed = 1005,
};

// What checking one file against its network copy (and copying it when needed) came to.
struct FileOutcome {
    int code = 0;         // as UpdateFile returns it
    bool failed = false;  // the file could not be brought in step: the run keeps the old stamp
};

// One file of a folder to bring in step, with what came of it and the log lines it wrote.
struct FileJob {
    std::string localPath;
    std::string remotePath;
    std::string listedMissingAt;  // the host path of a file its local folder's listing lacked, else empty
    FileOutcome outcome;
    std::string logText;
};

// Progress bar range of a run.
enum { kProgressEnd = 400 };

// The entries bound by name from "FRL.DLL".
struct FrlEntries {
    int (*IsRemoteFileNewer)(const char*, const char*, FILE*) = nullptr;
    FILE* (*OpenCacheLogFile)(const char*) = nullptr;
    int (*ReadRegistryEntries)() = nullptr;
    int (*CopyFileFromNetwork)(const char*, const char*, FILE*) = nullptr;
    int (*UpdateRegistryEntry)(const char*, const char*) = nullptr;
    int (*ReadRegistryEntry)(const char*, char*) = nullptr;
};

// The run record: one per process, owned by the dialog.
struct RunRecord {
    FILE* log = nullptr;
    std::string localHome;
    std::string remoteHome;
    std::string title;
    std::string settingsPath;
    int helpFiles = 0;
    int designTree = 0;
    int remoteHomePreset = 0;
    int remoteUsable = 1;
    int failedUpdates = 0;  // files of this run that could not be brought in step
    int copiedFiles = 0;    // files of this run copied from the network tree
    bool unsyncedBefore = false;  // an earlier run left copies not known to be on the disk
    std::string ownPath;
    std::string applicationName;
    std::string extraArguments;                  // the words after the application, joined for the log
    std::vector<std::string> extraArgumentList;  // the same words as the program was given them
    bool hasOwnPath = false, hasApplicationName = false, hasExtraArguments = false;
    int preparationPending = 1;
    int synchronisationPending = 1;
    std::string statusText;
    int icon = 1;
};

// Splits a comma list: runs of commas give no items; each item is trimmed of white space.
void SplitList(std::string_view text, std::vector<std::string>& out);

// True when a file name matches a pattern of the platform's file search: "*" and "?", letter
// case ignored, "*.*" matching names without a dot too.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// Parses the first 20 characters of a stamp; false when malformed or out of range.
bool ParseStamp(std::string_view text, struct tm& out);

// Reads a value of an INI file the way the platform's INI functions do; true when the section is
// present (holds at least one entry).
bool ReadIniFileValue(const std::string& file, std::string_view section, std::string_view key,
                      std::string_view defaultValue, std::string& value);

// The local time formatted as the log writes it ("%A, %B %d %Y at %I:%M:%S %p").
std::string FormatLogTime(time_t when);

// The settings section of an application: its name in upper case, cut before its first ".EXE".
std::string ApplicationSection(std::string_view applicationName);

// True when a relative name joined under a tree stays inside it (no absolute path, drive letter
// or ".." component).
bool StaysInTree(std::string_view relative);

// A message box on the face the run shows (the kit window, else the terminal); answers as
// appframe::MessageBox.
int ShowMessage(std::string_view text, std::string_view title = {}, appframe::Buttons buttons = appframe::Buttons::Ok,
                appframe::Icon icon = appframe::Icon::None);

class UpdateDialog : public appframe::Dialog {
public:
    UpdateDialog();
    ~UpdateDialog() override;

    // Shell and dialog.
    void SetStatusText(std::string_view text);
    int EnsureLocalDirectory(const std::string& path);
    bool ShowSplashBitmap(const std::string& fileName);
    void ParseCommandLine();
    void EndRun();
    void StartProgress();
    void StepProgress();
    void FinishProgress();

    // Settings, stamps and synchronisation.
    bool ReadIniValue(std::string_view section, std::string_view key, std::string_view defaultValue, std::string& value);
    int UpdateFile(const std::string& localPath, const std::string& remotePath, FILE* log);
    // UpdateFile's work without the run record, so files can be checked on several threads at
    // once; the status line is set only when showStatus (the dialog's own thread). listedMissingAt:
    // the host path of a file the local folder's listing lacked (see FileJob), else empty.
    FileOutcome CheckFile(const std::string& localPath, const std::string& remotePath, FILE* log, bool showStatus,
                          const std::string& listedMissingAt = {});
    // Queues files to be brought in step (several at once when there are many and the process may
    // use more than one processor; else they are done at once); the log, progress and record take
    // them in the order queued. The files are taken out of the vector.
    void QueueFiles(std::vector<FileJob>& files);
    // Brings every queued file in step and hands it to the log, progress and record.
    void FinishQueuedFiles();
    int CompareStamps();
    // Notes in the local tree, before the run's first copy, that the run has copies not yet
    // written to the disk (any thread; the note is made once).
    void NoteCopying();
    int SyncDirectory(const std::string& localDir, const std::string& remoteDir, const std::vector<std::string>& include,
                      const std::vector<std::string>& exclude, bool recursive);
    int SyncAllSections();
    int ReadApplicationSection(const std::string& applicationName);

    // Run sequence and launch.
    void RunPreparation();
    void RunSynchronisation();
    [[noreturn]] void LaunchApplication(const std::string& applicationName, int synchronised);
    void RunPostUpdateBatch();

    // Relocation of the network tree.
    int ApplyRemoteHomeChange(const std::string& applicationName);

    RunRecord& Record() { return run_; }

protected:
    bool OnInitDialog() override;
    void OnPaint() override;

private:
    // Draws the dialog on its face: the terminal line, or the window (at once when `now`).
    void Redraw(bool now);
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    [[noreturn]] void SkipToLaunch() { LaunchApplication(run_.applicationName, 0); }

    bool LeadsBack(const std::string& remoteDir);
    int SyncSubdirectory(const std::string& localPath, const std::string& remotePath, const std::string& helpDir,
                         const std::vector<std::string>& include, const std::vector<std::string>& exclude);
    // The local folder listed once before its files are brought in step: its host path and its
    // names in upper case (listed is false when it could not be read), and the temporary files of
    // copies that an ended run left there removed.
    struct LocalFolder {
        std::string hostDir;
        std::unordered_set<std::string> names;
        bool listed = false;
    };
    LocalFolder ListLocalFolder(const std::string& localDir);
    int UpdateListedFile(const FileJob& file, FILE* log);
    // Hands the queued files that are done, in order, to the log, progress and record; their log
    // lines are written in pieces of some size, and all of them when `all`.
    void TakeDoneFiles(bool all);
    void TakeFile(const FileJob& file);

    RunRecord run_;
    std::string pendingLines_;  // log lines of queued files handed over but not yet written
    std::atomic<bool> copyingNoted_{false};
    std::optional<std::string> remoteStampAtStart_;  // the network stamp as CompareStamps read it
    // The network folders (device, inode) that the synchronisation is inside of, outermost first,
    // so that a link back to one of them is not followed round.
    std::vector<std::pair<unsigned long long, unsigned long long>> syncChain_;
};

// Ends the threads that help bring files in step (at the end of a run: the process then ends with
// no thread but its own).
void EndFileHelpers();

// Keeps the process's argument vector (set by main before the application runs).
void SetCommandLine(int argc, char** argv);

// The FRL library bound by name; null entries until the dialog binds them.
FrlEntries& Frl();
void*& FrlLibrary();

class UpdateApp : public appframe::Application {
public:
    bool InitInstance() override;
};

}  // namespace ferrule
