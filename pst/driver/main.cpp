// pstdrive: runs a mail scenario through a mail library.
//   pstdrive <library name, e.g. PSTMAPI.DLL> <scenario file>
// Exit status 0 when every line ran, 1 for a syntax error, 2 when the library cannot be used.
#include "pst/driver/driver.h"

#include "platform/os/os.h"

#include <iostream>
#include "platform/os/usage.h"

namespace {
const char kUsage[] = "usage: pstdrive <mail library> <scenario file>\n";
}

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    if (argc != 3) {
        std::cerr << kUsage;
        return 2;
    }
    std::vector<std::string> lines;
    if (!os::ReadLines(argv[2], lines)) {
        std::cerr << "pstdrive: cannot read " << argv[2] << "\n";
        return 2;
    }
    pstdrive::Driver driver(std::cout);
    if (!driver.Load(argv[1])) {
        std::cerr << "pstdrive: cannot load " << argv[1] << ": " << os::LastLibraryError() << "\n";
        return 2;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!driver.Run(lines[i])) {
            std::cerr << "pstdrive: line " << i + 1 << " is not a command: " << lines[i] << "\n";
            return 1;
        }
    }
    driver.Close();
    return 0;
}
