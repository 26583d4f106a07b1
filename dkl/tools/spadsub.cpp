// The scratch-pad file "SPAD.INI": its reader and writer, the record the setup window edits, the
// recent-name list, and the section readers of the menus. Every write replaces the file whole,
// and reads and writes hold a lock file beside it, so two desktops sharing the file never see it
// half-written and a read-change-write of one never loses the other's.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/oicom.h"
#include "dkl/tools/spad.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"
#include "utilbox/elog.h"

namespace {

constexpr size_t kRecentMax = 4;
constexpr char kNewlineMark = static_cast<char>(0xB0);
constexpr char kEqualsMark = static_cast<char>(0xB1);

// A lock on the file beside the scratch-pad file, held for one read or write.
class SpadLock {
public:
    SpadLock(const std::string& path, bool exclusive) {
        fd_ = ::open(S_SpadLockPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;   // a folder we cannot write: reads go on unlocked, writes fail anyway
        while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {}
    }
    ~SpadLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    SpadLock(const SpadLock&) = delete;
    SpadLock& operator=(const SpadLock&) = delete;

private:
    int fd_ = -1;
};

std::string S_SpadEscape(std::string text) {
    for (char& c : text) {
        if (c == '\n') c = kNewlineMark;
        else if (c == '=') c = kEqualsMark;
    }
    return text;
}

// The length of the UTF-8 sequence of two to four bytes that starts at text[i], or 0.
size_t S_Utf8Sequence(const std::string& text, size_t i) {
    auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char lead = byte(i);
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return length;
}

// The marks turned back into a newline and "=". A mark byte inside a UTF-8 character ("а" is
// D0 B0, "°" C2 B0, "±" C2 B1) is part of that character, not a mark: the text is kept as it is.
std::string S_SpadUnescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (size_t length = S_Utf8Sequence(text, i)) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        char c = text[i++];
        out += c == kNewlineMark ? '\n' : c == kEqualsMark ? '=' : c;
    }
    return out;
}

bool S_IsBlankText(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Blanks off both ends; a text of blanks only is left as it is.
std::string S_Strip(const std::string& text) {
    if (S_IsBlankText(text)) return text;
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string S_WithoutLineEnd(std::string line) {
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    return line;
}

// The file's lines, each whole however long it is, line ends kept.
std::vector<std::string> S_ReadLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        size_t lineEnd = end == std::string::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(pos, lineEnd - pos));
        pos = lineEnd;
    }
    return lines;
}

// An entry line without "=": the name of an entry with blank data, as files written before
// blank data was kept hold it; a line of blanks is nothing.
bool S_BareName(const std::string& line, std::string* name) {
    *name = S_WithoutLineEnd(line);
    return !S_IsBlankText(*name);
}

// The name of a section header line ("[NAME]" as the line's first token), or false. Every entry
// line holds "=" (a name's own "=" is written as a mark), so a line with "=" is never a header,
// however its name begins: an entry named "[draft]" stays an entry.
bool S_SectionName(const std::string& line, std::string* name) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] != '[' || line.find('=') != std::string::npos) return false;
    size_t close = line.find(']', start);
    if (close == std::string::npos) return false;
    *name = line.substr(start + 1, close - start - 1);
    return true;
}

// A file this reader must not take: binary bytes, or text without any section header. Reading it
// as an empty pad would let the next save replace what the user kept there.
bool S_LooksDamaged(const std::string& bytes, const std::vector<std::string>& lines) {
    if (bytes.find('\0') != std::string::npos) return true;
    if (bytes.find_first_not_of(" \t\r\n") == std::string::npos) return false;
    std::string name;
    for (const std::string& line : lines)
        if (S_SectionName(line, &name)) return false;
    return true;
}

enum class Found { Yes, Missing, NotOpened, Damaged };

// Finds the file as named, else in the current directory and along HL_PATH, and reads it whole.
Found S_FindAndRead(const std::string& name, std::string* path, std::string* bytes, bool lock) {
    *path = name;
    if (!os::FileExists(name)) {
        std::string found = os::FindFile(os::BaseName(name), os::SearchPath("HL_PATH"));
        if (found.empty()) return Found::Missing;
        *path = found;
    }
    std::optional<SpadLock> held;
    if (lock) held.emplace(*path, false);
    if (!os::ReadWholeFile(*path, *bytes)) return Found::NotOpened;
    return S_LooksDamaged(*bytes, S_ReadLines(*bytes)) ? Found::Damaged : Found::Yes;
}

