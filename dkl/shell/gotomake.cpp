// gotomake: writes a GoTo database from a text list (dkl/shell/goto_write.h describes the list).
//     gotomake <list file> <database file>
#include <cstdio>
#include <string>

#include "dkl/shell/goto_write.h"
#include "platform/os/os.h"
#include "platform/os/usage.h"

namespace {
const char kUsage[] = "usage: gotomake <list file> <database file>\n";
}

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string text, error;
    if (!os::ReadWholeFile(argv[1], text)) {
        std::fprintf(stderr, "gotomake: cannot read %s\n", argv[1]);
        return 1;
    }
    GotoSource source;
    if (!GOTO_ParseList(text, source, &error) || !GOTO_WriteFile(source, argv[2], &error)) {
        std::fprintf(stderr, "gotomake: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
