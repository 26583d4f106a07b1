// The order of an update run: the preparation phase, the synchronisation phase, the post-update
// batch and the start of the application, which ends every run.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "ferrule/face.h"
#include "ferrule/update.h"
#include "platform/frl/frl.h"
#include "platform/os/os.h"

namespace ferrule {

namespace {

constexpr const char* kFerruleTitle = "HALCYON Ferrule";

bool S_CacheOn() {
    const char* cache = std::getenv("HL_CACHE");
    return cache && strcasecmp(cache, "YES") == 0;
}

std::string S_Tree(const std::string& home, std::string_view a, std::string_view b = {}) {
    std::string path = os::JoinPath(home, a);
    return b.empty() ? path : os::JoinPath(path, b);
}

// The file systems of the local trees, each held open from before the run's first copy to the
// sync before the stamp: a sync reports every write error since its folder was opened, even one
// that a sync of another process (or an earlier one of this run) has already been told of.
// Syncing them writes what the run copied to the disk (the copies were begun on their way there as
// they were made). A stamp is taken only after this, so a power cut can never leave a copied file
// empty behind a stamp that says the tree is in step.
class TreeDisks {
public:
    explicit TreeDisks(std::string home) : home_(std::move(home)) { OpenTrees(); }
    ~TreeDisks() {
        for (int fd : disks_) close(fd);
    }
    TreeDisks(const TreeDisks&) = delete;
    TreeDisks& operator=(const TreeDisks&) = delete;

    // Syncs every file system of the trees (a tree the run made is opened now); 0 when done, else
    // the error.
    int Sync() {
        OpenTrees();
        int failed = 0;
        for (int fd : disks_)
            if (syncfs(fd) != 0 && failed == 0) failed = errno;
        return failed;
    }

private:
    static constexpr const char* kTrees[] = {"", "BIN", "LIB", "MAP", "SYSTEM", "DD"};

    void OpenTrees() {
        for (size_t i = 0; i < std::size(kTrees); ++i) {
            if (opened_[i]) continue;
            const std::string_view tree = kTrees[i];
            const std::string folder = tree.empty() ? home_ : os::ResolvePath(S_Tree(home_, tree));
            const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) continue;
            opened_[i] = true;
            struct stat info {};
            if (fstat(fd, &info) != 0 || std::find(devices_.begin(), devices_.end(), info.st_dev) != devices_.end()) {
                close(fd);
                continue;
            }
            devices_.push_back(info.st_dev);
            disks_.push_back(fd);
        }
    }

