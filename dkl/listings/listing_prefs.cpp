// The listing preference file ("<user>.wfl" or the desktop's chosen file): sections of saved
// selections, each "NAME=value" lines. A section is replaced whole under a lock on the file's
// lock file and written through a temporary file, so two programs saving at once keep both
// sections and a failure leaves the old file as it was.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dkl/listings/listing.h"
#include "platform/os/os.h"
#include "utilbox/prof.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "dkl/shell/dkl.h"

namespace listing {

namespace {

std::string S_Trim(const std::string& text) {
    size_t a = text.find_first_not_of(" \t\r"), b = text.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

bool S_IsSection(const std::string& line, std::string* name) {
    std::string t = S_Trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    if (name) *name = t.substr(1, t.size() - 2);
    return true;
}

bool S_SameName(const std::string& a, const std::string& b) { return STR_CompareNoCase(a.c_str(), b.c_str()) == 0; }

// Serialises the read-change-write of a preferences file between programs by a lock on its
// folder, which leaves nothing behind beside the user's file.
class FileLock {
public:
    explicit FileLock(const std::string& path)
        : fd_(open(os::DirName(path).empty() ? "." : os::DirName(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) {
            flock(fd_, LOCK_UN);
            close(fd_);
        }
    }
    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace

std::string PrefFile() {
    void* main = WMGR_GetMainWin();
    const char* chosen = main ? CWIN_GetDocPrefFileName(main) : nullptr;
    std::string name;
    if (chosen && *chosen) {
        name = chosen;
    } else {
        _ProfileRec* profile = main ? CWIN_GetProfile(main) : nullptr;
        const char* user = profile ? ProfGetUserId(profile) : nullptr;
        if (!user || !*user || !os::IsSafeName(user)) return "";
        name = std::string(user) + ".wfl";
    }
    if (os::FileExists(name)) return name;
    std::string found = os::FindFile(name, os::SearchPath("HL_PATH"));
    return found.empty() ? name : found;
}

bool ReadPrefSection(const std::string& path, const std::string& section, Entries& out) {
    std::vector<std::string> lines;
    if (path.empty() || !os::ReadLines(path, lines)) return false;
    bool in = false, found = false;
    for (const std::string& line : lines) {
        std::string name;
        if (S_IsSection(line, &name)) {
            in = S_SameName(name, section);
            found = found || in;
            continue;
        }
        if (!in) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        out.emplace_back(S_Trim(line.substr(0, eq)), line.substr(eq + 1));
    }
    return found;
}

bool WritePrefSections(const std::string& path, const std::vector<std::pair<std::string, Entries>>& sections) {
    if (path.empty()) return false;
    FileLock lock(path);
    if (!lock.Held()) return false;
    std::vector<std::string> lines;
    os::ReadLines(path, lines);
    std::string text;
    bool in = false;
    for (const std::string& line : lines) {
        std::string name;
        if (S_IsSection(line, &name)) {
            in = false;
            for (const auto& section : sections) in = in || S_SameName(name, section.first);
        }
        if (!in) text += line + "\n";
    }
    for (const auto& [section, entries] : sections) {
        text += "[" + section + "]\n";
        for (const auto& [name, value] : entries) {
            std::string v = value;
            for (char& c : v)
                if (c == '\n' || c == '\r') c = ' ';
            text += name + "=" + v + "\n";
        }
    }
    return os::WriteWholeFile(path, text);
}

bool WritePrefSection(const std::string& path, const std::string& section, const Entries& entries) {
    return WritePrefSections(path, {{section, entries}});
}

}  // namespace listing
