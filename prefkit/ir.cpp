// The settings record: building, searching and editing the two parallel copies of sections and
// lines, and reading INI text into them.
#include "prefkit/ir.h"

#include <cstring>
#include <string>

#include "platform/kit/kiterr.h"
#include "platform/os/os.h"
#include "utilbox/elog.h"
#include "utilbox/parse.h"

namespace {

void S_Copy(char* target, size_t size, const char* source) {
    std::snprintf(target, size, "%s", source ? source : "");
}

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

void S_StripLineEnd(char* line) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
}

// One line (at most 254 characters) of INI text into both copies.
void S_ReadLine(IR* ir, char* line, IRSection** cur) {
    char token[256];
    char* cursor = line;
    int kind = ParseGetToken(&cursor, token, sizeof token);
    if (kind == PARSE_TOKEN_SECTION) {
        cur[0] = S_FindOrAppend(ir->working, token);
        cur[1] = S_FindOrAppend(ir->loaded, token);
        return;
    }
    DynArray* lists[2] = {ir->working, ir->loaded};
    if (kind == PARSE_TOKEN_END) {
        S_StripLineEnd(line);
        for (int c = 0; c < 2; ++c) {
            if (!cur[c]) cur[c] = S_FindOrAppend(lists[c], " ");
            char copy[400];
            S_Copy(copy, sizeof copy, line);
            IR_AppendLine(cur[c], IR_NewLine(IR_TEXT_LINE, copy, nullptr, IR_MODE_ORDINARY));
        }
        return;
    }
    char equals[256];
    if (ParseGetToken(&cursor, equals, sizeof equals) != PARSE_TOKEN_EQUALS) return;
    S_StripLineEnd(cursor);
    for (int c = 0; c < 2; ++c) {
        if (!cur[c]) cur[c] = S_FindOrAppend(lists[c], " ");
        char name[256], value[257];
        S_Copy(name, sizeof name, token);
        S_Copy(value, sizeof value, cursor);
        IRLine* l = IR_NewLine(IR_VARIABLE_LINE, name, value, IR_MODE_ORDINARY);
        l->var.fromFile = c == 0 ? 1 : 0;
        IR_AppendLine(cur[c], l);
    }
}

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

IR* IR_ReadINIText(const char* bytes, size_t size, const char* path, int* cutLines) {
    IR* ir = nullptr;
    if (cutLines) *cutLines = 0;
    TryFrame frame("IR");
    try {
        ir = S_NewRecord(path);
        IRSection* cur[2] = {nullptr, nullptr};
        size_t at = 0;
        while (at < size) {
            // A whole line; what lies beyond 254 characters is cut off (a piece of a value must
            // never become a line of its own).
            char line[256];
            size_t n = 0;
            bool cut = false;
            while (at < size) {
                char ch = bytes[at++];
                if (n < 254) line[n++] = ch == '\0' ? ' ' : ch;
                else if (ch != '\r' && ch != '\n') cut = true;
                if (ch == '\n') break;
            }
            line[n] = '\0';
            if (cut && cutLines) ++*cutLines;
            S_ReadLine(ir, line, cur);
        }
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
    int cut = 0;
    IR* ir = IR_ReadINIText(bytes.data(), bytes.size(), path, &cut);
    if (cut) ErrorLog(0, "IR", "%d line(s) of %s longer than 254 characters were cut", cut, path);
    if (ir) {
        ir->loadedText = static_cast<char*>(PTR_New(bytes.size() + 1));
        std::memcpy(ir->loadedText, bytes.data(), bytes.size());
    }
    return ir;
}

IR* IR_ProfileInit(_ProfileRec* profile) { return profile ? IR_Open(nullptr) : nullptr; }

void IR_FreeSectionList(DynArray* sections) {
    if (!sections) return;
    for (int i = 0; i < sections->count; ++i) {
        IRSection* s = S_Section(sections, i);
        for (int j = 0; j < s->lines->count; ++j) PTR_Dispose(S_Line(s, j));
        ARR_Dispose(s->lines);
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
    S_Copy(s->name, sizeof s->name, name);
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
        S_Copy(l->text, sizeof l->text, textOrName);
    } else {
        S_Copy(l->var.name, sizeof l->var.name, textOrName);
        S_Copy(l->var.value, sizeof l->var.value, IR_IsBlank(value) ? "" : value);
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
        char n1[256], n2[256], v1[257], v2[257];
        S_Copy(n1, sizeof n1, name);
        S_Copy(n2, sizeof n2, name);
        S_Copy(v1, sizeof v1, copy == IR_WORKING ? value : "");
        S_Copy(v2, sizeof v2, copy == IR_LOADED ? value : "");
        IR_InsertVariableLine(w, IR_NewLine(kind, n1, v1, writeMode));
        IR_InsertVariableLine(l, IR_NewLine(kind, n2, v2, writeMode));
        return 1;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        return 0;
    }
}

void IR_SetValue(IRVariable* variable, const char* text) {
    if (variable) S_Copy(variable->value, sizeof variable->value, text);
}

namespace {
IRSection* S_CopyOf(IRSection* source, const char* name) {
    IRSection* s = IR_NewSection(name);
    for (int j = 0; j < source->lines->count; ++j) {
        IRLine* l = static_cast<IRLine*>(PTR_New(sizeof(IRLine)));
        *l = *S_Line(source, j);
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
