// Bringing the local product tree in step with the network copy: one file, the stamps that decide
// whether a run synchronises, one directory tree, the standard trees and the per-application lists.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <set>
#include <unordered_set>

#include "ferrule/update.h"
#include "platform/frl/frl.h"
#include "platform/os/listed_absence.h"
#include "platform/os/listing.h"
#include "platform/os/os.h"

namespace ferrule {

namespace {

void S_LogTo(FILE* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
void S_LogTo(FILE* log, const char* format, ...) {
    if (!log) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
}

std::string S_Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A configured relative path with "/" for each backslash.
std::string S_Slashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool S_IsYes(const std::string& value) { return strcasecmp(value.c_str(), "Y") == 0; }

// Attribute sets of a local file that mark it as kept by the user: read-only, alone or with
// hidden and/or archive.
bool S_IsKeptReadOnly(int attributes) {
    const int readOnly = os::kAttrReadOnly, hidden = os::kAttrHidden, archive = os::kAttrArchive;
    return attributes == readOnly || attributes == (readOnly | hidden) || attributes == (readOnly | archive) ||
           attributes == (readOnly | hidden | archive);
}

std::string S_Tree(const std::string& home, std::string_view a, std::string_view b = {}) {
    std::string path = os::JoinPath(home, a);
    return b.empty() ? path : os::JoinPath(path, b);
}

using Entry = os::DirectoryEntry;

constexpr size_t kQueuePiece = 64;

// The entries of a directory with their kinds, from one listing; 0, else the errno of a listing
// that failed. A folder the network tree does not have lists as empty.
int S_ListEntries(const std::string& dir, std::vector<Entry>& out) {
    const int error = os::ReadDirectoryEntries(dir, out);
    return error == ENOENT ? 0 : error;
}

}  // namespace

int UpdateDialog::UpdateFile(const std::string& localPath, const std::string& remotePath, FILE* log) {
    return UpdateListedFile({localPath, remotePath, {}, {}, {}}, log);
}

// UpdateFile for a file of a folder's walk, which may come with what the local listing said.
int UpdateDialog::UpdateListedFile(const FileJob& file, FILE* log) {
    FinishQueuedFiles();  // its log lines come after theirs
    const FileOutcome outcome = CheckFile(file.localPath, file.remotePath, log, true, file.listedMissingAt);
    if (outcome.failed) ++run_.failedUpdates;
    if (outcome.code == kUpdateCopied) ++run_.copiedFiles;
    return outcome.code;
}

FileOutcome UpdateDialog::CheckFile(const std::string& localPath, const std::string& remotePath, FILE* log,
                                    bool showStatus, const std::string& listedMissingAt) {
    if (showStatus) SetStatusText("Verifying " + localPath);
    // A file the local listing lacked is not looked for: FRL makes it only where none is yet.
    if (!listedMissingAt.empty()) os::NoteListedAsMissing(localPath, listedMissingAt);
    const int compared = Frl().IsRemoteFileNewer(localPath.c_str(), remotePath.c_str(), log);
    std::string unused;
    os::TakeListedAsMissing(localPath, unused);  // a library that did not take the note leaves none behind
    switch (compared) {
        case FRL_LOCAL_CURRENT:
            return {kUpdateCurrent};
        case FRL_LOCAL_NEWER:
            S_LogTo(log, "Local file \"%s\" is newer. Local file left untouched.\n", localPath.c_str());
            return {kUpdateLocalNewer};
        case FRL_REMOTE_NEWER: {
            if (showStatus) SetStatusText("Updating " + localPath);
            S_LogTo(log, "Remote file \"%s\" is newer. Getting from remote\t...\t", remotePath.c_str());
            const int attributes = os::GetFileAttributes(localPath);
            if (S_IsKeptReadOnly(attributes)) {
                S_LogTo(log, "Local file \"%s\" is marked as READ-ONLY and wasn't replaced.\n", localPath.c_str());
                return {kUpdateReadOnlyKept};
            }
            // A file marked read-only with other marks cannot be erased; any other local file is
            // replaced by the copy as a whole, so a failed copy leaves it as it was.
            if (attributes >= 0 && (attributes & os::kAttrReadOnly)) {
                S_LogTo(log, "Unable to erase existing file \"%s\".\n%s\n", localPath.c_str(), std::strerror(EACCES));
                return {kUpdateEraseFailed, true};
            }
            break;
        }
        case FRL_LOCAL_MISSING:
            if (showStatus) SetStatusText("Updating " + localPath);
            S_LogTo(log, "Local file \"%s\" not found. Getting from remote\t...\t", localPath.c_str());
            break;
        case FRL_REMOTE_MISSING:
            S_LogTo(log, "Remote file \"%s\" was not found or could not be opened.\n", remotePath.c_str());
            // There but unreadable: tried again next run.
            return {kUpdateRemoteMissing, os::FileExists(remotePath)};
        default:
            return {compared};
    }
    NoteCopying();
    const int copied = Frl().CopyFileFromNetwork(localPath.c_str(), remotePath.c_str(), log);
    if (copied == FRL_COPIED) S_LogTo(log, "Successful.\n");
    return {copied, copied != FRL_COPIED};
}

int UpdateDialog::CompareStamps() {
    const std::string localStamp = S_Tree(run_.localHome, "SYSTEM", "TIDEMARK.STP");
    const std::string remoteStamp = S_Tree(run_.remoteHome, "SYSTEM", "TIDEMARK.STP");
    // The network stamp is read once, here: the run brings the tree in step with this release, and
    // these bytes are what it takes as its stamp at the end, whatever is published meanwhile.
    remoteStampAtStart_.reset();
    std::string remoteBytes;
    const bool remoteThere = os::FileExists(remoteStamp);
    if (remoteThere && os::ReadWholeFile(remoteStamp, remoteBytes)) remoteStampAtStart_ = remoteBytes;
    if (!os::FileExists(localStamp) || !remoteThere) return 0;

    FILE* local = os::OpenFile(localStamp, "rb");
    if (!local) {
        Log("Unable to open %s for reading.\n", localStamp.c_str());
        return 0;
    }
    if (!remoteStampAtStart_) {
        std::fclose(local);
        Log("Unable to open %s for reading.\n", remoteStamp.c_str());
        return 0;
    }
    char localText[20], remoteText[20];
    const bool localRead = std::fread(localText, 1, sizeof localText, local) == sizeof localText;
    const bool remoteRead = localRead && remoteBytes.size() >= sizeof remoteText;
    if (remoteRead) std::memcpy(remoteText, remoteBytes.data(), sizeof remoteText);
    std::fclose(local);
    if (!localRead || !remoteRead) {
        Log("Invalid format in file %s.\n", (localRead ? remoteStamp : localStamp).c_str());
        return 0;
    }

    struct tm localTime {}, remoteTime {};
    if (!ParseStamp(std::string_view(localText, sizeof localText), localTime)) {
        Log("Invalid format in file %s.\n", localStamp.c_str());
        return 0;
    }
    if (!ParseStamp(std::string_view(remoteText, sizeof remoteText), remoteTime)) {
        Log("Invalid format in file %s.\n", remoteStamp.c_str());
        return 0;
    }
    const time_t localWhen = std::mktime(&localTime);
    const time_t remoteWhen = std::mktime(&remoteTime);
    if (remoteWhen < localWhen) {
        Log("Time stamp is newer for local file %s:\n\t%s vs. %s. Ferrule skipped ...\n", localStamp.c_str(),
            FormatLogTime(localWhen).c_str(), FormatLogTime(remoteWhen).c_str());
        return 1;
    }
    if (remoteWhen == localWhen) {
        Log("Time stamp matches in TIDEMARK.STP (%s). Ferrule skipped ...\n", FormatLogTime(remoteWhen).c_str());
        return 1;
    }
    return 0;
}

// A hidden temporary copy of FRL: "." + name + ".frl-" + six characters.
static bool S_IsCopyTemp(const std::string& name) {
    const size_t at = name.rfind(".frl-");
    return name.size() > 1 && name[0] == '.' && at != std::string::npos && at > 1 && name.size() == at + 11;
}

// The device and inode of a network folder; false when it cannot be reached.
static bool S_FolderId(const std::string& dir, std::pair<unsigned long long, unsigned long long>& id) {
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0 && ::stat(os::ResolvePath(dir).c_str(), &info) != 0) return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

// True (with a log line) when the network folder is one the synchronisation is already inside
// of: following such a link would copy the tree into itself until the system's link limit.
// Otherwise the folder joins the chain of folders being synchronised (when it can be reached).
bool UpdateDialog::LeadsBack(const std::string& remoteDir) {
    std::pair<unsigned long long, unsigned long long> id;
    if (!S_FolderId(remoteDir, id)) return false;
    if (std::find(syncChain_.begin(), syncChain_.end(), id) == syncChain_.end()) {
        syncChain_.push_back(id);
        return false;
    }
    Log("Remote folder \"%s\" leads back to a folder being synchronised and was skipped.\n", remoteDir.c_str());
    return true;
}

// Lists the local folder, and removes the temporary files of copies that an ended run left behind
// there. A copy in progress holds a lock on its temporary file, so only files no process is
// writing are removed.
UpdateDialog::LocalFolder UpdateDialog::ListLocalFolder(const std::string& localDir) {
    LocalFolder folder;
    folder.hostDir = os::ResolvePath(localDir);
    const std::string& dir = folder.hostDir;
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return folder;
    std::vector<std::string> temps;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            folder.listed = errno == 0;
            break;
        }
        folder.names.insert(S_Upper(entry->d_name));
        if (S_IsCopyTemp(entry->d_name)) temps.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    std::sort(temps.begin(), temps.end());
    for (const std::string& name : temps) {
        const std::string path = os::JoinPath(dir, name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.c_str()) == 0)
            Log("Temporary file \"%s\" of an interrupted copy was removed.\n", path.c_str());
        ::close(fd);
    }
    return folder;
}

