// A stand-in resource compiler: writes its arguments and a few environment variables to the file
// named by $FAKE_PANELCC_RECORD (one per line), through a temporary file renamed into place.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* record = std::getenv("FAKE_PANELCC_RECORD");
    if (!record) return 0;
    const std::string temp = std::string(record) + ".part";
    FILE* f = std::fopen(temp.c_str(), "w");
    if (!f) return 1;
    for (int i = 1; i < argc; ++i) std::fprintf(f, "arg=%s\n", argv[i]);
    for (const char* name : {"HL_PATH", "VE_VEVO", "HL_LHOME", "HL_RHOME", "HL_CACHE", "ZMXPIPESINI"}) {
        const char* value = std::getenv(name);
        std::fprintf(f, "env %s=%s\n", name, value ? value : "(unset)");
    }
    std::fclose(f);
    std::rename(temp.c_str(), record);
    return 0;
}