void S_ReportMissing(const std::string& name) {
    STBAR_SetMessage1(("Scratch Pad file " + name + " not found").c_str());
    ErrorLog(0, "SCPAD", "Could not find Scratch Pad file %s in path %s", name.c_str(), "HL_PATH");
}

void S_ReportNotOpened(const std::string& path) {
    std::string text = "Could not open Scratch Pad file " + path;
    STBAR_SetMessage1(text.c_str());
    ErrorLog(0, "SCPAD", "%s", text.c_str());
}

void S_ReportDamaged(const std::string& path) {
    std::string text = "Scratch Pad file " + path + " is damaged - it was not read";
    STBAR_SetMessage1(text.c_str());
    ErrorLog(0, "SCPAD", "%s", text.c_str());
}

// Calls line(key, value-with-line-end) for every line with "=" in every section whose name
// begins with the section name.
template <typename LineFn>
void S_EachSectionLine(const std::string& bytes, const std::string& section, LineFn line) {
    bool inSection = false;
    for (const std::string& text : S_ReadLines(bytes)) {
        std::string name;
        if (S_SectionName(text, &name)) {
            inSection = name.compare(0, section.size(), section) == 0;
            continue;
        }
        if (!inSection) continue;
        size_t eq = text.find('=');
        std::string bare;
        if (eq != std::string::npos) line(text.substr(0, eq), text.substr(eq + 1));
        else if (S_BareName(text, &bare)) line(bare, std::string());
    }
}

DynArray* S_SectionArray(const char* file, const char* section, bool values) {
    DynArray* out = ARR_New();
    std::string path, bytes;
    std::string name = file ? file : "";
    switch (S_FindAndRead(name, &path, &bytes, true)) {
    case Found::Missing:
        if (values) S_ReportMissing(name);   // the menus' name list stays silent
        return out;
    case Found::NotOpened: S_ReportNotOpened(path); return out;
    case Found::Damaged: S_ReportDamaged(path); return out;
    case Found::Yes: break;
    }
    S_EachSectionLine(bytes, section ? section : "", [&](const std::string& key, const std::string& value) {
        std::string text = values ? S_SpadUnescape(S_Strip(S_WithoutLineEnd(value))) : S_SpadUnescape(S_Strip(key));
        ARR_Set(out, ARR_Append(out, 4), VSTR_NewFromStr(text.c_str()));
    });
    return out;
}

ScratchPadFile* S_Parse(const std::string& path, const std::string& bytes) {
    auto* file = new ScratchPadFile;
    file->path = path;
    enum { None, List, Entries } current = None;
    for (const std::string& line : S_ReadLines(bytes)) {
        std::string name;
        if (S_SectionName(line, &name)) {
            if (name.rfind("LIST", 0) == 0) current = List;
            else if (name.rfind("ENTRIES", 0) == 0) current = Entries;
            continue;
        }
        size_t eq = line.find('=');
        std::string bare;
        if (current == Entries && eq == std::string::npos && S_BareName(line, &bare)) {
            file->entries.push_back(ScratchPadEntry{S_SpadUnescape(bare), std::string(), 0});
            continue;
        }
        if (current == None || eq == std::string::npos) continue;
        std::string value = S_SpadUnescape(S_Strip(S_WithoutLineEnd(line.substr(eq + 1))));
        if (current == List) {
            S_SpadAddRecent(file, value.c_str(), 1);
        } else {
            file->entries.push_back(ScratchPadEntry{S_SpadUnescape(line.substr(0, eq)), value, 0});
        }
    }
    return file;
}

ScratchPadFile* S_ReadPad(const char* name, bool lock) {
    std::string path, bytes;
    std::string given = name ? name : "";
    switch (S_FindAndRead(given, &path, &bytes, lock)) {
    case Found::Missing: {
        S_ReportMissing(given);
        auto* empty = new ScratchPadFile;
        empty->path = given;
        return empty;
    }
    case Found::NotOpened: S_ReportNotOpened(path); return nullptr;
    case Found::Damaged: S_ReportDamaged(path); return nullptr;
    case Found::Yes: break;
    }
    return S_Parse(path, bytes);
}

std::string S_FormatPad(const ScratchPadFile& file) {
    std::string out = "[LIST]\n";
    for (const std::string& name : file.recent)
        if (!S_IsBlankText(name)) out += "Buffer=" + S_SpadEscape(name) + "\n";
    out += "[ENTRIES]\n";
    for (const ScratchPadEntry& e : file.entries) {
        if (e.removed || e.name == " ") continue;
        // Blank data is written too ("name="): the entry is read back, not lost.
        out += S_SpadEscape(e.name) + "=" + S_SpadEscape(e.data) + "\n";
    }
    return out;
}

