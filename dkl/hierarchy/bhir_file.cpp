// The Business Function file: reading it into a section store, building the tree from the
// store, resolving the windows against the GoTo database, and writing a tree back whole (a
// temporary file in the same folder, renamed over the old one only when every write succeeded).
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "dkl/hierarchy/bhir.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/goto_db.h"
#include "dkl/datawin/oicom.h"
#include "dkl/hierarchy/hier_bits.h"
#include "platform/os/os.h"
#include "wkres/wkres_access.h"
#include "utilbox/elog.h"
#include "utilbox/parse.h"

namespace {

using hier_bits::AppendItem;

int g_failWriteAfter = -1;   // test hook: fail the next write after this many lines

// A section: its name and its items, packed as "key\0value\0" one after another (a file holding a
// zero byte is refused), so a large file costs few allocations.
struct Section {
    std::string name;
    std::string items;
    bool used = false;
};
enum SectionKind { KIND_HEADER, KIND_AREA, KIND_FUNCTION, KIND_WINDOW, KIND_OTHER, KIND_COUNT };
// The children of each area (among the functions) and of each function (among the windows), by
// the parent's place in its kind's list: the places of the children, in order of appearance, lie
// in `children` from `first[parent]` to `first[parent + 1]`. Made once after reading, so building
// the tree visits every section once.
struct SectionChildren {
    std::vector<size_t> first, children;
};
struct SectionStore {
    std::string path;
    std::vector<Section> kinds[KIND_COUNT];
    std::unordered_map<std::string, size_t> positions;  // a section's place in its kind's list
    SectionChildren childrenOf[KIND_COUNT];             // of the functions and of the windows
};

// The tree counts its areas, an area's functions and a function's windows in 16 bits.
constexpr size_t kMostPerLevel = 32767;

SectionKind S_KindOf(const std::string& name) {
    if (name.rfind("BusinessHierarchy", 0) == 0) return KIND_HEADER;
    if (name.rfind("BA", 0) == 0) return KIND_AREA;
    if (name.rfind("BF", 0) == 0) return KIND_FUNCTION;
    if (name.rfind("SCR", 0) == 0) return KIND_WINDOW;
    return KIND_OTHER;
}

// The part of a section name after its first "."; none when the name has no ".".
bool S_ParentOf(const std::string& name, std::string* parent) {
    size_t dot = name.find('.');
    if (dot == std::string::npos) return false;
    parent->assign(name, dot + 1);
    return true;
}

// The children index of the store's functions (under the areas) and windows (under the functions).
void S_IndexChildren(SectionStore& store) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::string parent;
    for (SectionKind kind : {KIND_FUNCTION, KIND_WINDOW}) {
        SectionKind parentKind = kind == KIND_FUNCTION ? KIND_AREA : KIND_FUNCTION;
        const std::vector<Section>& list = store.kinds[kind];
        std::vector<size_t> parentOf(list.size(), kNone);
        SectionChildren& index = store.childrenOf[kind];
        index.first.assign(store.kinds[parentKind].size() + 1, 0);
        for (size_t i = 0; i < list.size(); ++i) {
            if (!S_ParentOf(list[i].name, &parent) || S_KindOf(parent) != parentKind) continue;
            auto found = store.positions.find(parent);
            if (found == store.positions.end()) continue;
            parentOf[i] = found->second;
            ++index.first[found->second + 1];
        }
        for (size_t p = 1; p < index.first.size(); ++p) index.first[p] += index.first[p - 1];
        index.children.assign(index.first.back(), 0);
        std::vector<size_t> next(index.first.begin(), index.first.end() - 1);
        for (size_t i = 0; i < list.size(); ++i)
            if (parentOf[i] != kNone) index.children[next[parentOf[i]]++] = i;
    }
}

