// FRL's stored entries ("registry.txt" in FRL's folder, one "NAME=value" per line, names compared
// without regard to case) and the splash-screen note left by the update program.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/frl/frl.h"
#include "platform/frl/frl_internal.h"
#include "platform/os/os.h"

namespace {

std::string S_StoreFile() { return os::JoinPath(frl::Home(), "registry.txt"); }

// The index of the line that stores name, or -1.
long S_FindEntry(const std::vector<std::string>& lines, std::string_view name) {
    // Only the text before the first '=' is the name, so a value may itself hold '='. Lines
    // without '=' are passed over, and the first match wins if a name is stored twice.
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t equals = lines[i].find('=');
        if (equals != std::string::npos && frl::EqualsNoCase(std::string_view(lines[i]).substr(0, equals), name))
            return long(i);
    }
    return -1;
}

}  // namespace

extern "C" int FRL_ReadRegistryEntry(const char* name, char* buffer) {
    if (!name || !*name || !buffer) return 0;
    std::vector<std::string> lines;
    if (!os::ReadLines(S_StoreFile(), lines)) return 0;
    const long at = S_FindEntry(lines, name);
    if (at < 0) return 0;
    // Splits at the same first '=' as the search did: "A=b=c" gives "b=c".
    const std::string value = lines[at].substr(lines[at].find('=') + 1);
    // A value of exactly the buffer's size is refused too, as the copy below adds a terminating
    // zero.
    if (value.size() >= FRL_REGISTRY_VALUE_SIZE) return 0;  // never hand back a cut value
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return 1;
}

extern "C" int FRL_UpdateRegistryEntry(const char* name, const char* value) {
    // An '=' in the name would move the split when the line is read back, and a line break in the
    // value would start another line.
    if (!name || !*name || !value || std::strchr(name, '=') || std::strpbrk(value, "\r\n")) return 0;
    std::vector<std::string> lines;
    const std::string file = S_StoreFile();
    // A missing file counts as an empty store, but one that exists and cannot be read ends the
    // call: the rewrite below would lose its other entries.
    if (os::FileExists(file) && !os::ReadLines(file, lines)) return 0;
    const std::string entry = std::string(name) + "=" + value;
    const long at = S_FindEntry(lines, name);
    // The whole line is replaced in its place, so the name takes the caller's spelling:
    // "HL_RHOME=/a" updated as "hl_rhome" with "/b" becomes "hl_rhome=/b".
    if (at >= 0) lines[at] = entry;
    else lines.push_back(entry);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    os::MakeDirectories(frl::Home());
    const int result = os::WriteWholeFile(file, text) ? 1 : 0;
    frl::Trace("FRL_UpdateRegistryEntry", name, value, result);
    return result;
}

#ifndef HL_FRL_WITHOUT_READ_REGISTRY_ENTRIES  // the incomplete build for tests lacks this entry
extern "C" int FRL_ReadRegistryEntries(void) {
    std::vector<std::string> lines;
    const std::string file = S_StoreFile();
    if (!os::FileExists(file)) return 0;
    // Unlike a missing file, which counts as 0 entries, an unreadable one gives -1.
    if (!os::ReadLines(file, lines)) return -1;
    int count = 0;
    for (const std::string& line : lines)
        if (line.find('=') != std::string::npos) ++count;
    return count;
}
#endif

extern "C" int FRL_SkipLoadingSplashScreen(const char* modulePath) {
    const char* localHome = std::getenv("HL_LHOME");
    if (!modulePath || !*modulePath || !localHome || !*localHome) return 0;
    const std::string spool = os::JoinPath(os::JoinPath(localHome, "SYSTEM"), "$TIDEMARK.SPL");
    std::string text;
    if (!os::ReadWholeFile(spool, text)) return 0;

    std::string_view path(modulePath);
    const size_t slash = path.find_last_of("/\\");
    // Either kind of slash ends the folder part: "/opt/bin/main" becomes "MAIN", then "MAIN.EXE"
    // below.
    std::string program = frl::Upper(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (program.find(".EXE") == std::string::npos) program += ".EXE";

    const size_t blank = text.find(' ');
    if (blank == std::string::npos) return 0;
    // The program's name is compared without regard to case, but the rest must match exactly, to
    // the last byte. A note for another program stays in place for that program's start.
    if (!frl::EqualsNoCase(text.substr(0, blank), program) || text.substr(blank + 1) != "HIDE_SPLASH_SCREEN")
        return 0;
    os::RemoveFile(spool);  // the note holds for this one start only
    return 1;
}
