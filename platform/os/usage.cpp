// The "--help" answer shared by the suite's programs.
#include "platform/os/usage.h"

#include <cstdio>
#include <cstring>

namespace os {

bool AnswerHelp(int argc, char** argv, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) {
            std::fputs(usage, stdout);
            std::fflush(stdout);
            return true;
        }
    }
    return false;
}

}  // namespace os
