// The fault shim test's probe: writes one file the way the suite's writers do and says how it
// went. probe whole|stream|sqlite|copy <path> <text> [times]: a line per write, "ok" or "failed
// <errno text>"; exit 1 when one failed. "copy" writes the text into "copy-source" beside the file
// and copies it in with copy_file_range.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/os.h"

static bool S_Stream(const char* path, const char* text) {
    FILE* f = std::fopen(path, "w");
    if (!f) return false;
    bool ok = std::fputs(text, f) >= 0;
    return std::fclose(f) == 0 && ok;
}

static bool S_Sqlite(const char* path, const char* text) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path, &db) == SQLITE_OK;
    std::string sql = std::string("create table if not exists t(v); insert into t values('") + text + "');";
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok && db) std::fprintf(stdout, "sqlite: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return ok;
}

static bool S_Copy(const char* path, const std::string& text) {
    const std::string source = os::JoinPath(os::DirName(path), "copy-source");
    if (!os::WriteWholeFile(source, text)) return false;
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = from >= 0 && to >= 0 &&
              ::copy_file_range(from, nullptr, to, nullptr, text.size(), 0) == static_cast<ssize_t>(text.size());
    const int error = errno;
    if (from >= 0) ::close(from);
    if (to >= 0) ::close(to);
    ::unlink(source.c_str());
    errno = error;
    return ok;
}

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    std::string how = argv[1];
    int times = argc > 4 ? std::atoi(argv[4]) : 1;
    int status = 0;
    for (int i = 0; i < times; ++i) {
        std::string text = std::string(argv[3]) + (i ? std::to_string(i) : "");
        errno = 0;
        bool ok = how == "whole"    ? os::WriteWholeFile(argv[2], text)
                  : how == "stream" ? S_Stream(argv[2], text.c_str())
                  : how == "copy"   ? S_Copy(argv[2], text)
                                    : S_Sqlite(argv[2], text.c_str());
        if (ok) {
            std::printf("ok\n");
        } else {
            std::printf("failed %s\n", std::strerror(errno));
            status = 1;
        }
    }
    return status;
}