// The text without its leading and trailing blanks; one of blanks alone stays as it is.
std::string S_Stripped(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return text;
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A label or description keeps its leading blanks: the writer puts one blank after "=", so only
// that one goes; trailing blanks go unless the value is nothing but blanks (kept as written, so a
// blank description reads back as it was saved and never grows).
bool S_KeepsLeadingBlanks(const std::string& key) {
    return STR_CompareNoCase(key.c_str(), "Label") == 0 || STR_CompareNoCase(key.c_str(), "Info") == 0;
}
std::string S_TextValue(const char* rest) {
    std::string value = rest;
    if (!value.empty() && value.front() == ' ') value.erase(0, 1);
    size_t end = value.find_last_not_of(' ');
    if (end != std::string::npos) value.erase(end + 1);
    return value;
}

// One line of the file, whole however long it is (line end included): a value the writer wrote
// comes back as it was, and no part of it is ever taken for a line of its own.
void S_ReadLine(SectionStore& store, Section*& current, std::string& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const char* cursor = line.c_str();
    char token[256];
    int kind = ParseGetToken(&cursor, token, sizeof token);
    if (kind == PARSE_TOKEN_SECTION) {
        std::string name = token;
        std::vector<Section>& list = store.kinds[S_KindOf(name)];
        auto [at, added] = store.positions.try_emplace(name, list.size());
        if (added) list.push_back(Section{name, {}, false});
        current = &list[at->second];
        return;
    }
    if (kind == PARSE_TOKEN_END) return;
    std::string key = token;
    if (ParseGetToken(&cursor, token, sizeof token) != PARSE_TOKEN_EQUALS) return;
    if (!current) return;   // a name-value line before any section belongs nowhere
    key = S_Stripped(key);
    current->items += key;
    current->items += '\0';
    current->items += S_KeepsLeadingBlanks(key) ? S_TextValue(cursor) : S_Stripped(cursor);
    current->items += '\0';
}

// Room for the sections the text holds, counted by kind from their headers' first letters: the
// lists and tables are not grown again and again as a large file is read.
void S_ReserveSections(SectionStore& store, const std::string& text) {
    size_t counts[KIND_COUNT] = {};
    for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1))
        ++counts[S_KindOf(text.substr(at + 1, 3))];
    size_t all = 0;
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        store.kinds[kind].reserve(counts[kind]);
        all += counts[kind];
    }
    store.positions.reserve(all);
}

// A file the writer cannot have left: empty, holding a zero byte, or cut inside a section header.
bool S_Damaged(const std::string& text) {
    if (text.empty() || text.find('\0') != std::string::npos) return true;
    size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) return false;
    size_t start = text.rfind('\n', end);
    std::string last = text.substr(start == std::string::npos ? 0 : start + 1, end + 1);
    size_t lead = last.find_first_not_of(" \t");
    return lead != std::string::npos && last[lead] == '[' && last.find(']') == std::string::npos;
}

void S_Refuse(const char* statusFormat, const char* logFormat, const std::string& path) {
    char text[600];
    snprintf(text, sizeof text, statusFormat, path.c_str());
    STBAR_SetMessage1(text);
    ErrorLog(1, "BHIR", logFormat, path.c_str(), "HL_PATH");
}

// Whether any level of the tree would hold more entries than it can count: the areas, the
// functions of one area or the windows of one function.
bool S_TooLarge(const SectionStore& store) {
    if (store.kinds[KIND_AREA].size() > kMostPerLevel) return true;
    for (SectionKind kind : {KIND_FUNCTION, KIND_WINDOW}) {
        const std::vector<size_t>& first = store.childrenOf[kind].first;
        for (size_t p = 0; p + 1 < first.size(); ++p)
            if (first[p + 1] - first[p] > kMostPerLevel) return true;
    }
    return false;
}

// Step one: the file into the store; false (with the status-bar text and log line) when it
// cannot be found, opened or is damaged.
bool S_ReadStore(const char* path, SectionStore& store) {
    store.path = path;
    FILE* file = fopen(path, "r");
    if (!file) {
        std::string found = os::FindFile(path, os::SearchPath("HL_PATH"));
        if (found.empty()) {
            S_Refuse("Business Function file %s not found", "Could not find Business Function file %s in path %s", path);
            return false;
        }
        file = fopen(found.c_str(), "r");
        if (!file) {
            S_Refuse("Cannot open Business Function file %s", "Could not open Business Function file %s", found);
            return false;
        }
        store.path = found;
    }
    std::string text;
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && info.st_size > 0) text.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    fclose(file);
    if (S_Damaged(text)) {
        S_Refuse("Business Function file %s is damaged", "Business Function file %s is damaged", store.path);
        return false;
    }
    S_ReserveSections(store, text);
    Section* current = nullptr;
    std::string line;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        size_t len = end == std::string::npos ? text.size() - pos : end - pos + 1;
        line.assign(text, pos, len);
        S_ReadLine(store, current, line);
        pos += len;
    }
    S_IndexChildren(store);
    if (S_TooLarge(store)) {
        // Told at once: the navigator starts without the hierarchy, and the file is left alone.
        const char* why = "Business Function file %s is too large: more than 32767 entries at one level";
        S_Refuse(why, why, store.path);
        char text[600];
        snprintf(text, sizeof text, why, store.path.c_str());
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text);
        ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        return false;
    }
    return true;
}

// The value of the section's first item of the key (letter case aside); null when none.
const char* S_Value(const Section& section, const char* key) {
    const char* item = section.items.data();
    const char* end = item + section.items.size();
    while (item < end) {
        const char* value = item + std::strlen(item) + 1;
        if (STR_CompareNoCase(item, key) == 0) return value;
        item = value + std::strlen(value) + 1;
    }
    return nullptr;
}
void S_SetFrom(char** slot, const Section& section, const char* key) { OICOM_SetToNewStr(slot, S_Value(section, key)); }

