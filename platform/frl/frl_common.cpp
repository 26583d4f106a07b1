// The FRL stand-in's folder, call record and text helpers.
#include "platform/frl/frl_internal.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/os/os.h"

namespace frl {

// Finds FRL's folder, treating an empty variable like an unset one, appends one tab-separated line
// per traced call to the file HL_FRL_TRACE names, and compares or upper-cases text byte by byte.
std::string Home() {
    if (const char* home = std::getenv("HL_FRL_HOME"); home && *home) return home;
    if (const char* user = std::getenv("HOME"); user && *user) return std::string(user) + "/.halcyon/frl";
    return os::LibraryDirectory();
}

void Trace(std::string_view call, std::string_view a, std::string_view b, int result) {
    const char* path = std::getenv("HL_FRL_TRACE");
    if (!path || !*path) return;
    FILE* f = os::OpenFile(path, "a");
    if (!f) return;
    // A string_view need not end in a zero, so each text is printed with its length as the
    // precision.
    std::fprintf(f, "%.*s\t%.*s\t%.*s\t%d\n", int(call.size()), call.data(), int(a.size()), a.data(),
                 int(b.size()), b.data(), result);
    std::fclose(f);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    // toupper is undefined for negative values other than EOF, so bytes above 127 go through
    // unsigned char.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace frl
