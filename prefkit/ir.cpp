// The settings record: building, searching and editing the two parallel copies of sections and
// lines, and reading INI text into them (every line kept as written; nothing cut).
#include "prefkit/ir.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/kit/kiterr.h"
#include "platform/os/os.h"
#include "prefkit/initext.h"

namespace {

void S_Copy(char* target, size_t size, const char* source) {
    std::snprintf(target, size, "%s", source ? source : "");
}

char* S_Dup(std::string_view text) { return STR_Dup(std::string(text).c_str(), -1); }

IRSection* S_Section(DynArray* list, int i) { return static_cast<IRSection*>(list->items[i]); }
IRLine* S_Line(IRSection* s, int i) { return static_cast<IRLine*>(s->lines->items[i]); }

IR* S_NewRecord(const char* path) {
    IR* ir = static_cast<IR*>(PTR_New(sizeof(IR)));
    S_Copy(ir->fileName, sizeof ir->fileName, path);
    ir->working = ARR_New();
    ir->loaded = ARR_New();
    return ir;
}

// The named section of the list, appended when missing.
IRSection* S_FindOrAppend(DynArray* list, const char* name) {
    IRSection* s = IR_FindSection(list, name);
    if (!s) {
        s = IR_NewSection(name);
        IR_AppendSection(list, s);
    }
    return s;
}

// Reading: the sections of both copies by name, so that a file of many sections reads in
// linear time. A repeated header continues the section of its first appearance.
struct S_Reader {
    IR* ir;
    std::unordered_map<std::string, std::pair<IRSection*, IRSection*>> byName;
    IRSection* cur[2] = {nullptr, nullptr};

    void Enter(std::string_view name) {
        auto [it, added] = byName.try_emplace(std::string(name), nullptr, nullptr);
        if (added) {
            it->second.first = IR_NewSection(it->first.c_str());
            IR_AppendSection(ir->working, it->second.first);
            it->second.second = IR_NewSection(it->first.c_str());
            IR_AppendSection(ir->loaded, it->second.second);
        }
        cur[0] = it->second.first;
        cur[1] = it->second.second;
    }

    void Line(std::string_view raw) {
        pk::IniLine line = pk::ClassifyIniLine(raw);
        if (line.kind == pk::IniKind::Header) {
            Enter(line.name);
            return;
        }
        if (!cur[0]) Enter(pk::kUnnamedSection);
        for (int c = 0; c < 2; ++c) {
            auto* l = static_cast<IRLine*>(PTR_New(sizeof(IRLine)));
            if (line.kind == pk::IniKind::Text) {
                l->kind = IR_TEXT_LINE;
                l->text = S_Dup(raw);
            } else {
                l->kind = IR_VARIABLE_LINE;
                l->var.name = S_Dup(line.name);
                l->var.value = S_Dup(line.value);
                l->var.writeMode = IR_MODE_ORDINARY;
                l->var.fromFile = c == 0 ? 1 : 0;
                if (c == 0) l->text = S_Dup(raw);
            }
            IR_AppendLine(cur[c], l);
        }
    }
};

}  // namespace

int IR_IsBlank(const char* text) {
    if (!text) return 1;
    for (; *text; ++text)
        if (*text != ' ') return 0;
    return 1;
}

char* IR_TrimBlanks(char* text) {
    if (!text || IR_IsBlank(text)) return text;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
    size_t lead = std::strspn(text, " ");
    if (lead) std::memmove(text, text + lead, n - lead + 1);
    return text;
}

int IR_StripQuotes(char* text) {
    if (!text) return 0;
    IR_TrimBlanks(text);
    int removed = 0;
    size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '"') {
        text[--n] = '\0';
        removed = 1;
    }
    if (text[0] == '"') {
        std::memmove(text, text + 1, n);
        removed = 1;
    }
    return removed;
}

IR* IR_Open(const char* path) {
    if (path && !IR_IsBlank(path)) return IR_ReadINIFile(path);
    TryFrame frame("IR");
    try {
        return S_NewRecord("");
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        return nullptr;
    }
}

