// A stand-in application: appends its arguments and working directory to the file named by
// $FAKE_APP_RECORD, one line "cwd<TAB>arg1<TAB>arg2...".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* record = std::getenv("FAKE_APP_RECORD");
    if (!record) return 0;
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    FILE* f = std::fopen(record, "a");
    if (!f) return 1;
    std::fprintf(f, "%s", cwd);
    for (int i = 1; i < argc; ++i) std::fprintf(f, "\t%s", argv[i]);
    std::fprintf(f, "\n");
    std::fclose(f);
    return 0;
}