int UpdateDialog::SyncDirectory(const std::string& localDir, const std::string& remoteDir,
                                const std::vector<std::string>& include, const std::vector<std::string>& exclude,
                                bool recursive) {
    struct Leave {
        std::vector<std::pair<unsigned long long, unsigned long long>>& chain;
        size_t depth;
        ~Leave() { chain.resize(depth); }
    } leave{syncChain_, syncChain_.size()};
    if (LeadsBack(remoteDir)) return 0;
    if (EnsureLocalDirectory(localDir) != 0) {
        ++run_.failedUpdates;
        return 1;
    }
    const LocalFolder local = ListLocalFolder(localDir);
    // A name with a backslash would be read as a path by the name lookup and could reach outside
    // both trees; such entries are left alone.
    // A folder that cannot be read (no right to list it, a failing disk) is not taken for an
    // empty one: it is logged and counts as a failed update, so the stamp is not taken.
    std::vector<Entry> listed;
    if (const int error = S_ListEntries(remoteDir, listed); error != 0) {
        Log("Remote folder \"%s\" could not be read (%s) and was not brought in step.\n", remoteDir.c_str(),
            std::strerror(error));
        ++run_.failedUpdates;
        return 1;
    }
    std::vector<Entry> entries;
    for (Entry& entry : listed) {
        if (os::IsSafeName(entry.name)) {
            entries.push_back(std::move(entry));
        } else {
            Log("Remote entry \"%s\" in \"%s\" is not a plain file name and was skipped.\n", entry.name.c_str(),
                remoteDir.c_str());
        }
    }

    std::set<std::string> excluded;
    for (const std::string& pattern : exclude)
        for (const Entry& entry : entries)
            if (!entry.directory && MatchesPattern(entry.name, pattern)) excluded.insert(S_Upper(entry.name));

    const std::string helpDir = S_Tree(run_.localHome, "SYSTEM", "HELP");
    int result = 0;
    // Files are queued (and brought in step several at once, see QueueFiles) while the walk goes
    // on into the folders below. The queue is finished before a name met again in this folder
    // (letter case aside), so that file sees the folder as the one before it left it; a log line
    // of the walk's own finishes it too (see Log), so the log keeps the walk's order.
    std::vector<FileJob> files;
    files.reserve(entries.size());
    std::unordered_set<std::string> named;
    const auto queueFiles = [&](bool finish) {
        QueueFiles(files);
        if (!finish) return;
        FinishQueuedFiles();
        named.clear();
    };
    for (const std::string& pattern : include) {
        for (const Entry& entry : entries) {
            if (!MatchesPattern(entry.name, pattern)) continue;
            std::string localPath = os::JoinPath(localDir, entry.name);
            std::string remotePath = os::JoinPath(remoteDir, entry.name);
            std::string name = S_Upper(entry.name);
            if (entry.directory) {
                if (!recursive) continue;
                queueFiles(named.count(name) != 0);
                named.insert(std::move(name));
                if (SyncSubdirectory(localPath, remotePath, helpDir, include, exclude) != 0) result = 1;
                continue;
            }
            if (excluded.count(name)) continue;
            // A pipe or device in the network tree is never opened: reading it could wait for ever.
            if (entry.special) {
                queueFiles(false);  // the line comes after those of the files before
                Log("Remote entry \"%s\" is not a plain file (a pipe or device) and was skipped.\n", remotePath.c_str());
                continue;
            }
            const bool metBefore = named.count(name) != 0;
            if (metBefore) queueFiles(true);
            // A name the local listing lacked, met first now, is not looked for there: nothing
            // else of the run makes it meanwhile, and FRL makes it only where none is yet.
            std::string listedMissingAt;
            if (!metBefore && local.listed && local.names.count(name) == 0)
                listedMissingAt = os::JoinPath(local.hostDir, entry.name);
            named.insert(std::move(name));
            files.push_back({std::move(localPath), std::move(remotePath), std::move(listedMissingAt), {}, {}});
            // A large folder is handed over in pieces, so the helpers start before its end.
            if (files.size() >= kQueuePiece) queueFiles(false);
        }
    }
    queueFiles(false);
    return result;
}

