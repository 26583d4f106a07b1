// INI text as the settings editor reads it: line splitting, line kinds and a file by sections.
#include "prefkit/initext.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/os/os.h"

namespace pk {

namespace {
// Turns a settings text into an IniDoc and matches sections between documents. ParseIniDoc moves
// the text into the document, cuts lines off its front with NextIniLine, sorts them with
// ClassifyIniLine and adds them to the section opened last; a second pass links the entries of one
// name and fills byName. Names, values and raw lines are views into doc.text, so that string must
// not change afterwards.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::string_view TrimIni(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

IniLine ClassifyIniLine(std::string_view raw) {
    IniLine line;
    line.raw = raw;
    std::string_view t = TrimIni(raw);
    if (t.empty() || t[0] == ';' || t[0] == '#') return line;
    if (t[0] == '[') {
        size_t close = t.find(']');
        line.kind = IniKind::Header;
        // With "[" at 0 and "]" at close the name is close - 1 characters long: "[ab]x" has close
        // 3 and gives "ab". Blanks inside the brackets stay in the name.
        line.name = t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        return line;
    }
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return line;
    std::string_view name = TrimIni(t.substr(0, eq));
    if (name.empty()) return line;
    line.kind = IniKind::Variable;
    line.name = name;
    line.value = TrimIni(t.substr(eq + 1));
    return line;
}

bool StripIniBom(std::string_view& text) {
    if (text.substr(0, kBom.size()) != kBom) return false;
    text.remove_prefix(kBom.size());
    return true;
}

bool NextIniLine(std::string_view& rest, std::string_view& line) {
    if (rest.empty()) return false;
    size_t end = rest.find('\n');
    if (end == std::string_view::npos) end = rest.size();
    size_t next = end < rest.size() ? end + 1 : end;
    // A CR ends a line too: before the LF (CR LF), or alone (files written with CR only).
    if (const void* cr = std::memchr(rest.data(), '\r', end)) {
        size_t at = static_cast<size_t>(static_cast<const char*>(cr) - rest.data());
        // In "a\r\nb" the CR is at 1 and the LF at 2, so both are skipped and next is 3. In
        // "a\rb\n" the LF is at 3, not right after the CR, so next is 2 and "b" is a line of its
        // own.
        next = at + 1 == end && end < rest.size() ? end + 1 : at + 1;
        end = at;
    }
    line = rest.substr(0, end);
    rest.remove_prefix(next);
    return true;
}

void FlatIndex::Reset(size_t count) {
    // The size stays a power of two so that mask_ can replace a division, and keeps about a third
    // of the slots free: 20 keys need 30 and get 32. Probing stops at a free slot, so a full table
    // would never end a failed search.
    size_t size = 16;
    while (size < count + count / 2) size *= 2;
    slots_.assign(size, Slot{0, 0});
    mask_ = size - 1;
}

size_t HashIni(std::string_view text) { return std::hash<std::string_view>{}(text); }

size_t IniDoc::Find(std::string_view name) const { return Find(name, HashIni(name)); }

size_t IniDoc::Find(std::string_view name, size_t hash) const {
    return byName.Find(hash, [&](size_t i) { return sections[i].name == name; });
}

std::vector<size_t> HeadsIn(const IniDoc& doc, const IniDoc& from) {
    constexpr size_t kAhead = 8;
    const size_t count = from.sections.size();
    std::vector<size_t> heads(count, IniDoc::npos);
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) doc.byName.Prefetch(from.sections[i + kAhead].hash);
        const IniSection& s = from.sections[i];
        // A later entry of a name copies the answer of its first entry, which is already filled in
        // because head is then smaller than i.
        heads[i] = s.head == i ? doc.Find(s.name, s.hash) : heads[s.head];
    }
    return heads;
}

void ParseIniDoc(std::string text, IniDoc& doc) {
    doc.text = std::move(text);
    for (char& c : doc.text)
        if (c == '\0') c = ' ';
    doc.lines.clear();
    doc.sections.clear();
    std::string_view rest = doc.text, raw;
    doc.bom = StripIniBom(rest);
    // Room for every line and header at once: growing would copy and touch the arrays again.
    size_t lines = 1, headers = 1;
    // This is an estimate: lines ended by a lone CR and indented headers are not counted, and the
    // arrays then simply grow.
    for (size_t i = 0; i < rest.size(); ++i)
        if (rest[i] == '\n') {
            ++lines;
            headers += i + 1 < rest.size() && rest[i + 1] == '[' ? 1 : 0;
        }
    doc.lines.reserve(lines);
    doc.sections.reserve(headers + 1);
    while (NextIniLine(rest, raw)) {
        IniLine line = ClassifyIniLine(raw);
        if (line.kind == IniKind::Header) {
            doc.sections.push_back({line.name, raw, doc.lines.size(), 0, 0, 0, 0});
            continue;
        }
        // Made when a line comes before the first header, so the unnamed section can only be entry
        // 0; a text that starts with a header has none.
        if (doc.sections.empty()) doc.sections.push_back({kUnnamedSection, {}, 0, 0, 0, 0, 0});
        doc.lines.push_back(line);
        ++doc.sections.back().count;
    }
    // The first entry of each name, and the chain from it through the later entries.
    doc.byName.Reset(doc.sections.size());
    // Indexed by first entry: the latest entry of that name so far, where the next one is linked
    // on. Sections A, B, A, A get next 2 for entry 0, 3 for entry 2 and 0 for entry 3.
    std::vector<size_t> last(doc.sections.size(), 0);
    for (size_t i = 0; i < doc.sections.size(); ++i) {
        std::string_view name = doc.sections[i].name;
        doc.sections[i].hash = HashIni(name);
        size_t first = doc.byName.Insert(doc.sections[i].hash, i, [&](size_t p) { return doc.sections[p].name == name; });
        doc.sections[i].head = first;
        if (first == i) {
            last[i] = i;
        } else {
            doc.sections[last[first]].next = i;
            last[first] = i;
        }
    }
}

bool ReadIniBytes(const std::string& path, std::string& bytes) {
    long long size = os::FileSize(path);
    if (size > 0) bytes.reserve(static_cast<size_t>(size));
    return os::ReadWholeFile(path, bytes);
}

bool ReadIniDoc(const std::string& path, IniDoc& doc) {
    std::string bytes;
    if (!ReadIniBytes(path, bytes)) return false;
    ParseIniDoc(std::move(bytes), doc);
    return true;
}

}  // namespace pk
