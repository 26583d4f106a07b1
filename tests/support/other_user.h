// Running a program of the suite as another user, for tests of files that users share. The tests
// run as root (as on a fresh CI machine): the program is started through setpriv with numeric ids,
// which need no accounts, and a umask that keeps what it makes writable by its group.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace other_user {

// Why programs cannot be run as another user here ("" when they can): a test skips with it.
inline std::string Unavailable() {
    if (::geteuid() != 0) return "the tests do not run as root, so no program can be started as another user";
    if (::access("/usr/bin/setpriv", X_OK) != 0 && ::access("/bin/setpriv", X_OK) != 0)
        return "setpriv (util-linux) is not installed";
    return "";
}

// The argument vector that runs argv as uid and gid (the gid also as its only supplementary group).
inline std::vector<std::string> As(unsigned uid, unsigned gid, const std::vector<std::string>& argv) {
    std::vector<std::string> out = {"setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
                                    "--groups=" + std::to_string(gid), "--", "/bin/sh", "-c",
                                    "umask 002; exec \"$@\"", "sh"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

// The same as one shell command line, each word quoted.
inline std::string Command(unsigned uid, unsigned gid, const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& word : As(uid, gid, argv)) {
        std::string quoted = "'";
        for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += (line.empty() ? "" : " ") + quoted + "'";
    }
    return line;
}

// Opens a folder (and the folders above it up to "/") to every user, so another user's program can
// reach and write it; a test's temporary folder is made for root alone.
inline bool OpenToAll(const std::string& dir) {
    if (::chmod(dir.c_str(), 01777) != 0) return false;
    for (std::string up = dir; up.size() > 1;) {
        up = up.substr(0, up.find_last_of('/'));
        if (up.empty()) break;
        struct stat st;
        if (::stat(up.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH)) ::chmod(up.c_str(), (st.st_mode & 07777) | 0711);
    }
    return true;
}

}  // namespace other_user
