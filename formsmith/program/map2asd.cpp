// MAP2ASD: splits a map's fields into header fields and a detail line and writes the ASD
// definition by walking the keyword table.
#include "formsmith/program/map2asd.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "formsmith/asd.h"
#include "formsmith/errlog.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

namespace {

// A stack of field references with a fixed capacity.
struct FieldStack {
    std::vector<const MapField*> slots;
    size_t capacity = 0;
    bool Push(const MapField* f) {
        // A full stack refuses the field, and Split does not look at the result. Nothing is lost,
        // because MAP2ASD_Text sets the capacity to the map's field count and Split pushes a field
        // at most once.
        if (slots.size() >= capacity) return false;
        slots.push_back(f);
        return true;
    }
    const MapField* Pop() {
        if (slots.empty()) return nullptr;
        const MapField* f = slots.back();
        slots.pop_back();
        return f;
    }
    const MapField* Top() const { return slots.empty() ? nullptr : slots.back(); }
    int Count() const { return static_cast<int>(slots.size()); }
};

// Split fills the two stacks and sets the row count, MAP2ASD_Text then notes the column count, and
// Tree empties the stacks while appending to out. The order matters, since Written and Repeats
// decide by what is still stacked.
struct Converter {
    FILE* trace;
    const MapHeader* header;
    FieldStack headerStack, detailStack;
    FieldStack* current = nullptr;
    long rows = -1;
    int columns = 0;
    int* errors;
    int* warnings;
    const SyntaxNode* table;
    std::string out;

    // Walks up from the last field before the error lines, so the topmost field is pushed last and
    // popped first. With 39 fields, one error line and ten lines of three fields below two header
    // fields, i starts at 37, pushes 37 to 35, skips 27 and goes on at 7 with the header fields,
    // ending at first = 6.
    void Split(const std::vector<MapField>& f, int first, int errorLines) {
        int i = static_cast<int>(f.size()) - errorLines - 1;
        bool detailMet = false;
        while (i >= first && i >= 0) {
            const MapField& field = f[i];
            if (field.occurrence == 0) {
                headerStack.Push(&field);
                --i;
                continue;
            }
            if (detailMet) {
                ++*warnings;
                UTIL_ErrorLog("a", 0, "MAP2ASD", "WARNING -- Detail Lines mixed with Header Lines. Field = %s\n",
                              field.name);
                if (trace) std::fprintf(trace, "WARNING -- Detail lines mixed with header lines. Field = %s\n", field.name);
            }
            // On a differing count rows keeps its earlier value, so the inner loop matches nothing
            // and this field is passed without being stacked.
            if (rows != -1 && rows != static_cast<long>(field.occurrence) + 1) {
                ++*errors;
                UTIL_ErrorLog("a", 1, "MAP2ASD", "ERROR -- Max detail line occurrences not equal. Field = %s",
                              field.name);
                if (trace) std::fprintf(trace, "ERROR -- Max detail line occurrences not equal. Field = %s\n", field.name);
            } else {
                rows = static_cast<long>(field.occurrence) + 1;
            }
            int k = 0;
            while (i >= 0 && f[i].occurrence == rows - 1) {
                detailStack.Push(&f[i]);
                --i;
                ++k;
            }
            // The block's other lines are passed over; a field of another repeat count (or a
            // negative one, from a damaged map) is passed alone, so the walk always moves up.
            long skip = (rows - 1) * k;
            // An occurrence of -1 makes rows 0 and the product -1, which would put i back on the
            // field just read and loop without end; 0 leaves i where the inner loop stopped.
            if (k == 0 || skip < 0) skip = k == 0 ? 1 : 0;
            i = static_cast<int>(std::max<long>(i - skip, -1));
            detailMet = true;
        }
        if (rows == -1) rows = 0;
    }

