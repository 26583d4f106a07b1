// panelcc: compiles a resource script into a resource library (".dat"), or writes a library
// back as a script (-d). Errors name the file and line and end with exit status 1.
//
//   panelcc script.rc [-o library.dat]
//   panelcc -d library.dat [-o script.rc]
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <cstdio>
#include <cstring>
#include <string>
#include "platform/os/usage.h"

namespace {

// Converts between a resource script and a binary library, reading the whole input into memory,
// parsing it into a kitres::Library and writing that out in the other form. The main function only
// sorts the arguments and picks the direction. Exit status is 0 on success, 1 when reading,
// parsing or writing fails, and 2 for bad usage.
const char kUsage[] = "usage: panelcc script [-o library.dat]\n       panelcc -d library.dat [-o script]\n";

int S_Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

std::string S_ReplaceExtension(const std::string& path, const char* extension) {
    // The dot is looked for in the base name alone, so one in a directory name is not taken for an
    // extension. Only the last suffix goes: "panel.en.rc" becomes "panel.en.dat", and a name
    // without a dot just gains the extension.
    std::string base = os::BaseName(path);
    size_t dot = base.rfind('.');
    std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    std::string dir = os::DirName(path);
    return dir.empty() ? stem + extension : os::JoinPath(dir, stem + extension);
}

int S_Compile(const std::string& input, std::string output) {
    std::string text;
    if (!os::ReadWholeFile(input, text)) {
        std::fprintf(stderr, "%s: cannot read\n", input.c_str());
        return 1;
    }
    kitres::Library library;
    std::string error;
    if (!kitres::ParseScript(text, library, error)) {
        // Skipping 5 characters drops "line ", so the message reads "script.rc:12: ...". This
        // relies on every ParseScript error starting with that prefix.
        std::fprintf(stderr, "%s:%s\n", input.c_str(), error.c_str() + 5);   // "line N: ..." -> "N: ..."
        return 1;
    }
    if (output.empty()) output = S_ReplaceExtension(input, ".dat");
    if (!os::WriteWholeFile(output, kitres::WriteLibrary(library))) {
        std::fprintf(stderr, "%s: cannot write\n", output.c_str());
        return 1;
    }
    return 0;
}

int S_Decompile(const std::string& input, const std::string& output) {
    std::string bytes;
    if (!os::ReadWholeFile(input, bytes)) {
        std::fprintf(stderr, "%s: cannot read\n", input.c_str());
        return 1;
    }
    kitres::Library library;
    std::string error;
    if (!kitres::ReadLibrary(bytes, library, error)) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    std::string script = kitres::WriteScript(library);
    // Unlike compiling, which derives a file name, this direction defaults to standard output.
    if (output.empty() || output == "-") {
        std::fputs(script.c_str(), stdout);
        return 0;
    }
    if (!os::WriteWholeFile(output, script)) {
        std::fprintf(stderr, "%s: cannot write\n", output.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    bool decompile = false;
    std::string input, output;
    // A final "-o" with no value fails the i + 1 test and falls through to the usage error. A lone
    // "-" is not an option and is taken as the input name.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-d") == 0) {
            decompile = true;
        } else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return S_Usage();
        } else if (input.empty()) {
            input = argv[i];
        } else {
            // A second input name is refused rather than replacing the first.
            return S_Usage();
        }
    }
    if (input.empty()) return S_Usage();
    return decompile ? S_Decompile(input, output) : S_Compile(input, output);
}