int S_WritePad(ScratchPadFile* file, const char* path, bool lock) {
    if (!file || !path) return 0;
    std::optional<SpadLock> held;
    if (lock) held.emplace(path, true);
    if (!os::WriteWholeFile(path, S_FormatPad(*file))) {
        STBAR_SetMessage1((std::string("Could not open Scratch Pad file ") + path).c_str());
        return 0;
    }
    return 1;
}

}  // namespace

std::string S_SpadLockPath(const std::string& path) { return path + ".lck"; }

DynArray* SPAD_GetSectionVarArray(const char* file, const char* section) { return S_SectionArray(file, section, false); }

DynArray* SPAD_GetSectionValArray(const char* file, const char* section) { return S_SectionArray(file, section, true); }

const std::vector<std::string>* SPAD_GetIniRecentArray(const ScratchPadFile* file) { return file ? &file->recent : nullptr; }

ScratchPadFile* S_SpadLoad(const char* name) {
    if (!name || S_IsBlankText(name)) return new ScratchPadFile;
    return S_SpadReadFile(name);
}

ScratchPadFile* S_SpadReadFile(const char* name) { return S_ReadPad(name, true); }

int S_SpadWriteFile(ScratchPadFile* file, const char* path) { return S_WritePad(file, path, true); }

void S_SpadFree(ScratchPadFile* file) { delete file; }

ScratchPadEntry S_SpadNewEntry(const char* data, const char* name) {
    return ScratchPadEntry{name ? name : "", data ? data : "", 0};
}

void S_SpadAddEntry(ScratchPadFile* file, ScratchPadEntry entry) {
    if (!file) return;
    entry.removed = 0;
    file->entries.push_back(std::move(entry));
}

int S_SpadFindEntry(const std::vector<ScratchPadEntry>* entries, const char* name) {
    if (!entries) return 0;
    for (size_t i = 0; i < entries->size(); ++i)
        if (name && (*entries)[i].name == name) return static_cast<int>(i);
    return -1;
}

int S_SpadAddRecent(ScratchPadFile* file, const char* name, int append) {
    if (!file || !name) return 1;
    S_SpadRemoveRecent(file, name);
    if (file->recent.size() >= kRecentMax) file->recent.erase(file->recent.begin() + (kRecentMax - 1));
    if (append) file->recent.push_back(name);
    else file->recent.insert(file->recent.begin(), name);
    return 1;
}

int S_SpadRemoveRecent(ScratchPadFile* file, const char* name) {
    if (!file || !name) return 0;
    for (auto it = file->recent.begin(); it != file->recent.end(); ++it)
        if (*it == name) {
            file->recent.erase(it);
            return 1;
        }
    return 0;
}

void S_SpadLookupValue(const char* file, const char* section, const char* name, char* out) {
    if (!out || !name) return;
    if (std::optional<std::string> text = S_SpadLookupText(file, section, name)) os::Utf8CopyTo(out, 1024, *text);
}

std::optional<std::string> S_SpadLookupText(const char* file, const char* section, const char* name) {
    if (!name) return std::nullopt;
    std::optional<std::string> found;
    std::string path, bytes;
    std::string given = file ? file : "";
    switch (S_FindAndRead(given, &path, &bytes, true)) {
    case Found::Missing: S_ReportMissing(given); return found;
    case Found::NotOpened: S_ReportNotOpened(path); return found;
    case Found::Damaged: S_ReportDamaged(path); return found;
    case Found::Yes: break;
    }
    S_EachSectionLine(bytes, section ? section : "", [&](const std::string& key, const std::string& value) {
        if (found || S_SpadUnescape(key) != name) return;
        found = S_SpadUnescape(S_Strip(S_WithoutLineEnd(value)));
    });
    return found;
}

int S_SpadUpdate(const char* name, const std::function<void(ScratchPadFile*)>& change) {
    std::string given = name ? name : "";
    std::string path = os::FileExists(given) ? given : os::FindFile(os::BaseName(given), os::SearchPath("HL_PATH"));
    if (path.empty()) path = given;
    SpadLock lock(path, true);
    ScratchPadFile* file = S_ReadPad(path.c_str(), false);
    if (!file) return 0;   // a damaged file stays as it is
    change(file);
    int written = S_WritePad(file, file->path.c_str(), false);
    S_SpadFree(file);
    return written;
}