    void Line(const SyntaxNode& e, const std::string& value) {
        char at[32];
        // The width right-aligns the "@", so level 1 has two blanks before it and level 2 has
        // five. The buffer is wide enough up to level 10.
        std::snprintf(at, sizeof at, "%*s", 3 * e.level, "@");
        out += at;
        out += e.keyword;
        out += "=";
        if (e.kind == kAsdLiteral) out += "\"" + value + "\"";
        else if (e.kind != kAsdNone) out += value;
        out += "\n";
    }

    // Works on a copy, so the field keeps its raw name for action 7. The last byte is set to zero
    // because a name filling all 36 bytes would have no end.
    std::string Label(const MapField* f) {
        if (!f) return "";
        char text[36];
        std::memcpy(text, f->name, sizeof text);
        text[35] = '\0';
        MAP2ASD_LabelText(text);
        return text;
    }

    // An empty result still gives a line with the keyword and "=". An action without a case counts
    // as an error and gives an empty value too; action 32 has none, but Written holds it back
    // before Tree asks for a value.
    std::string Value(const SyntaxNode& e) {
        const MapField* top = current ? current->Top() : nullptr;
        std::string name = header->name;
        switch (e.action) {
            case 1: return name;
            case 22: return name + " Table";
            case 3: return "Text for " + name;
            case 21: return "NONE";
            case 4: return NumToText(rows);
            // Numbers the columns from 1 while the detail stack shrinks: with three columns, the
            // counts 3, 2 and 1 give 1, 2 and 3.
            case 5: return NumToText(columns - (current ? current->Count() : 0) + 1);
            case 7: return top ? top->name : "";
            case 8: return top ? NumToText(top->length) : "";
            case 9: case 10: return "N";
            case 11: return "NONE";
            case 12: return "L";
            case 13: return "NONE";
            case 15: case 24: case 28: return Label(top);
            case 34: case 38: return top ? NumToText(top->position % 80) : "";
            // The row count is taken off the row: position 890 with 10 rows gives 11 + 2 - 10 = 3.
            case 35: case 39: return top ? NumToText(static_cast<long>(top->position) / 80 + 2 - rows) : "";
            case 6: case 14: case 17: case 18: case 19: case 20: case 23: case 25: case 26: case 27:
            case 29: case 30: case 31: case 33: case 36: case 37: return "";
            default:
                ++*errors;
                if (trace) std::fprintf(trace, "ERROR - No ID Function. Key Word = %s, ID = %d", e.keyword, e.action);
                UTIL_ErrorLog("a", 1, "MAP2ASD", "ERROR - No ID Function. Key Word = %s, ID = %d", e.keyword, e.action);
                return "";
        }
    }

    // An entry held back here takes its whole subtree with it, since Tree goes down to the
    // children only after writing the parent.
    bool Written(const SyntaxNode& e) {
        switch (e.action) {
            case 5: case 19: return detailStack.Count() > 0;
            case 6: case 25: return headerStack.Count() > 0;
            case 17: case 26: case 27: case 32: case 36: case 37: return false;
            default: return true;
        }
    }

    // Tree asks this after popping the field just written, so a count above 0 means that another
    // field is waiting. A repeatable entry without a rule here counts as a warning and does not
    // repeat.
    bool Repeats(const SyntaxNode& e) {
        if (!e.repeatable) return false;
        switch (e.action) {
            case 5: case 32: return detailStack.Count() > 0;
            case 25: case 17: case 26: case 27: return headerStack.Count() > 0;
            case 36: case 37: case 1: case 20: return false;
            default:
                ++*warnings;
                if (trace)
                    std::fprintf(trace, " WARNING - No IDRepeat Function for KeyWord %s though Repeat specified in Syntas Tree ",
                                 e.keyword);
                UTIL_ErrorLog("a", 0, "MAP2ASD",
                              "WARNING - No IDRepeat Function for KeyWord %s though Repeat specified in Syntax Tree",
                              e.keyword);
                return false;
        }
    }

    int FirstChild(int e) const {
        if (table[e].action == kAsdActionEnd || e + 1 >= kKeywordCount) return -1;
        return table[e + 1].level == table[e].level + 1 ? e + 1 : -1;
    }

