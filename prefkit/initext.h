// INI text as the settings editor reads it: section headers, variables (a name before the first
// "=") and text lines (blank lines, comments and any line that is neither), each kept exactly as
// written, so that what the editor does not change can be written back unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pk {

enum class IniKind { Text, Header, Variable };

struct IniLine {
    IniKind kind = IniKind::Text;
    std::string_view raw;     // the line without its line end
    std::string_view name;    // header: the section name; variable: its name without blanks around
    std::string_view value;   // variable: the value without blanks around
};

// The name of the section that holds the lines before the first header: one no header can
// carry (a header's name ends before its first "]"), so "[ ]" stays a section of its own.
constexpr std::string_view kUnnamedSection = "]";

// Blanks and tabs removed at both ends.
std::string_view TrimIni(std::string_view text);

// What the line is. A header is "[" name "]" (or "[" name to the line's end); a variable a line
// with a non-blank name before its first "="; everything else is text.
IniLine ClassifyIniLine(std::string_view raw);

// The lines of a text (LF, CR LF or CR ends; a last line without an end is kept), one at a time:
// StripIniBom removes a leading UTF-8 byte-order mark (true when there was one), then NextIniLine
// takes the next line off the front of rest (false at the end).
bool StripIniBom(std::string_view& text);
bool NextIniLine(std::string_view& rest, std::string_view& line);

// An open-addressing hash table of positions in an array its user owns: a handful of
// allocations however many keys, where node-based maps make one per key. match(position) says
// whether the key at a position is the one looked for. Each slot keeps the top half of its key's
// hash beside the position, so a probe past another key is refused without reading that key:
// a lookup touches the key it finds and, almost always, nothing else of its user's arrays.
class FlatIndex {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);
    void Reset(size_t count);
    template <class Match>
    size_t Find(size_t hash, Match match) const {
        const uint32_t tag = Tag(hash);
        for (size_t i = hash & mask_; !slots_.empty(); i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.position == 0) return npos;
            if (s.tag == tag && match(s.position - 1)) return s.position - 1;
        }
        return npos;
    }
    // Asks for the first slot of a hash to be brought into the cache ahead of its Find.
    void Prefetch(size_t hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask_]);
    }
    // Adds the position unless its key is there already; returns the position holding the key.
    template <class Match>
    size_t Insert(size_t hash, size_t position, Match match) {
        const uint32_t tag = Tag(hash);
        for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.position == 0) {
                s = {static_cast<uint32_t>(position + 1), tag};
                return position;
            }
            if (s.tag == tag && match(s.position - 1)) return s.position - 1;
        }
    }

private:
    struct Slot {
        uint32_t position;   // position + 1, 0 for a free slot
        uint32_t tag;        // the hash's top half
    };
    static uint32_t Tag(size_t hash) { return static_cast<uint32_t>(static_cast<uint64_t>(hash) >> 32); }
    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

size_t HashIni(std::string_view text);

// A whole file by sections, for the merge and the split. All lines lie in one array and the
// sections index into it; a repeated header starts another entry, linked from the first entry of
// its name. Built with a few large allocations, so that big files read quickly.
struct IniSection {
    std::string_view name;     // kUnnamedSection for the lines before the first header
    std::string_view header;   // the header line as written (empty for the unnamed section)
    size_t first = 0;          // its lines: lines[first] .. lines[first + count - 1]
    size_t count = 0;
    size_t next = 0;           // the next entry of the same name (0: none; entry 0 is always first)
    size_t head = 0;           // the first entry of the name (itself when it is the first)
    size_t hash = 0;           // HashIni(name)
};

struct IniDoc {
    IniDoc() = default;
    IniDoc(const IniDoc&) = delete;   // the views point into text
    IniDoc& operator=(const IniDoc&) = delete;

    std::string text;   // the bytes the views point into (NUL bytes read as blanks)
    bool bom = false;
    std::vector<IniLine> lines;
    std::vector<IniSection> sections;

    // The first entry of the name, or npos (hash: HashIni(name)).
    size_t Find(std::string_view name) const;
    size_t Find(std::string_view name, size_t hash) const;
    bool Has(std::string_view name) const { return Find(name) != npos; }
    const IniLine* Begin(const IniSection& s) const { return lines.data() + s.first; }
    const IniLine* End(const IniSection& s) const { return lines.data() + s.first + s.count; }
    size_t IndexOf(const IniLine* line) const { return static_cast<size_t>(line - lines.data()); }
    static constexpr size_t npos = static_cast<size_t>(-1);

    FlatIndex byName;   // the first entry of each name
};

// For every entry of from, the first entry of its name in doc (npos where doc lacks it). The
// lookups are made in one pass that asks for the table slots a few entries ahead, so that they
// overlap rather than each waiting for memory in turn.
std::vector<size_t> HeadsIn(const IniDoc& doc, const IniDoc& from);

// Parses text into doc (doc keeps its own copy of the text).
void ParseIniDoc(std::string text, IniDoc& doc);
// Reads a file's bytes into one block sized to the file; false when it cannot be read.
bool ReadIniBytes(const std::string& path, std::string& bytes);
// Reads and parses a file; false when it cannot be read.
bool ReadIniDoc(const std::string& path, IniDoc& doc);

}  // namespace pk
