// The caseless lookup's folder index: listings kept current through inotify. A listing is read
// when a folder is first looked up and is then changed by the create, delete and rename notices
// of that folder, so it always answers as a fresh listing would. Folders on network file systems
// (where other machines change them without notices) and processes without notices read the
// folder for each lookup, as a plain lookup does.
#include "platform/os/folder_index.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <strings.h>

#include <cerrno>
#include <climits>

namespace os {

namespace {

constexpr size_t kMaxFolders = 64;  // beyond this the index starts afresh
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                           IN_ONLYDIR | IN_EXCL_UNLINK;

std::string S_Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// File systems that other machines change without telling this one.
bool S_IsNetworkFileSystem(const std::string& dir) {
    struct statfs info {};
    if (::statfs(dir.c_str(), &info) != 0) return true;
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x65735546:  // FUSE
        case 0x00C36400:  // Ceph
        case 0x5346414F:  // AFS
        case 0x73757245:  // Coda
        case 0x01021997:  // 9P
        case 0x7461636F:  // OCFS2
        case 0x01161970:  // GFS2
            return true;
        default:
            return false;
    }
}

void S_Add(std::unordered_multimap<std::string, std::string>& names, const std::string& name) {
    const std::string key = S_Lower(name);
    auto [first, last] = names.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (it->second == name) return;
    names.emplace(key, name);
}

void S_Remove(std::unordered_multimap<std::string, std::string>& names, const std::string& name) {
    auto [first, last] = names.equal_range(S_Lower(name));
    for (auto it = first; it != last; ++it) {
        if (it->second == name) {
            names.erase(it);
            return;
        }
    }
}

}  // namespace

// Set in a child process by fork, so the child starts an index of its own.
std::atomic<bool> g_forked{false};

FolderIndex& FolderIndex::Shared() {
    static FolderIndex* index = [] {
        ::pthread_atfork(nullptr, nullptr, [] { g_forked = true; });
        return new FolderIndex;  // kept to the end of the process
    }();
    return *index;
}

size_t FolderIndex::Listings() {
    std::lock_guard<std::mutex> guard(lock_);
    return listings_;
}

// True when change notices can be had in this process. A forked child does not share its
// parent's notices (reading them would take them from the parent): it starts its own.
bool FolderIndex::Usable() {
    if (!started_ || g_forked.exchange(false)) {
        if (notices_ >= 0) ::close(notices_);
        folders_.clear();
        watches_.clear();
        firstLooks_.clear();
        started_ = true;
        notices_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    return notices_ >= 0;
}

// Forgets a folder and every path that led to it: a program that makes a new folder for each
// run of a job (a staging folder) keeps nothing of the folders gone.
void FolderIndex::DropFolder(int watch) {
    if (folders_.erase(watch)) ::inotify_rm_watch(notices_, watch);
    std::erase_if(watches_, [watch](const auto& entry) { return entry.second == watch; });
}

void FolderIndex::DropAll() {
    for (auto& [watch, folder] : folders_) ::inotify_rm_watch(notices_, watch);
    folders_.clear();
    watches_.clear();
}

// Applies the notices that arrived since the last lookup to the listings.
void FolderIndex::Drain() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(notices_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        // Room left for one more notice of any size means the read took all that were queued:
        // every change that ended before this lookup began is among them.
        const bool all = size_t(got) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                DropAll();
                continue;
            }
            auto folder = folders_.find(event->wd);
            if (folder == folders_.end()) continue;
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                DropFolder(event->wd);
            } else if (event->len > 0) {
                const std::string name(event->name);
                if (event->mask & (IN_CREATE | IN_MOVED_TO)) S_Add(folder->second.names, name);
                if (event->mask & (IN_DELETE | IN_MOVED_FROM)) S_Remove(folder->second.names, name);
            }
        }
        if (all) return;
    }
}

// The index of the folder at dir, when it has one for that very folder.
FolderIndex::Folder* FolderIndex::Indexed(const std::string& dir, dev_t device, ino_t inode) {
    auto path = watches_.find(dir);
    if (path == watches_.end()) return nullptr;
    auto folder = folders_.find(path->second);
    if (folder == folders_.end() || folder->second.device != device || folder->second.inode != inode) return nullptr;
    return &folder->second;
}

// Reads the folder: the caseless match of name, and every entry into `into` when given.
std::string FolderIndex::Scan(const std::string& dir, const std::string& name, Folder* into) {
    ++listings_;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (found.empty() && ::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            if (!into) break;
        }
        if (into) S_Add(into->names, e->d_name);
    }
    ::closedir(d);
    return found;
}

std::string FolderIndex::FindCaseless(const std::string& dir, const std::string& name, bool* isFolder) {
    struct stat info {};
    const bool folderThere = ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (isFolder) *isFolder = folderThere;
    if (!folderThere) return {};
    std::lock_guard<std::mutex> guard(lock_);
    // A folder looked into once is simply read; change notices (a limited resource shared by
    // all processes of the user) are asked for only once a folder is looked into again.
    if (!started_ && firstLooks_.insert(dir).second) {
        if (firstLooks_.size() > kMaxFolders) firstLooks_ = {dir};
        return Scan(dir, name, nullptr);
    }
    if (!Usable()) return Scan(dir, name, nullptr);
    Drain();

    Folder* folder = Indexed(dir, info.st_dev, info.st_ino);
    if (!folder) {
        if (S_IsNetworkFileSystem(dir)) return Scan(dir, name, nullptr);
        if (folders_.size() >= kMaxFolders) DropAll();
        // The watch comes first: a change made while the folder is read is then also a notice,
        // and applying it again to the listing read changes nothing.
        const int watch = ::inotify_add_watch(notices_, dir.c_str(), kMask);
        if (watch < 0) return Scan(dir, name, nullptr);
        Folder& fresh = folders_[watch];
        if (fresh.device != info.st_dev || fresh.inode != info.st_ino || fresh.names.empty()) {
            fresh = Folder{info.st_dev, info.st_ino, {}};
            Scan(dir, name, &fresh);
        }
        watches_[dir] = watch;
        Drain();
        folder = Indexed(dir, info.st_dev, info.st_ino);
        if (!folder) return Scan(dir, name, nullptr);
    }
    auto match = folder->names.find(S_Lower(name));
    return match == folder->names.end() ? std::string() : match->second;
}

}  // namespace os
