// Fuzz target: the token scanner, the variable-line reader and the value reader on arbitrary text.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/os/os.h"
#include "utilbox/elog.h"
#include "utilbox/parse.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Failures of the variable-line reader are reported; keep the log out of the way and quiet.
    static std::string dir = os::MakeTempDirectory("fuzz-parse-");
    if (dir.empty() || chdir(dir.c_str()) != 0) abort();
    atexit([] { std::system(("rm -rf '" + dir + "'").c_str()); });
    os::WriteWholeFile("UTILBOXmsg.txt", std::string(300, '.'));
    setenv("HL_PATH", dir.c_str(), 1);
    ElogRecord quiet {};
    quiet.severity = 100;
    ElogSetGlobalFilterLevel(&quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);  // one terminator after the input
    const size_t sizes[] = {1, 8, 256};
    for (size_t tokenSize : sizes) {
        std::string token(tokenSize, '\0');
        const char* cursor = text.c_str();
        for (size_t steps = 0; steps <= size + 1; ++steps) {
            const char* before = cursor;
            int kind = ParseGetToken(&cursor, token.data(), token.size());
            if (kind < 0 || kind > 8 || cursor < before || cursor > text.c_str() + text.size()) abort();
            if (kind == PARSE_TOKEN_END) break;
        }
    }
    char name[256];
    char* line = text.data();
    ParseGetVariable(&line, name, nullptr);
    char value[256];
    ParseGetCompleteValue(line, value);
    ParseIsStrSpaces(text.c_str());
    return 0;
}