IR* IR_ReadINIText(const char* bytes, size_t size, const char* path) {
    IR* ir = nullptr;
    TryFrame frame("IR");
    try {
        ir = S_NewRecord(path);
        std::string text(bytes ? bytes : "", bytes ? size : 0);
        for (char& c : text)
            if (c == '\0') c = ' ';
        bool bom = false;
        S_Reader reader{ir, {}};
        for (std::string_view raw : pk::SplitIniLines(text, &bom)) reader.Line(raw);
        ir->bom = bom ? 1 : 0;
        return ir;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        IR_Free(ir);
        return nullptr;
    }
}

IR* IR_ReadINIFile(const char* path) {
    std::string bytes;
    if (!path || !os::ReadWholeFile(path, bytes)) return IR_Open(nullptr);
    IR* ir = IR_ReadINIText(bytes.data(), bytes.size(), path);
    if (ir) {
        ir->loadedText = static_cast<char*>(PTR_New(bytes.size() + 1));
        std::memcpy(ir->loadedText, bytes.data(), bytes.size());
    }
    return ir;
}

IR* IR_ProfileInit(_ProfileRec* profile) { return profile ? IR_Open(nullptr) : nullptr; }

void IR_FreeLine(IRLine* line) {
    if (!line) return;
    PTR_Dispose(line->text);
    PTR_Dispose(line->var.name);
    PTR_Dispose(line->var.value);
    PTR_Dispose(line);
}

void IR_FreeSectionList(DynArray* sections) {
    if (!sections) return;
    for (int i = 0; i < sections->count; ++i) {
        IRSection* s = S_Section(sections, i);
        for (int j = 0; j < s->lines->count; ++j) IR_FreeLine(S_Line(s, j));
        ARR_Dispose(s->lines);
        PTR_Dispose(s->name);
        PTR_Dispose(s);
    }
    ARR_Dispose(sections);
}

void IR_Free(IR* ir) {
    if (!ir) return;
    IR_FreeSectionList(ir->working);
    IR_FreeSectionList(ir->loaded);
    PTR_Dispose(ir->loadedText);
    PTR_Dispose(ir);
}

IRSection* IR_FindSection(DynArray* sections, const char* name) {
    if (!sections || !name) return nullptr;
    for (int i = 0; i < sections->count; ++i)
        if (std::strcmp(S_Section(sections, i)->name, name) == 0) return S_Section(sections, i);
    return nullptr;
}

IRVariable* IR_FindVariableWithValue(IRSection* section, const char* name, const char* value) {
    if (!section || !name) return nullptr;
    for (int i = 0; i < section->lines->count; ++i) {
        IRLine* l = S_Line(section, i);
        if (l->kind == IR_VARIABLE_LINE && std::strcmp(l->var.name, name) == 0 &&
            (!value || std::strcmp(l->var.value, value) == 0))
            return &l->var;
    }
    return nullptr;
}

IRVariable* IR_FindVariable(IRSection* section, const char* name) {
    return IR_FindVariableWithValue(section, name, nullptr);
}

DynArray* IR_SelectSections(DynArray* sections, char* selector) {
    if (!sections || sections->count == 0 || !selector) return nullptr;
    char* colon = std::strchr(selector, ':');
    const char* key = "";
    if (colon) {
        *colon = '\0';
        key = colon + 1;
    }
    DynArray* found = ARR_New();
    for (int i = 0; i < sections->count; ++i)
        if (IR_FindVariableWithValue(S_Section(sections, i), key, selector)) {
            int at = ARR_Append(found, sizeof(void*));
            found->items[at] = S_Section(sections, i);
        }
    return found;
}

IRSection* IR_NewSection(const char* name) {
    IRSection* s = static_cast<IRSection*>(PTR_New(sizeof(IRSection)));
    s->name = STR_Dup(name ? name : "", -1);
    s->lines = ARR_New();
    return s;
}