// The unused children of the parent (its place in its kind's list) among the sections of a kind,
// with their places, in order of appearance.
std::vector<size_t> S_Children(SectionStore& store, SectionKind kind, size_t parent) {
    std::vector<size_t> out;
    const SectionChildren& index = store.childrenOf[kind];
    if (parent + 1 >= index.first.size()) return out;
    for (size_t at = index.first[parent]; at < index.first[parent + 1]; ++at) {
        Section& section = store.kinds[kind][index.children[at]];
        if (section.used) continue;
        section.used = true;
        out.push_back(index.children[at]);
    }
    return out;
}

// Step two: the tree from the store.
void S_Build(SectionStore& store, HierIR* tree) {
    const char* signature = nullptr;
    for (const Section& section : store.kinds[KIND_HEADER])
        if (section.name == "BusinessHierarchy" && (signature = S_Value(section, "Signature"))) break;
    BHIR_SetHierSignature(tree, signature ? signature : BHIR_DEFAULT_SIGNATURE);
    for (size_t a = 0; a < store.kinds[KIND_AREA].size(); ++a) {
        const Section& areaSection = store.kinds[KIND_AREA][a];
        BARec* area = BHIR_NewBARec();
        AppendItem(tree->areas, area);
        BHIR_SetBASectionName(area, areaSection.name.c_str());
        S_SetFrom(&area->label, areaSection, "Label");
        for (size_t f : S_Children(store, KIND_FUNCTION, a)) {
            const Section* bfSection = &store.kinds[KIND_FUNCTION][f];
            BFRec* function = BHIR_NewBFRec();
            AppendItem(area->functions, function);
            function->parent = area;
            BHIR_SetBFSectionName(function, bfSection->name.c_str());
            S_SetFrom(&function->label, *bfSection, "Label");
            S_SetFrom(&function->info, *bfSection, "Info");
            S_SetFrom(&function->icon, *bfSection, "Icon");
            for (size_t w : S_Children(store, KIND_WINDOW, f)) {
                const Section* winSection = &store.kinds[KIND_WINDOW][w];
                BFWindowRec* window = BHIR_NewWinRec();
                AppendItem(function->windows, window);
                BHIR_SetWinSectionName(window, winSection->name.c_str());
                S_SetFrom(&window->appl, *winSection, "Appl");
                S_SetFrom(&window->code, *winSection, "Code");
                S_SetFrom(&window->label, *winSection, "Label");
                window->kind = 0;
            }
            function->winCount = BHIR_GetWinCount(function);
        }
        area->bfCount = BHIR_GetBFCount(area);
    }
    tree->baCount = BHIR_GetBACount(tree);
}

// Step three: every window against the GoTo database.
void S_Resolve(HierIR* tree) {
    const char* configured = CWIN_GetGotoFileName(WMGR_GetMainWin());
    std::string name = configured && *configured ? configured : "hl-goto.bin";
    std::string found = GOTO_FindGotoFile(name.c_str());
    if (found.empty()) {
        ErrorLog(1, "BHIR", "Could not find file %s in path %s", name.c_str(), "HL_PATH");
        return;
    }
    FILE* file = fopen(found.c_str(), "rb");
    if (!file) {
        ErrorLog(1, "BHIR", "Could not open file %s", found.c_str());
        return;
    }
    // Each code and application is looked up once: a hierarchy names the same windows again and again.
    struct Found {
        bool found;
        GotoItem item;
    };
    std::unordered_map<std::string, Found> looked;
    for (int a = 0; a < ARR_Count(tree->areas); ++a) {
        BARec* area = BHIR_GetBA(tree, static_cast<int16_t>(a));
        for (int f = 0; f < ARR_Count(area->functions); ++f) {
            BFRec* function = BHIR_GetBF(area, static_cast<int16_t>(f));
            for (int w = 0; w < ARR_Count(function->windows); ++w) {
                BFWindowRec* window = BHIR_GetWin(function, static_cast<int16_t>(w));
                const Found* known = nullptr;
                if (window->code) {
                    std::string key = std::string(window->code) + '\n' + (window->appl ? window->appl : "");
                    auto [at, added] = looked.try_emplace(key, Found{false, {}});
                    if (added) at->second.found = GOTO_GetTableByCode(file, window->code, window->appl, &at->second.item) == GOTO_FOUND;
                    known = &at->second;
                }
                if (known && known->found) {
                    BHIR_SetWinResName(window, known->item.datFile);
                    window->kind = known->item.type & 0xff;
                } else {
                    BHIR_SetWinResName(window, " ");
                    window->kind = ' ';
                }
            }
        }
    }
    fclose(file);
}