    // Deeper entries in between belong to the subtree of e and are passed over; a shallower one
    // means that the parent's list has ended.
    int NextSibling(int e) const {
        if (table[e].action == kAsdActionEnd) return -1;
        for (int i = e + 1; i < kKeywordCount; ++i) {
            if (table[i].level < table[e].level) return -1;
            if (table[i].level == table[e].level) return i;
        }
        return -1;
    }

    void Tree(int e) {
        while (e >= 0) {
            const SyntaxNode& entry = table[e];
            bool written;
            do {
                written = Written(entry);
                if (written) {
                    if (entry.action == 6) current = &headerStack;
                    if (entry.action == 19) current = &detailStack;
                    Line(entry, Value(entry));
                    int child = FirstChild(e);
                    if (child >= 0) Tree(child);
                    // Popped only after the children are written, because they read the same top
                    // field as this entry. With three detail fields the entry comes three times,
                    // then Repeats finds the stack empty.
                    if (entry.action == 5 || entry.action == 32) detailStack.Pop();
                    if (entry.action == 25 || entry.action == 26 || entry.action == 27 || entry.action == 17)
                        headerStack.Pop();
                }
                // An entry that writes nothing cannot empty its stack, so it does not come again.
            } while (written && Repeats(entry));
            // Called for its side effect alone: a repeatable entry without a rule is counted as a
            // warning even when it was held back.
            if (!written) Repeats(entry);
            e = NextSibling(e);
        }
    }
};

}  // namespace

// Digits are taken from the lowest up and put in front, so 255 in radix 16 gives "ff". The radix
// must be from 2 to 36, the length of the digit string.
std::string NumToText(long value, int radix) {
    if (value == 0) return "0";
    bool negative = value < 0;
    // Negating in unsigned arithmetic also covers the smallest long, whose positive counterpart
    // does not fit a long.
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    std::string digits;
    while (v) {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[v % radix]);
        v /= radix;
    }
    return negative ? "-" + digits : digits;
}

// Takes an optional "-" and decimal digits. Empty text and a lone "-" succeed with 0; any other
// character gives false and leaves 0 in the value.
bool TextToNum(const char* text, long* value) {
    *value = 0;
    size_t i = text[0] == '-' ? 1 : 0;
    long v = 0;
    for (; text[i]; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            *value = 0;
            return false;
        }
        v = v * 10 + (text[i] - '0');
    }
    *value = text[0] == '-' ? -v : v;
    return true;
}

void ReplaceChar(char* text, char from, char to) {
    for (; *text; ++text)
        if (*text == from) *text = to;
}

// The first character keeps its case; each "_" becomes a blank, and every other letter, of any
// script, goes to lower case (the one after a "_" too, whatever it is). A grapheme whose small form
// would take more bytes stays as it is.
void MAP2ASD_LabelText(char* name) {
    if (!name[0]) return;
    std::vector<std::string> graphemes = os::Utf8Graphemes(name);
    std::string out = graphemes[0];
    auto lower = [](const std::string& g) {
        std::string small = os::Utf8Lower(g);
        return small.size() > g.size() ? g : small;
    };
    for (size_t i = 1; i < graphemes.size(); ++i) {
        if (graphemes[i] == "_") {
            out += ' ';
            // The character after a "_" is taken in this same step, so a second "_" survives:
            // "A__B" gives "A _b". A "_" at the end leaves a trailing blank.
            if (++i == graphemes.size()) break;
        }
        out += lower(graphemes[i]);
    }
    std::memcpy(name, out.c_str(), out.size() + 1);   // never longer than the name
}

