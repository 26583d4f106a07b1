// notesmkdb: creates an empty Notes database in a Notes data directory, for fixtures and demos.
//   notesmkdb [--data DIR] [--server NAME] PATH [TITLE]
#include <cstdio>
#include <string>

#include "platform/notes/notesdb.h"
#include "platform/os/usage.h"

namespace {
const char kUsage[] = "usage: notesmkdb [--data DIR] [--server NAME] PATH [TITLE]\n";
}

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    std::string server, path, title;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // The value is consumed with ++i, so it is not read again as PATH or TITLE.
        if (arg == "--data" && i + 1 < argc) {
            notes::SetDataRoot(argv[++i]);
        } else if (arg == "--server" && i + 1 < argc) {
            server = argv[++i];
        } else if (path.empty()) {
            path = arg;
        } else {
            title = arg;
        }
    }
    if (path.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Resolved only after the loop, because --data may follow PATH and changes the root. An unsafe
    // name gives an empty string, which Create answers with NotFound, so it ends in the error
    // below.
    std::string file = notes::DatabaseFile(server, path);
    std::unique_ptr<notes::Database> db;
    notes::Result r = notes::Database::Create(file, title.empty() ? path : title, db);
    // An existing database counts as success and keeps its old title, so a setup can be run again.
    if (r == notes::Result::Exists) return 0;
    if (r != notes::Result::Ok) {
        // A refused name has no file to show, so the path as typed is printed.
        std::fprintf(stderr, "notesmkdb: cannot create %s\n", file.empty() ? path.c_str() : file.c_str());
        return 1;
    }
    return 0;
}
