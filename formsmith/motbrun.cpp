// motbrun: loads the build library by its name "MOTB.dll" and builds resource scripts from ASD
// files through its exported calls, in the order the build window uses them.
//   motbrun [-r library.dat]... [-l library] [-t template] [-m menubar] [-d destination] [-a] [-p]
//           file.asd ...
// -r loads a resource library (the application's fonts "APPLFONT" and texts "RCBDATA") first;
// -a sets text-area mode, -p positioning mode. Exit status: 0 when every file was read.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formsmith/motb.h"
#include "platform/kit/kitres.h"
#include "platform/os/os.h"
#include "platform/os/usage.h"
#include "platform/os/utf8.h"

namespace {

using InitFn = int (*)(const char*, RcBuildOptions);
using ErrLibInitFn = int (*)();
using AtkInitFn = AtkRecord* (*)(const char*);
using LoadFontsFn = int (*)(AtkRecord*);
using SetAtkFn = void (*)(AtkRecord*);
using GetAtkFn = AtkRecord* (*)();

void S_Copy(char (&field)[256], const char* text) { os::Utf8CopyTo(field, sizeof field, text ? text : ""); }

int S_Usage() {
    std::fprintf(stderr, "usage: motbrun [-r library.dat]... [-l library] [-t template] [-m menubar] "
                         "[-d destination] [-a] [-p] file.asd ...\n");
    return 2;
}

constexpr const char* kUsage =
    "usage: motbrun [-r library.dat]... [-l library] [-t template] [-m menubar] [-d destination]\n"
    "               [-a] [-p] file.asd ...\n"
    "Loads the build library MOTB by name and builds each ASD definition into a resource script.\n"
    "  -r library.dat  a resource library to load first (the application's fonts and texts)\n"
    "  -l library      the library name written into the scripts\n"
    "  -t template     the resource-script template (else the toolkit's, else RC200.TXT)\n"
    "  -m menubar      the menu bar named in the scripts\n"
    "  -d destination  the directory the scripts are written to\n"
    "  -a              label text edits with text areas\n"
    "  -p              position the widgets by their screen coordinates\n"
    "Exit status: 0 when every file was read. Messages go to ERROR.LOG in the current directory.\n"
    "Environment:\n"
    "  HL_LIBDIR       the directory MOTB is loaded from (else the installation's library folder)\n";

}  // namespace

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    RcBuildOptions options{};
    std::vector<std::string> files, resources;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-r" && i + 1 < argc) {
            resources.push_back(argv[++i]);
        } else if ((arg == "-l" || arg == "-t" || arg == "-m" || arg == "-d") && i + 1 < argc) {
            char(&field)[256] = arg == "-l"   ? options.library
                                : arg == "-t" ? options.templ
                                : arg == "-m" ? options.menuBar
                                              : options.destination;
            S_Copy(field, argv[++i]);
        } else if (arg == "-a") {
            options.flags |= 1;
        } else if (arg == "-p") {
            options.flags |= 16;
        } else if (arg.empty() || arg[0] == '-') {
            return S_Usage();
        } else {
            files.push_back(arg);
        }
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

    // Each library is loaded under its file name's stem ("APPLFONT.dat" is module APPLFONT).
    std::vector<std::string> modules;
    for (const std::string& resource : resources) {
        std::string module = os::BaseName(resource);
        module = module.substr(0, module.find('.'));
        // A bare name means the file in the working directory, not one along the search path.
        std::string path = resource.find('/') == std::string::npos ? "./" + resource : resource;
        if (!RES_LoadModule(module.c_str(), path.c_str())) {
            std::fprintf(stderr, "motbrun: cannot load resource library %s\n", resource.c_str());
            return 3;
        }
        modules.push_back(module);
    }
    errLibInit();
    setAtk(atkInit("FORMBAKE"));
    if (!loadFonts(getAtk())) std::fprintf(stderr, "motbrun: the application fonts are not all loaded\n");

    int status = 0;
    for (const std::string& file : files) {
        if (init(file.c_str(), options) != 0) status = 1;
    }
    for (const std::string& module : modules) RES_UnloadModule(module.c_str());
    return status;
}
