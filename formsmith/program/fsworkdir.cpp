// The run's own working directory. Runs building in one folder at once each need one, so a run
// claims "<folder>$UTLTMP$" with an flock on the directory itself and, when another run holds
// that one, takes "$UTLTMP$2", "$UTLTMP$3" and so on. The claim lasts while the directory does
// (the build window's close removes it) and is taken again at the next build; the system lets
// go of it when the process ends, so a run that was killed leaves nothing held.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>

#include "formsmith/program/fsprogram.h"

namespace {

constexpr const char* kWorkName = "$UTLTMP$";
constexpr int kMostRuns = 99;

// The directory this process holds: its path and the open descriptor the flock is on.
struct WorkClaim {
    std::string path;
    int fd = -1;
} g_claim;

void S_LetGoOfClaim() {
    if (g_claim.fd >= 0) ::close(g_claim.fd);   // closing drops the flock
    g_claim.fd = -1;
    g_claim.path.clear();
}

// True when the path still names the directory the descriptor holds (not removed and made anew).
bool S_SameDirectory(const std::string& path, int fd) {
    struct stat named {}, held {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

// Makes the directory when missing and takes it when no other run holds it.
bool S_TryClaim(const std::string& path) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;   // a file of that name, or no right to it
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;   // another run's
        }
        if (S_SameDirectory(path, fd)) {
            g_claim = {path, fd};
            return true;
        }
        ::close(fd);   // removed by its last holder meanwhile: try the name again
    }
    return false;
}

}  // namespace

std::string FS_ClaimWorkDir(const std::string& base) {
    if (g_claim.fd >= 0 && FP_DirOf(g_claim.path) == FP_DirOf(base + kWorkName) &&
        S_SameDirectory(g_claim.path, g_claim.fd))
        return g_claim.path;
    S_LetGoOfClaim();
    for (int n = 1; n <= kMostRuns; ++n) {
        std::string path = base + kWorkName + (n == 1 ? "" : std::to_string(n));
        if (S_TryClaim(path)) return path;
    }
    // Every name is held or cannot be made: the plain name, whose steps then fail and say so.
    return base + kWorkName;
}

bool FS_IsWorkDirName(const std::string& name) {
    if (name.compare(0, std::string(kWorkName).size(), kWorkName) != 0) return false;
    for (size_t i = std::string(kWorkName).size(); i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}