int IR_AppendSection(DynArray* sections, IRSection* section) {
    TryFrame frame("IR");
    try {
        int at = ARR_Append(sections, sizeof(void*));
        sections->items[at] = section;
        return 1;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        return 0;
    }
}

IRLine* IR_NewLine(int kind, char* textOrName, char* value, int writeMode) {
    IRLine* l = static_cast<IRLine*>(PTR_New(sizeof(IRLine)));
    l->kind = kind;
    IR_TrimBlanks(textOrName);
    IR_TrimBlanks(value);
    if (kind == IR_TEXT_LINE) {
        l->text = STR_Dup(textOrName ? textOrName : "", -1);
    } else {
        l->var.name = STR_Dup(textOrName ? textOrName : "", -1);
        l->var.value = STR_Dup(IR_IsBlank(value) ? "" : value, -1);
        l->var.writeMode = writeMode;
    }
    return l;
}

void IR_AppendLine(IRSection* section, IRLine* line) {
    int at = ARR_Append(section->lines, sizeof(void*));
    section->lines->items[at] = line;
}

void IR_InsertVariableLine(IRSection* section, IRLine* line) {
    int last = -1;
    for (int i = 0; i < section->lines->count; ++i)
        if (S_Line(section, i)->kind == IR_VARIABLE_LINE) last = i;
    if (last < 0 || last == section->lines->count - 1) {
        IR_AppendLine(section, line);
        return;
    }
    int at = ARR_Insert(section->lines, last + 1);
    section->lines->items[at] = line;
}

int IR_AddVariable(IR* ir, const char* section, int kind, const char* name, const char* value, int writeMode,
                   int copy) {
    TryFrame frame("IR");
    try {
        IRSection* w = S_FindOrAppend(ir->working, section);
        IRSection* l = S_FindOrAppend(ir->loaded, section);
        if (!name || (IR_IsBlank(value) && writeMode != IR_MODE_KEEP)) return 1;
        if (IR_FindVariable(w, name)) return 1;
        std::string n1 = name, n2 = name;
        std::string v1 = copy == IR_WORKING && value ? value : "";
        std::string v2 = copy == IR_LOADED && value ? value : "";
        IR_InsertVariableLine(w, IR_NewLine(kind, n1.data(), v1.data(), writeMode));
        IR_InsertVariableLine(l, IR_NewLine(kind, n2.data(), v2.data(), writeMode));
        return 1;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        return 0;
    }
}

void IR_SetValue(IRVariable* variable, const char* text) {
    if (!variable) return;
    char* fresh = STR_Dup(text ? text : "", -1);
    PTR_Dispose(variable->value);
    variable->value = fresh;
}

namespace {
char* S_DupOrNull(const char* text) { return text ? STR_Dup(text, -1) : nullptr; }

IRSection* S_CopyOf(IRSection* source, const char* name) {
    IRSection* s = IR_NewSection(name);
    for (int j = 0; j < source->lines->count; ++j) {
        const IRLine* from = S_Line(source, j);
        IRLine* l = static_cast<IRLine*>(PTR_New(sizeof(IRLine)));
        l->kind = from->kind;
        l->text = S_DupOrNull(from->text);
        l->var.name = S_DupOrNull(from->var.name);
        l->var.value = S_DupOrNull(from->var.value);
        l->var.writeMode = from->var.writeMode;
        l->var.fromFile = 0;
        IR_AppendLine(s, l);
    }
    return s;
}
}  // namespace

DynArray* IR_CopySectionList(DynArray* sections) {
    DynArray* copy = ARR_New();
    for (int i = 0; sections && i < sections->count; ++i)
        IR_AppendSection(copy, S_CopyOf(S_Section(sections, i), S_Section(sections, i)->name));
    return copy;
}

void IR_CopySection(DynArray* sections, IRSection* source, const char* newName) {
    if (sections && source) IR_AppendSection(sections, S_CopyOf(source, newName));
}
