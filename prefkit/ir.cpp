// The settings record: building, searching and editing the two parallel copies of sections and
// lines, and reading INI text into them (every line kept as written; nothing cut).
#include "prefkit/ir.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/kiterr.h"
#include "platform/os/os.h"
#include "prefkit/initext.h"

namespace {

void S_Copy(char* target, size_t size, const char* source) {
    std::snprintf(target, size, "%s", source ? source : "");
}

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

// The sections and lines a reader takes from a file are carved out of large blocks chained from
// the record (IR::pool; each block starts with the address of the one before): a file of many
// thousands of lines costs a few allocations, and its lines lie together.
struct S_Pool {
    IR* ir;
    char* at = nullptr;   // the free room of the newest block
    size_t left = 0;
    static constexpr size_t kBlock = 256 * 1024;

    void* Take(size_t size) {
        size = (size + alignof(IRLine) - 1) & ~(alignof(IRLine) - 1);
        if (size > left) {
            size_t room = std::max(kBlock, size + sizeof(void*));
            // Not zeroed: every piece taken is filled in whole (zeroing a block first was one
            // more pass over all the record's memory).
            auto* block = static_cast<char*>(std::malloc(room));
            if (!block) ERR_Fail(ERR_CODE_MEMORY);
            *reinterpret_cast<void**>(block) = ir->pool;
            ir->pool = block;
            at = block + sizeof(void*);
            left = room - sizeof(void*);
        }
        void* taken = at;
        at += size;
        left -= size;
        return taken;
    }
};

void S_FreePool(IR* ir) {
    while (void* block = ir->pool) {
        ir->pool = *static_cast<void**>(block);
        std::free(block);
    }
}

// A line read from a file is one block: the IRLine followed by its texts (from the pool when one
// is given). Texts set later are blocks of their own.
IRLine* S_PackedLine(int kind, std::string_view text, std::string_view name, std::string_view value,
                     S_Pool* pool = nullptr) {
    size_t size = sizeof(IRLine) + (text.data() ? text.size() + 1 : 0);
    if (kind == IR_VARIABLE_LINE) size += name.size() + value.size() + 2;
    auto* l = static_cast<IRLine*>(pool ? pool->Take(size) : PTR_New(size));
    *l = IRLine{};
    l->block = size;
    l->pooled = pool ? 1 : 0;
    char* at = reinterpret_cast<char*>(l + 1);
    auto put = [&at](std::string_view t) {
        char* start = at;
        std::memcpy(at, t.data(), t.size());
        at += t.size();
        *at++ = '\0';
        return start;
    };
    l->kind = kind;
    if (text.data()) l->text = put(text);
    if (kind == IR_VARIABLE_LINE) {
        l->var.name = put(name);
        l->var.value = put(value);
        l->var.writeMode = IR_MODE_ORDINARY;
    }
    return l;
}

// A section read from a file: the section and its name in one piece of the pool.
IRSection* S_PooledSection(std::string_view name, S_Pool& pool) {
    auto* s = static_cast<IRSection*>(pool.Take(sizeof(IRSection) + name.size() + 1));
    char* text = reinterpret_cast<char*>(s + 1);
    std::memcpy(text, name.data(), name.size());
    text[name.size()] = '\0';
    s->name = text;
    s->lines = ARR_New();
    s->pooled = 1;
    return s;
}

// Whether a text lies in the line's own block (then it is freed with the line).
bool S_Inside(const IRLine* line, const void* text) {
    auto* begin = reinterpret_cast<const char*>(line);
    auto* p = static_cast<const char*>(text);
    return p >= begin && p < begin + line->block;
}

void S_DisposeText(const IRLine* line, char* text) {
    if (text && !S_Inside(line, text)) PTR_Dispose(text);
}

// Reading: the sections of both copies by name, so that a file of many sections reads in
// linear time. A repeated header continues the section of its first appearance.
struct S_Reader {
    explicit S_Reader(IR* record) : ir(record), pool{record} {}
    IR* ir;
    S_Pool pool;
    pk::FlatIndex byName;   // positions in both section lists (they pair up by position)
    size_t capacity = 0;
    IRSection* cur[2] = {nullptr, nullptr};

    void Enter(std::string_view name) {
        auto same = [&](size_t p) { return name == IR_SectionAt(ir->working, static_cast<int>(p))->name; };
        size_t hash = pk::HashIni(name);
        size_t at = byName.Find(hash, same);
        if (at == pk::FlatIndex::npos) {
            at = static_cast<size_t>(ir->working->count);
            IR_AppendSection(ir->working, S_PooledSection(name, pool));
            IR_AppendSection(ir->loaded, S_PooledSection(name, pool));
            if (at + 1 > capacity / 2) Rebuild(capacity * 2 + 64);
            else byName.Insert(hash, at, same);
        }
        cur[0] = IR_SectionAt(ir->working, static_cast<int>(at));
        cur[1] = IR_SectionAt(ir->loaded, static_cast<int>(at));
    }

