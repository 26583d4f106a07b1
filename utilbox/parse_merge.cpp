// Merging two parse files: every base section in base order with the base variables that the
// override does not set, then the override's variables of that section; sections only the
// override has come last. Comment banners show where each block came from.
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/os/os.h"
#include "utilbox/internal.h"
#include "utilbox/parse.h"

namespace {

const char* kStars = ";******************************************************\n";

// A loaded line: its text (line end included), whether it has been placed in the output, and
// its first token and whether that is a section header (read once, when the line is loaded).
struct MergeLine {
    std::string text;
    int written;
    std::string token;
    bool header;
};

void S_DestroyLine(void* item) {
    delete static_cast<MergeLine*>(item);
}

struct ListOwner {
    HlLst* list = nullptr;
    ~ListOwner() { HlLstDestroy(list); }
};

// The first token of a line and its kind.
int S_FirstToken(const std::string& line, std::string* token) {
    char buffer[256];
    const char* cursor = line.c_str();
    int kind = ParseGetToken(&cursor, buffer, sizeof buffer);
    if (token) *token = buffer;
    return kind;
}

// Keeps word and section lines, with LF line ends.
int S_KeepLine(char* line, HlLst* list) {
    std::string text = line;
    int kind = S_FirstToken(text, nullptr);
    if (kind != PARSE_TOKEN_WORD && kind != PARSE_TOKEN_SECTION) return 0;
    if (text.size() >= 2 && text[text.size() - 2] == '\r' && text.back() == '\n') text.erase(text.size() - 2, 1);
    std::string token;
    bool header = S_FirstToken(text, &token) == PARSE_TOKEN_SECTION;
    MergeLine* item = new MergeLine {text, 0, token, header};
    if (!HlLstAdd(list, item)) delete item;
    return 0;
}

std::vector<MergeLine*> S_Lines(HlLst* list) {
    std::vector<MergeLine*> lines;
    for (HlLstElt* node = HlLstGetFirstElt(list); node; node = HlLstGetNextElt(list))
        lines.push_back(static_cast<MergeLine*>(HlLstGetElementData(node)));
    return lines;
}

bool S_IsHeader(const MergeLine* line) { return line->header; }

// Where each section's variables start: the first header of each name, by name. Built once, so
// a merge stays linear in the number of sections.
std::unordered_map<std::string, size_t> S_FirstHeaders(const std::vector<MergeLine*>& lines) {
    std::unordered_map<std::string, size_t> first;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i]->header) first.emplace(lines[i]->token, i);
    return first;
}

size_t S_FindSection(const std::unordered_map<std::string, size_t>& first, const std::string& name, size_t none) {
    auto it = first.find(name);
    return it == first.end() ? none : it->second;
}

void S_Put(std::string& out, MergeLine* line) {
    out += line->text;
    if (out.empty() || out.back() != '\n') out += '\n';
    line->written = 1;
}

void S_Banner(std::string& out, const char* middle, bool blankAfter) {
    out += kStars;
    out += middle;
    out += kStars;
    if (blankAfter) out += "\n";
}

}  // namespace

int ParseMergeINIFiles(const char* baseFile, const char* overrideFile, const char* outputFile, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "merge", "ParseMergeINIFiles", "UTILBOX", "generating an override INI file");
    ListOwner base, over;
    return ElogCatch(&rec, [&]() -> int {
        auto fail = [&](const char* description) {
            return ElogRaiseMsg(&rec, ELOG_FAILURE, PARSE_GENERAL_FAILURE, {description});
        };
        base.list = HlLstCreate();
        if (!base.list) return fail("cannot allocate base list");
        HlLstSetDestroyFunc(base.list, S_DestroyLine);
        over.list = HlLstCreate();
        if (!over.list) return fail("cannot allocate override list");
        HlLstSetDestroyFunc(over.list, S_DestroyLine);
        if (ParseBrowseINI(baseFile, base.list, S_KeepLine, caller) != 0) return fail("cannot load base INI");
        if (overrideFile && ParseBrowseINI(overrideFile, over.list, S_KeepLine, caller) != 0)
            return fail("cannot load override INI");

        std::vector<MergeLine*> baseLines = S_Lines(base.list), overLines = S_Lines(over.list);
        std::string out;
        S_Banner(out, ";***MERGE: THIS INI FILE IS A GENERATED, MERGED INI ***\n", true);
        S_Banner(out, ";***MERGE: BASE (OVERRIDEN) INI SECTIONS BEGIN HERE ***\n", true);
        if (!baseLines.empty() && !S_IsHeader(baseLines[0])) return fail("section expected");

        const auto baseFirst = S_FirstHeaders(baseLines), overFirst = S_FirstHeaders(overLines);
        for (size_t h = 0; h < baseLines.size(); ++h) {
            if (!S_IsHeader(baseLines[h])) continue;
            const std::string& name = baseLines[h]->token;
            out += "\n\n";
            S_Put(out, baseLines[h]);
            S_Banner(out, ";***MERGE: BASE INI VARIABLES FOLLOW:               ***\n", false);
            size_t first = S_FindSection(baseFirst, name, baseLines.size());
            size_t overStart = overrideFile ? S_FindSection(overFirst, name, overLines.size()) : overLines.size();
            // Names set by the override's section of this name.
            std::unordered_set<std::string> overNames;
            for (size_t i = overStart + 1; i < overLines.size() && !S_IsHeader(overLines[i]); ++i)
                overNames.insert(overLines[i]->token);
            for (size_t i = first + 1; i < baseLines.size() && !S_IsHeader(baseLines[i]); ++i) {
                if (overNames.count(baseLines[i]->token)) baseLines[i]->written = 1;
                else S_Put(out, baseLines[i]);
            }
            if (!overrideFile) continue;
            S_Banner(out, ";***MERGE: OVERRIDE INI VARIABLES FOLLOW:           ***\n", false);
            if (overStart < overLines.size()) {
                overLines[overStart]->written = 1;
                for (size_t i = overStart + 1; i < overLines.size() && !S_IsHeader(overLines[i]); ++i)
                    S_Put(out, overLines[i]);
            }
        }
        if (overrideFile) {
            out += "\n";
            S_Banner(out, ";***MERGE: SECTIONS ONLY IN OVERRIDE INI FOLLOW:    ***\n", true);
            for (MergeLine* line : overLines)
                if (!line->written) S_Put(out, line);
        }
        // The output is written whole or not at all, so a failure never leaves half a file.
        if (!outputFile || !*outputFile || !os::WriteWholeFile(outputFile, out))
            return fail("cannot open output merged INI file");
        return 0;
    });
}
