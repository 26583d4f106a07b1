// Making a database whole or not at all: it is built under a temporary name beside its file
// (".<name>.tmp<pid>-XXXXXX", the whole-file writer's convention, locked while it is built), made
// durable, and only then renamed to its name; so a failed write or a stopped process never leaves a
// half-made database that would refuse every later creation under that name. Builds left by
// processes that are gone, with the files SQLite kept beside them, go at the next creation in
// the folder.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/notes/notesdb.h"
#include "platform/notes/notesdb_builds.h"
#include "platform/os/os.h"

namespace notes {
namespace {

constexpr const char* kBuildMark = ".tmp";
constexpr size_t kBuildRandom = 6;   // random letters at the end of a build's name
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// The name without a companion suffix SQLite gives the files it keeps beside a database.
std::string S_WithoutCompanion(const std::string& name) {
    for (const char* suffix : kCompanions) {
        size_t n = std::strlen(suffix);
        if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0) return name.substr(0, name.size() - n);
    }
    return name;
}

// The process that made a build (or one of its companions) from its name; 0 when the name is not one.
pid_t S_BuilderOf(const std::string& name) {
    std::string base = S_WithoutCompanion(name);
    if (base.size() < 2 || base[0] != '.') return 0;
    size_t mark = base.rfind(kBuildMark);
    if (mark == std::string::npos || mark == 0) return 0;
    size_t digits = mark + std::strlen(kBuildMark), dash = digits;
    while (dash < base.size() && base[dash] >= '0' && base[dash] <= '9') ++dash;
    if (dash == digits || dash - digits > 9 || dash >= base.size() || base[dash] != '-' ||
        base.size() - dash - 1 != kBuildRandom)
        return 0;
    return static_cast<pid_t>(std::atol(base.substr(digits, dash - digits).c_str()));
}

bool S_IsRunning(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

// Removes the builds in the folder whose builders are gone, and what SQLite kept beside them; a
// build still locked by someone is left.
void S_RemoveStaleBuilds(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
        std::string name = e->d_name;
        pid_t builder = S_BuilderOf(name);
        if (builder <= 0 || S_IsRunning(builder)) continue;
        int fd = ::openat(::dirfd(d), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(::dirfd(d), name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(d);
}

void S_RemoveBuild(const std::string& build) {
    ::unlink(build.c_str());
    for (const char* suffix : kCompanions) ::unlink((build + suffix).c_str());
}

// Renames the finished build to the database's name unless a database has taken the name
// meanwhile: creators in the folder take turns through a lock on it. The new entry is synced.
Result S_PutInPlace(int folder, const std::string& build, const std::string& file) {
    if (::flock(folder, LOCK_EX) != 0) return Result::FileWrite;
    Result r = Result::Ok;
    if (os::FileExists(file)) {
        r = Result::Exists;
    } else if (::rename(build.c_str(), file.c_str()) != 0) {
        r = Result::FileWrite;
    } else if (::fsync(folder) != 0) {
        ::unlink(file.c_str());   // not known to be on disk: the user makes it again
        r = Result::FileWrite;
    }
    ::flock(folder, LOCK_UN);
    return r;
}

// A new, empty build beside the file, open for writing, with a database's mode (0644 less the
// umask); -1 when none can be made.
int S_OpenBuild(const std::string& file, std::string& build) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string pattern = os::TemporaryTemplate(file);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        build = pattern;
        for (size_t i = build.size() - kBuildRandom; i < build.size(); ++i) build[i] = kLetters[random() % (sizeof kLetters - 1)];
        int fd = ::open(build.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool IsBuildName(const std::string& name) { return S_BuilderOf(name) > 0; }

Result Database::Create(const std::string& file, std::string_view title, std::unique_ptr<Database>& out) {
    if (file.empty()) return Result::NotFound;
    if (os::FileExists(file)) return Result::Exists;
    std::string dir = os::DirName(file);
    if (dir.empty()) dir = ".";
    os::MakeDirectories(dir);
    S_RemoveStaleBuilds(dir);
    int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return Result::FileWrite;
    std::string build;
    int fd = S_OpenBuild(file, build);
    if (fd < 0) {
        ::close(folder);
        return Result::FileWrite;
    }
    // The lock tells the build from one a stopped process left. It is a lock of its own kind, so
    // SQLite's locks on the file are untouched; the descriptor stays open until SQLite closed its own.
    ::flock(fd, LOCK_EX);
    Result r = Build(build, title);
    if (r == Result::Ok && ::fsync(fd) != 0) r = Result::FileWrite;
    if (r == Result::Ok) {
        for (const char* suffix : kCompanions) ::unlink((build + suffix).c_str());   // empty once all is in the file
        r = S_PutInPlace(folder, build, file);
    }
    if (r != Result::Ok) S_RemoveBuild(build);
    ::close(fd);
    ::close(folder);
    if (r != Result::Ok) return r;
    return Open(file, out);
}

}  // namespace notes
