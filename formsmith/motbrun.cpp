// motbrun: loads the build library by its name "MOTB.dll" and builds resource scripts from ASD
// files through its exported calls, in the order the build window uses them.
//   motbrun [-l library] [-t template] [-m menubar] [-d destination] [-a] [-p] file.asd ...
// -a sets text-area mode, -p positioning mode. Exit status: 0 when every file was read.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/os.h"

namespace {

struct RcBuildOptions {
    unsigned int flags;
    char library[256];
    char templ[256];
    char menuBar[256];
    char destination[256];
};

struct AtkRecord;
using InitFn = int (*)(const char*, RcBuildOptions);
using ErrLibInitFn = int (*)();
using AtkInitFn = AtkRecord* (*)(const char*);
using LoadFontsFn = int (*)(AtkRecord*);
using SetAtkFn = void (*)(AtkRecord*);
using GetAtkFn = AtkRecord* (*)();

void S_Copy(char (&field)[256], const char* text) {
    std::snprintf(field, sizeof field, "%s", text);
}

int S_Usage() {
    std::fprintf(stderr, "usage: motbrun [-l library] [-t template] [-m menubar] [-d destination] [-a] [-p] file.asd ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    RcBuildOptions options{};
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](char (&field)[256]) {
            if (i + 1 >= argc) return false;
            S_Copy(field, argv[++i]);
            return true;
        };
        if (arg == "-l") { if (!value(options.library)) return S_Usage(); }
        else if (arg == "-t") { if (!value(options.templ)) return S_Usage(); }
        else if (arg == "-m") { if (!value(options.menuBar)) return S_Usage(); }
        else if (arg == "-d") { if (!value(options.destination)) return S_Usage(); }
        else if (arg == "-a") options.flags |= 1;
        else if (arg == "-p") options.flags |= 16;
        else if (!arg.empty() && arg[0] == '-') return S_Usage();
        else files.push_back(arg);
    }
    if (files.empty()) return S_Usage();

    void* motb = os::LoadLibrary("MOTB.dll");
    if (!motb) {
        std::fprintf(stderr, "motbrun: cannot load MOTB.dll: %s\n", os::LastLibraryError().c_str());
        return 3;
    }
    auto errLibInit = reinterpret_cast<ErrLibInitFn>(os::GetProcAddress(motb, "MOTB_ErrLibInit"));
    auto atkInit = reinterpret_cast<AtkInitFn>(os::GetProcAddress(motb, "ATK_Init"));
    auto loadFonts = reinterpret_cast<LoadFontsFn>(os::GetProcAddress(motb, "ATK_LoadFonts"));
    auto setAtk = reinterpret_cast<SetAtkFn>(os::GetProcAddress(motb, "MOTB_SetATK"));
    auto getAtk = reinterpret_cast<GetAtkFn>(os::GetProcAddress(motb, "MOTB_GetATK"));
    auto init = reinterpret_cast<InitFn>(os::GetProcAddress(motb, "MOTB_Init"));
    if (!errLibInit || !atkInit || !loadFonts || !setAtk || !getAtk || !init) {
        std::fprintf(stderr, "motbrun: MOTB.dll lacks an entry: %s\n", os::LastLibraryError().c_str());
        return 3;
    }

    errLibInit();
    setAtk(atkInit("FORMBAKE"));
    if (!loadFonts(getAtk())) std::fprintf(stderr, "motbrun: the application fonts are not all loaded\n");

    int status = 0;
    for (const std::string& file : files) {
        if (init(file.c_str(), options) != 0) status = 1;
    }
    return status;
}