    std::string home_;
    bool opened_[std::size(kTrees)] = {};
    std::vector<dev_t> devices_;
    std::vector<int> disks_;  // one folder of each file system, open
};

// The note of copies not yet known to be on the disk: made before a run's first copy, removed once
// its copies are synced, so the run that takes the stamp next syncs them even when it copies
// nothing itself (the run that made them was killed, or its sync failed).
std::string S_UnsyncedNote(const std::string& home) { return S_Tree(home, "SYSTEM", "$TIDEMARK.SYN"); }

std::string S_TrimUpper(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    const size_t end = text.find_last_not_of(" \t");
    std::string out(text.substr(start, end - start + 1));
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A program as the suite names it ("MAIN.EXE"): in the current directory, else along PATH; a
// Linux program carries no ".EXE", so the name without it is tried too.
std::string S_FindProgram(const std::string& fileName) {
    std::vector<std::string> searchPath = {"."};
    for (std::string& dir : os::SearchPath("PATH")) searchPath.push_back(std::move(dir));
    std::string found = os::FindFile(fileName, searchPath);
    if (found.empty() && fileName.size() > 4 && strcasecmp(fileName.c_str() + fileName.size() - 4, ".EXE") == 0)
        found = os::FindFile(fileName.substr(0, fileName.size() - 4), searchPath);
    if (!found.empty() && found.find('/') == std::string::npos) found = "./" + found;
    return found;
}

const char* S_ErrorText(int error) { return error ? std::strerror(error) : "The program could not be started."; }

}  // namespace

void UpdateDialog::RunPreparation() {
    if (run_.log) std::fclose(run_.log);
    run_.log = nullptr;
    run_.remoteUsable = 1;
    run_.designTree = 0;
    run_.ownPath.clear();
    run_.applicationName.clear();
    run_.extraArguments.clear();
    run_.extraArgumentList.clear();
    run_.failedUpdates = 0;
    run_.copiedFiles = 0;
    run_.unsyncedBefore = false;
    copyingNoted_ = false;
    run_.hasOwnPath = run_.hasApplicationName = run_.hasExtraArguments = false;
    StartProgress();

    ParseCommandLine();
    run_.title = "HALCYON " + run_.applicationName;

    char** environment = FRL_ReadEnvVars();
    FRL_SetEnvVars(environment);
    FRL_FreeEnvArray(environment);

    os::RemoveFile("TIDEMARK.LOG");
    if (!std::getenv("HL_CACHE")) setenv("HL_CACHE", "NO", 1);

    run_.log = Frl().OpenCacheLogFile("TIDEMARK.EXE");
    if (!run_.log) SkipToLaunch();

    const char* localHome = std::getenv("HL_LHOME");
    if (!localHome || !*localHome) {
        Log("Cannot find or access %s ( \"%s\" ). Ferrule skipped...\n", "HL_LHOME", "");
        SkipToLaunch();
    }
    run_.localHome = localHome;
    run_.unsyncedBefore = os::FileExists(S_UnsyncedNote(run_.localHome));

    if (S_CacheOn()) {
        const std::string directories[] = {run_.localHome,
                                           S_Tree(run_.localHome, "BIN"),
                                           S_Tree(run_.localHome, "MAP"),
                                           S_Tree(run_.localHome, "LIB"),
                                           S_Tree(run_.localHome, "SYSTEM"),
                                           S_Tree(run_.localHome, "SYSTEM", "HELP"),
                                           S_Tree(run_.localHome, "SYSTEM", "ICONS")};
        for (const std::string& dir : directories) {
            if (EnsureLocalDirectory(dir) != 0) {
                Log("Could not create \"%s\".\n", dir.c_str());
                SkipToLaunch();
            }
        }
    }

    if (const char* remoteHome = std::getenv("HL_RHOME")) {
        run_.remoteHome = remoteHome;
        if (!*remoteHome || !os::IsDirectory(run_.remoteHome)) run_.remoteUsable = 0;
    } else {
        run_.remoteUsable = 0;
    }

    run_.settingsPath = S_Tree(run_.localHome, "SYSTEM", "TIDEMARK.INI");
    const bool refresh = run_.remoteUsable == 1 && S_CacheOn();
    if (refresh) {
        const std::string remoteSettings = S_Tree(run_.remoteHome, "SYSTEM", "TIDEMARK.INI");
        if (Frl().IsRemoteFileNewer(run_.settingsPath.c_str(), remoteSettings.c_str(), run_.log) != FRL_LOCAL_CURRENT) {
            NoteCopying();
            Frl().CopyFileFromNetwork(run_.settingsPath.c_str(), remoteSettings.c_str(), nullptr);
        }
    }
    if (!os::FileExists(run_.settingsPath)) {
        Log("Could not find \"%s\".\n", run_.settingsPath.c_str());
        SkipToLaunch();
    }

    const std::string localSplash = S_Tree(run_.localHome, "LIB", "TIDEMARK.BMP");
    if (refresh) {
        const std::string remoteSplash = S_Tree(run_.remoteHome, "LIB", "TIDEMARK.BMP");
        if (Frl().IsRemoteFileNewer(localSplash.c_str(), remoteSplash.c_str(), run_.log) != FRL_LOCAL_CURRENT) {
            NoteCopying();
            Frl().CopyFileFromNetwork(localSplash.c_str(), remoteSplash.c_str(), run_.log);
        }
    }
    if (os::FileExists(localSplash)) ShowBitmapFile(localSplash);

    if (refresh) {
        const int result = ApplyRemoteHomeChange(run_.applicationName);
        os::RemoveFile(S_Tree(run_.localHome, "SYSTEM", "TIDEMARK.MOV"));
        if (result == 0) SkipToLaunch();
    }

    if (ReadApplicationSection(run_.applicationName) == 0) SkipToLaunch();
}

// Puts the stamp bytes in place of the local stamp whole: a temporary beside it, flushed and
// renamed over it (as a copy from the network replaces the local file).
static bool S_TakeStamp(const std::string& localStamp, const std::string& bytes) {
    os::MakeDirectories(os::DirName(localStamp));
    std::string temporary;
    FILE* file = os::OpenTemporaryFor(localStamp, &temporary);
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0 &&
              ::fsync(fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), os::ResolvePath(localStamp).c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
    }
    return ok;
}

void UpdateDialog::RunSynchronisation() {
    if (!S_CacheOn()) {
        const char* cache = std::getenv("HL_CACHE");
        Log("HL_CACHE variable is set = %s. Ferrule skipped...\n", cache ? cache : "");
        LaunchApplication(run_.applicationName, 0);
    }
    if (run_.remoteUsable == 0) {
        Log("Cannot find or access %s ( \"%s\" ). Ferrule skipped...\n", "HL_RHOME", run_.remoteHome.c_str());
        LaunchApplication(run_.applicationName, 0);
    }
    if (CompareStamps() == 1) LaunchApplication(run_.applicationName, 1);

    std::optional<TreeDisks> disks(run_.localHome);
    SyncAllSections();

    // The stamp says the tree is in step: it is not taken while a file of the run could not be
    // updated, so the next run tries those files again.
    if (run_.failedUpdates > 0) {
        Log("%d file(s) could not be updated; TIDEMARK.STP was left as it was, so the next run tries again.\n",
            run_.failedUpdates);
    } else if (remoteStampAtStart_ && os::FileExists(S_Tree(run_.remoteHome, "SYSTEM", "TIDEMARK.STP"))) {
        // (A network tree that went away during the run has no stamp now: nothing is taken.)
        const bool unsynced = run_.copiedFiles > 0 || run_.unsyncedBefore;
        const int failed = unsynced ? disks->Sync() : 0;
        disks.reset();
        if (failed != 0) {
            Log("The updated files could not be written to the disk (%s); TIDEMARK.STP was left as it was, so the "
                "next run tries again.\n",
                std::strerror(failed));
        } else {
            if (unsynced || copyingNoted_) os::RemoveFile(S_UnsyncedNote(run_.localHome));
            // The stamp taken is the one compared at the start: a release published during the
            // run (its files, then its stamp) is the next run's, not taken as done by this one.
            const std::string localStamp = S_Tree(run_.localHome, "SYSTEM", "TIDEMARK.STP");
            if (!S_TakeStamp(localStamp, *remoteStampAtStart_))
                Log("TIDEMARK.STP could not be written (%s); the next run synchronises again.\n", std::strerror(errno));
        }
    }
    disks.reset();
    LaunchApplication(run_.applicationName, 1);
}

