// INI text as the settings editor reads it: line splitting, line kinds and a file by sections.
#include "prefkit/initext.h"

#include "platform/os/os.h"

namespace pk {

namespace {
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

std::vector<std::string_view> SplitIniLines(std::string_view text, bool* bom) {
    bool hasBom = text.substr(0, kBom.size()) == kBom;
    if (hasBom) text.remove_prefix(kBom.size());
    if (bom) *bom = hasBom;
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        size_t stop = end;
        if (stop > at && text[stop - 1] == '\r') --stop;
        lines.push_back(text.substr(at, stop - at));
        at = next;
    }
    return lines;
}

void ParseIniDoc(std::string text, IniDoc& doc) {
    doc.text = std::move(text);
    for (char& c : doc.text)
        if (c == '\0') c = ' ';
    doc.sections.clear();
    doc.byName.clear();
    for (std::string_view raw : SplitIniLines(doc.text, &doc.bom)) {
        IniLine line = ClassifyIniLine(raw);
        if (line.kind == IniKind::Header) {
            doc.byName.emplace(line.name, doc.sections.size());
            doc.sections.push_back({line.name, raw, {}});
            continue;
        }
        if (doc.sections.empty()) {
            doc.byName.emplace(kUnnamedSection, 0);
            doc.sections.push_back({kUnnamedSection, {}, {}});
        }
        doc.sections.back().lines.push_back(line);
    }
}

bool ReadIniDoc(const std::string& path, IniDoc& doc) {
    std::string bytes;
    if (!os::ReadWholeFile(path, bytes)) return false;
    ParseIniDoc(std::move(bytes), doc);
    return true;
}

}  // namespace pk