    // Room in the table for about as many sections as the text has lines starting with "[", so
    // that it is built once (an indented header or two more only grow it).
    void Expect(std::string_view text) {
        size_t headers = 1;
        for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '[', text.data() + text.size() - p)));
             ++p)
            headers += p == text.data() || p[-1] == '\n' || p[-1] == '\r' ? 1 : 0;
        Rebuild(2 * headers + 64);
    }

    // A larger table holding every section read so far.
    void Rebuild(size_t size) {
        capacity = size;
        byName.Reset(size / 2);
        for (int p = 0; p < ir->working->count; ++p) {
            const char* n = IR_SectionAt(ir->working, p)->name;
            byName.Insert(pk::HashIni(n), static_cast<size_t>(p), [](size_t) { return false; });
        }
    }

    void Line(std::string_view raw) {
        pk::IniLine line = pk::ClassifyIniLine(raw);
        if (line.kind == pk::IniKind::Header) {
            Enter(line.name);
            return;
        }
        if (!cur[0]) Enter(pk::kUnnamedSection);
        for (int c = 0; c < 2; ++c) {
            IRLine* l = line.kind == pk::IniKind::Text
                            ? S_PackedLine(IR_TEXT_LINE, raw, {}, {}, &pool)
                            : S_PackedLine(IR_VARIABLE_LINE, c == 0 ? raw : std::string_view(), line.name, line.value,
                                           &pool);
            if (l->kind == IR_VARIABLE_LINE) l->var.fromFile = c == 0 ? 1 : 0;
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
        std::string_view rest(bytes ? bytes : "", bytes ? size : 0), raw;
        // NUL bytes are read as blanks (a copy only when there are any).
        std::string cleaned;
        if (rest.find('\0') != std::string_view::npos) {
            cleaned.assign(rest);
            for (char& c : cleaned)
                if (c == '\0') c = ' ';
            rest = cleaned;
        }
        ir->bom = pk::StripIniBom(rest) ? 1 : 0;
        S_Reader reader{ir};
        reader.Expect(rest);
        while (pk::NextIniLine(rest, raw)) reader.Line(raw);
        return ir;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        IR_Free(ir);
        return nullptr;
    }
}

IR* IR_ReadINIFile(const char* path) {
    std::string bytes;
    if (!path || !pk::ReadIniBytes(path, bytes)) return IR_Open(nullptr);
    IR* ir = IR_ReadINIText(bytes.data(), bytes.size(), path);
    IR_SetLoadedText(ir, bytes);
    return ir;
}

void IR_SetLoadedText(IR* ir, const std::string& bytes) {
    if (!ir) return;
    PTR_Dispose(ir->loadedText);
    ir->loadedText = static_cast<char*>(PTR_New(bytes.size() + 1));
    std::memcpy(ir->loadedText, bytes.data(), bytes.size());
}

IR* IR_ProfileInit(_ProfileRec* profile) { return profile ? IR_Open(nullptr) : nullptr; }

void IR_FreeLine(IRLine* line) {
    if (!line) return;
    S_DisposeText(line, line->text);
    S_DisposeText(line, line->var.name);
    S_DisposeText(line, line->var.value);
    if (!line->pooled) PTR_Dispose(line);
}

void IR_FreeSectionList(DynArray* sections) {
    if (!sections) return;
    for (int i = 0; i < sections->count; ++i) {
        IRSection* s = IR_SectionAt(sections, i);
        for (int j = 0; j < s->lines->count; ++j) IR_FreeLine(IR_LineAt(s, j));
        ARR_Dispose(s->lines);
        if (s->pooled) continue;
        PTR_Dispose(s->name);
        PTR_Dispose(s);
    }
    ARR_Dispose(sections);
}

void IR_Free(IR* ir) {
    if (!ir) return;
    IR_FreeSectionList(ir->working);
    IR_FreeSectionList(ir->loaded);
    S_FreePool(ir);
    PTR_Dispose(ir->loadedText);
    PTR_Dispose(ir);
}

IRSection* IR_FindSection(DynArray* sections, const char* name) {
    if (!sections || !name) return nullptr;
    for (int i = 0; i < sections->count; ++i)
        if (std::strcmp(IR_SectionAt(sections, i)->name, name) == 0) return IR_SectionAt(sections, i);
    return nullptr;
}

IRVariable* IR_FindVariableWithValue(IRSection* section, const char* name, const char* value) {
    if (!section || !name) return nullptr;
    for (int i = 0; i < section->lines->count; ++i) {
        IRLine* l = IR_LineAt(section, i);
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
        if (IR_FindVariableWithValue(IR_SectionAt(sections, i), key, selector)) {
            int at = ARR_Append(found, sizeof(void*));
            found->items[at] = IR_SectionAt(sections, i);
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
        if (IR_LineAt(section, i)->kind == IR_VARIABLE_LINE) last = i;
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
    // Every variable lives in a line; a value read with the line is part of the line's block.
    auto* line = reinterpret_cast<IRLine*>(reinterpret_cast<char*>(variable) - offsetof(IRLine, var));
    S_DisposeText(line, variable->value);
    variable->value = fresh;
}

namespace {
std::string_view S_View(const char* text) { return text ? std::string_view(text) : std::string_view(); }

IRSection* S_CopyOf(IRSection* source, const char* name) {
    IRSection* s = IR_NewSection(name);
    for (int j = 0; j < source->lines->count; ++j) {
        const IRLine* from = IR_LineAt(source, j);
        IRLine* l = S_PackedLine(from->kind, S_View(from->text), S_View(from->var.name), S_View(from->var.value));
        l->var.writeMode = from->var.writeMode;
        IR_AppendLine(s, l);
    }
    return s;
}
}  // namespace

DynArray* IR_CopySectionList(DynArray* sections) {
    DynArray* copy = ARR_New();
    for (int i = 0; sections && i < sections->count; ++i)
        IR_AppendSection(copy, S_CopyOf(IR_SectionAt(sections, i), IR_SectionAt(sections, i)->name));
    return copy;
}

void IR_CopySection(DynArray* sections, IRSection* source, const char* newName) {
    if (sections && source) IR_AppendSection(sections, S_CopyOf(source, newName));
}