void UpdateDialog::NoteCopying() {
    if (copyingNoted_.exchange(true) || run_.localHome.empty()) return;
    const int fd = ::open(os::ResolvePath(S_UnsyncedNote(run_.localHome)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

void UpdateDialog::LaunchApplication(const std::string& applicationName, int synchronised) {
    if (run_.remoteUsable == 1 && S_CacheOn() && synchronised == 1) RunPostUpdateBatch();
    FinishProgress();

    if (S_TrimUpper(applicationName).empty()) {
        ShowMessage("There is no application to launch.\nProgram terminating.");
        Log("There is no application to launch. Program terminating.\n");
        EndRun();
        appframe::ExitProcess(0);
    }
    SetStatusText("Starting " + run_.title + "...");
    Redraw(true);

    const std::string upperName = S_TrimUpper(applicationName);
    std::string fileName = upperName;
    if (fileName.find(".EXE") == std::string::npos) fileName += ".EXE";

    // The update program never starts itself, under its own name or the one it was known by.
    std::string ownName = S_TrimUpper(os::BaseName(run_.ownPath));
    if (ownName.find(".EXE") == std::string::npos) ownName += ".EXE";
    if (strcasecmp(fileName.c_str(), "TIDEMARK.EXE") == 0 || (!ownName.empty() && fileName == ownName)) {
        ShowMessage("HALCYON Ferrule cannot be used to updated itself.\nPlease see your Administrator.",
                             kFerruleTitle, appframe::Buttons::Ok, appframe::Icon::Information);
        EndRun();
        appframe::ExitProcess(1);
    }

    const std::string program = S_FindProgram(fileName);
    if (program.empty()) {
        const std::string text = "Application not started. " + upperName + " not found.";
        ShowMessage(text);
        Log("%s\n", text.c_str());
    }

    const std::string spool = S_Tree(run_.localHome, "SYSTEM", "$TIDEMARK.SPL");
    if (run_.localHome.empty() || !os::WriteWholeFile(spool, fileName + " HIDE_SPLASH_SCREEN"))
        Log("Unable to create temporary file %s\n", spool.c_str());

    if (!program.empty()) {
        std::string command = program;
        std::vector<std::string> argv = {program};
        if (run_.hasExtraArguments && !run_.extraArguments.empty()) {
            command += " " + run_.extraArguments;
            argv.insert(argv.end(), run_.extraArgumentList.begin(), run_.extraArgumentList.end());
        }
        face::BeforeLaunch();
        errno = 0;
        if (os::StartProcess(argv, false) > 0) {
            Log("\n\"%s\" was launched successfully.\n", command.c_str());
        } else {
            const int error = errno;
            ShowMessage("Fatal error launching the application " + applicationName + ".\n" + S_ErrorText(error));
            Log("Fatal WinError #%d launching %s.\n%s\n", error, applicationName.c_str(), S_ErrorText(error));
        }
    }
    EndRun();
    appframe::ExitProcess(0);
}

void UpdateDialog::RunPostUpdateBatch() {
    const std::string remoteBatch = S_Tree(run_.remoteHome, "SYSTEM", "TIDEPOST.BAT");
    if (!os::FileExists(remoteBatch)) return;
    const std::string systemDir = S_Tree(run_.localHome, "SYSTEM");
    if (!os::SetCurrentDirectory(systemDir)) Log("Unable to change working directory to %s.\n", systemDir.c_str());

    const std::string localBatch = os::JoinPath(systemDir, "TIDEPOST.BAT");
    const int result = UpdateFile(localBatch, remoteBatch, run_.log);
    if (result != 2 && result != 4 && result != kUpdateCopied) return;

    // The batch runs with the POSIX shell, from the local tree, in the SYSTEM directory.
    errno = 0;
    if (os::StartProcess({os::ResolvePath(localBatch)}, false, systemDir) > 0) {
        Log("\n\"%s\" was launched successfully.\n", localBatch.c_str());
    } else {
        const int number = errno;
        Log("Fatal WinError #%d launching %s.\n%s\n", number, "TIDEPOST.BAT", S_ErrorText(number));
    }
}

}  // namespace ferrule
