// INI text as the settings editor reads it: section headers, variables (a name before the first
// "=") and text lines (blank lines, comments and any line that is neither), each kept exactly as
// written, so that what the editor does not change can be written back unchanged.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pk {

enum class IniKind { Text, Header, Variable };

struct IniLine {
    IniKind kind = IniKind::Text;
    std::string_view raw;     // the line without its line end
    std::string_view name;    // header: the section name; variable: its name without blanks around
    std::string_view value;   // variable: the value without blanks around
};

// The name of the section that holds the lines before the first header.
constexpr std::string_view kUnnamedSection = " ";

// Blanks and tabs removed at both ends.
std::string_view TrimIni(std::string_view text);

// What the line is. A header is "[" name "]" (or "[" name to the line's end); a variable a line
// with a non-blank name before its first "="; everything else is text.
IniLine ClassifyIniLine(std::string_view raw);

// The lines of a text (LF or CR LF ends; a last line without an end is kept). A leading UTF-8
// byte-order mark is not part of the first line; bom (when given) says whether there was one.
std::vector<std::string_view> SplitIniLines(std::string_view text, bool* bom = nullptr);

// A whole file by sections, for the merge and the split. A repeated header starts another entry;
// byName points at the first entry of each name.
struct IniSection {
    std::string_view name;     // kUnnamedSection for the lines before the first header
    std::string_view header;   // the header line as written (empty for the unnamed section)
    std::vector<IniLine> lines;
};

struct IniDoc {
    IniDoc() = default;
    IniDoc(const IniDoc&) = delete;   // the views point into text
    IniDoc& operator=(const IniDoc&) = delete;
    std::string text;   // the bytes the views point into (NUL bytes read as blanks)
    bool bom = false;
    std::vector<IniSection> sections;
    std::unordered_map<std::string_view, size_t> byName;
};

// Parses text into doc (doc keeps its own copy of the text).
void ParseIniDoc(std::string text, IniDoc& doc);
// Reads and parses a file; false when it cannot be read.
bool ReadIniDoc(const std::string& path, IniDoc& doc);

}  // namespace pk