std::string MAP2ASD_Text(FILE* trace, FieldMap map, int firstField, int errorLines, int* errors, int* warnings) {
    // The map came by value, so the caller's order stays. Split needs screen order to find whole
    // lines and to have the error lines last. The sort makes the copy's first and next links
    // stale, but nothing below follows them.
    std::stable_sort(map.fields.begin(), map.fields.end(),
                     [](const MapField& a, const MapField& b) { return a.position < b.position; });
    int first = firstField < 0 ? 6 : firstField;
    int lines = errorLines;
    if (lines < 0) {
        lines = 0;
        for (const MapField& f : map.fields) lines += std::strcmp(f.name, "ERROR_LINE") == 0;
    }
    std::vector<SyntaxNode> table(ASD_KeywordTable(), ASD_KeywordTable() + kKeywordCount);
    Converter c{trace, &map.header, {}, {}, nullptr, -1, 0, errors, warnings, table.data(), {}};
    c.headerStack.capacity = c.detailStack.capacity = map.fields.size();
    c.Split(map.fields, first, lines);
    c.columns = c.detailStack.Count();
    UTIL_ErrorLog("a", 0, "MAP2ASD", "Row Count = %ld, Column Count = %d\n", c.rows, c.columns);
    c.Tree(0);
    return c.out;
}

// Only errors are returned; warnings start from the caller's count and show up just in the
// messages. The ASD file is written even when the conversion counted errors, so its presence does
// not mean success.
int MAP2ASD_Convert(FILE* trace, const char* path, const char* directory, int firstField, int errorLines,
                    int warnings) {
    int errors = 0;
    std::string name = path ? path : "";
    std::string bytes;
    bool opened = !os::IsDirectory(name) && os::ReadWholeFile(name, bytes);
    if (!opened) {
        name += ".MAP";
        opened = !os::IsDirectory(name) && os::ReadWholeFile(name, bytes);
    }
    if (!opened) {
        if (trace) std::fprintf(trace, "ERROR - could not open file %s\n", name.c_str());
        UTIL_ErrorLog("a", 1, "MAP2ASD", "ERROR - could not open file %s", name.c_str());
        return 1;
    }
    FieldMap map;
    std::string reason;
    if (!DTL2MAP_Deserialize(bytes, &map, &reason)) {
        if (reason == "wrong version") {
            if (trace) std::fprintf(trace, "ERROR - Wrong version of map file.\n");
            UTIL_ErrorLog("a", 1, "MAP2ASD", "ERROR - Wrong version of map file.");
        } else {
            if (trace) std::fprintf(trace, "ERROR - Unable to read file %s.\n", name.c_str());
            UTIL_ErrorLog("a", 1, "MAP2ASD", "ERROR - Unable to read file %s", name.c_str());
        }
        return 1;
    }
    std::string screen = map.header.name;
    std::string out;
    // The name comes out of the map file and becomes part of the output path, so it is checked
    // before that path is built.
    if (!DTL2MAP_SafeName(screen)) {
        ++errors;
        if (trace) std::fprintf(trace, "ERROR - invalid screen name %s\n", screen.c_str());
        UTIL_ErrorLog("a", 1, "MAP2ASD", "ERROR - invalid screen name %s", screen.c_str());
    } else {
        out = directory && *directory ? std::string(directory) + "/" + screen + ".ASD" : screen + ".ASD";
        std::string text = MAP2ASD_Text(trace, map, firstField, errorLines, &errors, &warnings);
        if (!os::WriteWholeFile(out, text)) {
            ++errors;
            if (trace) std::fprintf(trace, "ERROR - could not open output file %s\n", out.c_str());
            UTIL_ErrorLog("a", 1, "MAP2ASD", "ERROR - could not open output file %s", out.c_str());
        }
    }
    std::string e = errors ? " " + std::to_string(errors) + " Errors. " : "";
    std::string w = warnings ? " " + std::to_string(warnings) + " Warnings. " : "";
    // A run without errors or warnings reports to standard output; other runs report to the trace,
    // if there is one.
    if (errors == 0 && warnings == 0) std::printf("\nMAP2ASD complete. %s %s\n", e.c_str(), w.c_str());
    else if (trace) std::fprintf(trace, "\n%s MAP2ASD complete. %s %s\n", out.c_str(), e.c_str(), w.c_str());
    UTIL_ErrorLog("a", 0, "MAP2ASD", "MAP2ASD complete. %s %s", e.c_str(), w.c_str());
    return errors;
}