bool S_IsBlankPath(const char* path) {
    if (!path) return true;
    for (const char* p = path; *p; ++p)
        if (*p != ' ') return false;
    return true;
}

// Writes the tree's lines; false at the first failed write.
struct Writer {
    FILE* file;
    int lines = 0;
    bool ok = true;
    void Line(const char* format, const char* a, const char* b = nullptr) {
        if (!ok) return;
        if (g_failWriteAfter >= 0 && lines++ >= g_failWriteAfter) {
            ok = false;
            return;
        }
        if (fprintf(file, format, a, S_OneLine(b).c_str()) < 0) ok = false;
    }
    // A value is one line of the file: a line break inside it would end the item there and
    // let the rest be read as an item of its own, so it is written as a blank.
    static std::string S_OneLine(const char* text) {
        std::string out = text ? text : "";
        for (char& c : out)
            if (c == '\n' || c == '\r') c = ' ';
        return out;
    }
};

void S_WriteTree(Writer& out, const HierIR* tree) {
    out.Line("[%s]\n", "BusinessHierarchy");
    out.Line("%s = %s\n", "Signature", tree->signature ? tree->signature : BHIR_DEFAULT_SIGNATURE);
    int n = 0;
    for (int a = 0; a < ARR_Count(tree->areas); ++a) {
        const BARec* area = BHIR_GetBA(tree, static_cast<int16_t>(a));
        if (area->state == BHIR_STATE_LEFT_OUT) continue;
        std::string baName = "BA" + std::to_string(++n);
        out.Line("[%s]\n", baName.c_str());
        out.Line("%s = %s\n\n", "Label", area->label);
        int j = 0;
        for (int f = 0; f < ARR_Count(area->functions); ++f) {
            const BFRec* function = BHIR_GetBF(area, static_cast<int16_t>(f));
            if (function->state == BHIR_STATE_LEFT_OUT) continue;
            std::string bfName = "BF" + std::to_string(++j) + "." + baName;
            out.Line("[%s]\n", bfName.c_str());
            out.Line("%s = %s\n", "Label", function->label);
            out.Line("%s = %s\n", "Info", function->info);
            if (function->icon) out.Line("%s = %s\n\n", "Icon", function->icon);
            int k = 0;
            for (int w = 0; w < ARR_Count(function->windows); ++w) {
                const BFWindowRec* window = BHIR_GetWin(function, static_cast<int16_t>(w));
                if (window->state == BHIR_STATE_LEFT_OUT) continue;
                std::string scrName = "SCR" + std::to_string(k++) + "." + bfName;
                out.Line("[%s]\n", scrName.c_str());
                out.Line("%s = %s\n", "Appl", window->appl);
                out.Line("%s = %s\n", "Code", window->code);
                out.Line("%s = %s\n\n", "Label", window->label);
            }
        }
    }
}

}  // namespace

HierIR* BHIR_ReadHierFile(const char* path) {
    HierIR* tree = BHIR_NewHierIR();
    if (S_IsBlankPath(path)) {
        BHIR_SetHierPath(tree, "");
        BHIR_SetHierSignature(tree, BHIR_DEFAULT_SIGNATURE);
        return tree;
    }
    SectionStore store;
    if (!S_ReadStore(path, store)) {
        BHIR_FreeHierIR(tree);
        return nullptr;
    }
    BHIR_SetHierPath(tree, store.path.c_str());
    S_Build(store, tree);
    return tree;
}

HierIR* BHIR_FormHierIR(const char* path) {
    HierIR* tree = BHIR_ReadHierFile(path);
    if (tree) S_Resolve(tree);
    return tree;
}

int BHIR_WriteHierIR(HierIR* tree, const char* path) {
    if (!tree || !path || !*path) return 0;
    // Named and locked as the whole-file writer's temporaries, so a start after a crash clears one
    // left behind.
    std::string temp = os::TemporaryTemplate(path);
    int fd = mkstemp(temp.data());
    if (fd < 0) return 0;
    flock(fd, LOCK_EX);
    struct stat old;
    fchmod(fd, stat(path, &old) == 0 ? (old.st_mode & 07777) : 0644);
    FILE* file = fdopen(fd, "w");
    if (!file) {
        close(fd);
        unlink(temp.c_str());
        return 0;
    }
    Writer out{file};
    S_WriteTree(out, tree);
    g_failWriteAfter = -1;
    bool ok = out.ok && fflush(file) == 0 && fsync(fileno(file)) == 0;
    ok = (fclose(file) == 0) && ok;
    if (!ok || rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        return 0;
    }
    return 1;
}

void BHIR_FailWriteAfter(int lines) { g_failWriteAfter = lines; }