// One folder below a synchronised one. The help folder, when its files are not kept in step,
// gets only its style sheet; any other folder is synchronised with the same lists (which looks
// for a way back and makes the local folder).
int UpdateDialog::SyncSubdirectory(const std::string& localPath, const std::string& remotePath,
                                   const std::string& helpDir, const std::vector<std::string>& include,
                                   const std::vector<std::string>& exclude) {
    if (strcasecmp(localPath.c_str(), helpDir.c_str()) != 0 || run_.helpFiles != 0)
        return SyncDirectory(localPath, remotePath, include, exclude, true);
    const size_t depth = syncChain_.size();
    const bool back = LeadsBack(remotePath);
    syncChain_.resize(depth);
    if (back) return 0;
    if (EnsureLocalDirectory(localPath) != 0) {
        ++run_.failedUpdates;
        return 1;
    }
    StepProgress();
    UpdateFile(os::JoinPath(helpDir, "STYLES.HLP"), S_Tree(run_.remoteHome, "SYSTEM", "HELP/STYLES.HLP"), run_.log);
    return 0;
}

int UpdateDialog::SyncAllSections() {
    std::string value;
    ReadIniValue("MISC", "UpdateHelpFiles", "N", value);
    run_.helpFiles = S_IsYes(value) ? 1 : 0;

    struct Section {
        const char* name;
        const char* alwaysExcluded;
    };
    const Section sections[] = {{"BIN", ", FRL.DLL"},
                                {"LIB", ""},
                                {"MAP", ""},
                                {"SYSTEM", ", TIDEMARK.STP, TIDEPOST.BAT, TIDEMARK.MOV"},
                                {"DD", ""}};
    for (const Section& section : sections) {
        if (std::strcmp(section.name, "DD") == 0 && run_.designTree != 1) continue;
        std::string includeText, excludeText, recursion;
        ReadIniValue(section.name, "INCLUDE", "", includeText);
        ReadIniValue(section.name, "EXCLUDE", "", excludeText);
        ReadIniValue(section.name, "RECURSION", "Y", recursion);
        excludeText += section.alwaysExcluded;
        std::vector<std::string> include, exclude;
        SplitList(includeText, include);
        SplitList(excludeText, exclude);
        SyncDirectory(S_Tree(run_.localHome, section.name), S_Tree(run_.remoteHome, section.name), include, exclude,
                      S_IsYes(recursion));
    }
    FinishQueuedFiles();
    return 1;
}

int UpdateDialog::ReadApplicationSection(const std::string& applicationName) {
    const std::string section = ApplicationSection(applicationName);

    std::string value;
    if (!ReadIniValue(section, "ApplicationName", "HALCYON " + section, value)) {
        Log("Entry for Application \"%s\" was not found in TIDEMARK.INI. Ferrule skipped ...\n", applicationName.c_str());
        return 0;
    }
    if (!value.empty()) run_.title = value;

    ReadIniValue(section, "SplashScreenBMP", "BMP_NOT_DEFINED", value);
    ShowSplashBitmap(value);

    if (run_.remoteUsable == 0) {
        Log("Cannot find or access %s ( \"%s\" ). Ferrule skipped...\n", "HL_RHOME", run_.remoteHome.c_str());
        return 0;
    }
    const char* cache = std::getenv("HL_CACHE");
    if (!cache || strcasecmp(cache, "YES") != 0) {
        Log("HL_CACHE variable is set = %s. Ferrule skipped...\n", cache ? cache : "");
        return 0;
    }

    std::vector<std::string> items;
    ReadIniValue(section, "SpecialCopyList", "", value);
    SplitList(value, items);
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        const std::string& from = items[i];
        const std::string& to = items[i + 1];
        if (!StaysInTree(from) || !StaysInTree(to)) {
            Log("SpecialCopyList entry \"%s\" to \"%s\" leaves the product tree and was refused.\n", from.c_str(),
                to.c_str());
            continue;
        }
        UpdateFile(os::JoinPath(run_.localHome, S_Slashes(to)), os::JoinPath(run_.remoteHome, S_Slashes(from)), run_.log);
    }

    ReadIniValue(section, "ExecutablesList", "", value);
    SplitList(value, items);
    for (const std::string& item : items) {
        if (item.empty()) continue;
        const std::string localPath = S_Tree(run_.localHome, "BIN", item);
        if (!os::IsSafeName(item)) {
            Log("ExecutablesList entry \"%s\" is not a file name in BIN and was refused.\n", item.c_str());
            continue;
        }
        if (UpdateFile(localPath, S_Tree(run_.remoteHome, "BIN", item), run_.log) > 1000)
            Log("Error updating ExecutablesList file - %s.\n", localPath.c_str());
    }

    if (strcasecmp(section.c_str(), "PLANSKETCH") == 0) run_.designTree = 1;
    return 1;
}

}  // namespace ferrule
