// Widget resource names: splitting at "|", alias substitution, the field, action and link
// descriptors built from the tokens, quoting of values and small object helpers.
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/kit/kiterr.h"
#include "platform/os/os.h"
#include "prefkit/internal.h"
#include "prefkit/prefkit.h"
#include "utilbox/elog.h"

namespace {

// The index is not checked here; callers compare the token count first.
const char* S_Token(DynArray* tokens, int i) { return static_cast<const char*>(tokens->items[i]); }

// Compares just the first n characters, so longer words match too, and a text shorter than n never
// does.
bool S_StartsNoCase(const char* text, const char* prefix, size_t n) {
    return text && std::strlen(text) >= n && strncasecmp(text, prefix, n) == 0;
}

// The section of the object that encloses the widget: a window's, a "SECTION_PANEL|name"
// panel's or a notebook page's.
char* S_EnclosingSection(void* widget) {
    // The search starts at the parent and the nearest encloser decides. A window or page without a
    // section ends it with null instead of letting it climb further. The result is a copy that the
    // caller owns.
    for (void* o = RES_GetParent(widget); o; o = RES_GetParent(o)) {
        CLASS_Rec* cls = RES_GetClass(o);
        if (CLASS_IsSubclass(cls, WIN_Class())) {
            auto* data = static_cast<WindowClientData*>(RES_GetClient(o));
            return data && data->section ? STR_Dup(data->section, -1) : nullptr;
        }
        const char* name = RES_GetName(o);
        if (std::strncmp(name, "SECTION_PANEL", 13) == 0) {
            const char* bar = std::strchr(name, '|');
            if (!bar) return nullptr;
            const char* end = std::strchr(bar + 1, '|');
            // In "SECTION_PANEL|Mail|x" the bars stand at 13 and 18, so 18 - 13 - 1 = 4
            // characters, "Mail", are copied. Without a second bar, -1 takes the rest of the name.
            return STR_Dup(bar + 1, end ? static_cast<int>(end - bar - 1) : -1);
        }
        if (CLASS_IsSubclass(cls, NBOOK_PageClass())) {
            auto* data = static_cast<PageClientData*>(RES_GetClient(o));
            return data && data->section ? STR_Dup(data->section, -1) : nullptr;
        }
    }
    return nullptr;
}

// A leading "%" sets quoted and is stepped over, so "%N" is a quoted N. An unknown type gives 0,
// with quoted still set by the "%".
int S_TypeCode(const char* token, int* quoted) {
    *quoted = token[0] == '%';
    if (*quoted) ++token;
    if (S_StartsNoCase(token, "S", 1)) return GENOI_TYPE_S;
    if (S_StartsNoCase(token, "N", 1)) return GENOI_TYPE_N;
    if (S_StartsNoCase(token, "YN", 2)) return GENOI_TYPE_YN;
    if (S_StartsNoCase(token, "OZ", 2)) return GENOI_TYPE_OZ;
    if (S_StartsNoCase(token, "@", 1)) return GENOI_TYPE_AT;
    return 0;
}

// Three letters in any case decide, so "mul" is enough for MULT. Anything else gives 0, no
// qualifier.
int S_QualifierCode(const char* token) {
    if (S_StartsNoCase(token, "MAN", 3)) return GENOI_QUAL_MAN;
    if (S_StartsNoCase(token, "CON", 3)) return GENOI_QUAL_CON;
    if (S_StartsNoCase(token, "MULT", 3)) return GENOI_QUAL_MULT;
    if (S_StartsNoCase(token, "WIN", 3)) return GENOI_QUAL_WIN;
    return 0;
}

// The position of a word fixes its action code, 102 plus the index: "OK" is 102, "CANCEL" 104,
// "HELP" 117. A word inserted in the middle would shift the codes of all words after it.
const char* const kActionWords[] = {"OK",     "APPLY",  "CANCEL",  "REVERT",      "NEW",
                                    "EDIT",   "REMOVE", "SECT",    "SECURE",      "CHANGEFEPWD",
                                    "CHANGEPWDONSERVER", "MAINDONE", "CHANGENVPWD", "INTER", "MBAR",
                                    "HELP",   "ATTCH",  "COPY",    "CHOOSE",      "CHANGEEMAILPWD",
                                    "CHANGEDESKTOPPWD"};

}  // namespace

// Stores the pointer itself, not a copy, so the list takes over whatever the caller allocated.
void PK_AppendItem(DynArray* list, void* item) {
    int at = ARR_Append(list, sizeof(void*));
    list->items[at] = item;
}

// Yields at most four tokens and drops the rest: "a|b|c|d|e" gives a, b, c and d. Unlike
// GENOI_SplitList it keeps empty tokens, because the parsers go by position and count.
DynArray* GENOI_SplitName(void* mainWindow, const char* name, char separator) {
    if (!name) return nullptr;
    TryFrame frame("genoi");
    DynArray* tokens = nullptr;
    try {
        tokens = ARR_New();
        std::string rest = name;
        for (int i = 0; i < 4; ++i) {
            size_t cut = rest.find(separator);
            std::string token = rest.substr(0, cut);
            char* text = nullptr;
            bool keyword = token == "PANLINK" || token == "WINLINK" || token == "ACTBUT";
            // Aliases can replace the first two tokens only. A leading PANLINK, WINLINK or ACTBUT
            // is exempt, so that an alias of the same name cannot change what kind of name this
            // is.
            if (i == 1 || (i == 0 && !keyword)) text = GENOI_LookupAlias(mainWindow, token.c_str());
            // The lookup gives null when the window has no alias list. The token is then copied as
            // written, so every item is an allocation that GENOI_FreeTokens can release.
            if (!text) text = STR_Dup(token.c_str(), -1);
            PK_AppendItem(tokens, text);
            if (cut == std::string::npos) break;
            rest = rest.substr(cut + 1);
        }
        return tokens;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        // A jump can come halfway through the name; the tokens made so far are released along with
        // their array.
        if (tokens) {
            GENOI_FreeTokens(tokens);
            ARR_Dispose(tokens);
        }
        return nullptr;
    }
}

// Releases the strings but not the array, which the caller still has to dispose of. The emptied
// slots are set to null.
int GENOI_FreeTokens(DynArray* tokens) {
    for (int i = 0; tokens && i < tokens->count; ++i) {
        PTR_Dispose(tokens->items[i]);
        tokens->items[i] = nullptr;
    }
    return 1;
}

// Expects store|variable|type with an optional qualifier. Given a widget, a name of another shape
// still yields a descriptor holding just the section, so callers must test variable, as
// ICBOX_InitClientData does. Without a widget such a name gives null.
FieldDescRec* GENOI_ParseFieldName(DynArray* tokens, void* widget) {
    int n = ARR_Count(tokens);
    bool full = n == 3 || n == 4;
    if (!widget && !full) return nullptr;
    // Members not assigned below, such as qualifier with three tokens, keep what PTR_New gave
    // them, so the record depends on that memory starting out cleared.
    auto* d = static_cast<FieldDescRec*>(PTR_New(sizeof(FieldDescRec)));
    if (widget) d->section = S_EnclosingSection(widget);
    if (!full) return d;
    d->store = STR_Dup(S_Token(tokens, 0), -1);
    d->variable = STR_Dup(S_Token(tokens, 1), -1);
    d->type = S_TypeCode(S_Token(tokens, 2), &d->quoted);
    if (n == 4) d->qualifier = S_QualifierCode(S_Token(tokens, 3));
    return d;
}

// Also clears the caller's pointer, so a second call with it does nothing.
void GENOI_FreeFieldDesc(FieldDescRec** desc) {
    if (!desc || !*desc) return;
    PTR_Dispose((*desc)->store);
    PTR_Dispose((*desc)->section);
    PTR_Dispose((*desc)->variable);
    PTR_Dispose(*desc);
    *desc = nullptr;
}

// Takes two or three tokens; a third is accepted but not read. The second token is kept as the
// argument whatever the kind, so an unknown kind or button word still gives a descriptor, with no
// action code set.
ActionDescRec* GENOI_ParseActionName(DynArray* tokens) {
    int n = ARR_Count(tokens);
    if (n != 2 && n != 3) return nullptr;
    auto* d = static_cast<ActionDescRec*>(PTR_New(sizeof(ActionDescRec)));
    const char* kind = S_Token(tokens, 0);
    const char* word = S_Token(tokens, 1);
    d->argument = STR_Dup(word, -1);
    if (strcasecmp(kind, "PANLINK") == 0) {
        d->action = 100;
    } else if (strcasecmp(kind, "WINLINK") == 0) {
        d->action = 101;
    } else if (strcasecmp(kind, "ACTBUT") == 0) {
        for (size_t i = 0; i < sizeof kActionWords / sizeof kActionWords[0]; ++i)
            if (strcasecmp(word, kActionWords[i]) == 0) d->action = 102 + static_cast<int>(i);
    }
    return d;
}

void GENOI_FreeActionDesc(ActionDescRec** desc) {
    if (!desc || !*desc) return;
    PTR_Dispose((*desc)->argument);
    PTR_Dispose(*desc);
    *desc = nullptr;
}

// Accepts a bare value or value|kind|target. Two tokens would be a link without a target and give
// null. With an unknown kind the target is still stored, but linkKind is not set.
LinkDescRec* GENOI_ParseLinkName(DynArray* tokens) {
    int n = ARR_Count(tokens);
    if (n != 1 && n != 3) return nullptr;
    auto* d = static_cast<LinkDescRec*>(PTR_New(sizeof(LinkDescRec)));
    d->value = STR_Dup(S_Token(tokens, 0), -1);
    if (n == 3) {
        if (strcasecmp(S_Token(tokens, 1), "PANLINK") == 0) d->linkKind = GENOI_LINK_PANEL;
        if (strcasecmp(S_Token(tokens, 1), "WINLINK") == 0) d->linkKind = GENOI_LINK_WINDOW;
        d->target = STR_Dup(S_Token(tokens, 2), -1);
    }
    return d;
}

void GENOI_FreeLinkDesc(LinkDescRec** desc) {
    if (!desc || !*desc) return;
    PTR_Dispose((*desc)->value);
    PTR_Dispose((*desc)->target);
    PTR_Dispose(*desc);
    *desc = nullptr;
}

// Returns how the trimmed text was quoted: 2 on both sides, 1 on one side, 0 not at all. The
// result is a new string with quotes on both sides. Null text leaves result untouched, which is
// why callers preset it to null.
int GENOI_QuoteValue(const char* text, char** result) {
    if (!text) return 0;
    std::string t = text;
    size_t b = t.find_first_not_of(' ');
    t = b == std::string::npos ? "" : t.substr(b, t.find_last_not_of(' ') - b + 1);
    bool lead = !t.empty() && t.front() == '"';
    bool trail = !t.empty() && t.back() == '"';
    // A text that is a single quote mark is both front and back. The length test makes it state 1,
    // so the mark is dropped and an empty pair of quotes results.
    int state = lead && trail && t.size() >= 2 ? 2 : (lead || trail) ? 1 : 0;
    std::string out;
    if (state == 2) {
        out = t;
    } else if (state == 1) {
        out = "\"" + (lead ? t.substr(1) : t.substr(0, t.size() - 1)) + "\"";
    } else {
        out = "\"" + t + "\"";
    }
    if (result) *result = STR_Dup(out.c_str(), -1);
    return state;
}

// Reads numbered strings until the first missing one, so a gap in the numbering ends the list.
// Null, when there is no alias resource, tells GENOI_LookupAlias that there is nothing to replace.
DynArray* GENOI_LoadAlias() {
    if (!RES_Exists("ALIAS", "ALIASRES", nullptr)) return nullptr;
    TryFrame frame("genoi");
    DynArray* list = nullptr;
    try {
        list = ARR_New();
        for (int i = 0;; ++i) {
            const char* text = STR_LoadNth("ALIAS", "ALIASRES", i, nullptr);
            if (!text) break;
            const char* eq = std::strchr(text, '=');
            // The first "=" separates, so "HOST=a=b" maps HOST to "a=b". An entry without one is
            // passed over and reading goes on.
            if (!eq) continue;
            auto* a = static_cast<AliasRec*>(PTR_New(sizeof(AliasRec)));
            std::string name(text, static_cast<size_t>(eq - text));
            // Longer names and values are cut to the record's fixed arrays, and blanks are trimmed
            // after the cut.
            std::snprintf(a->name, sizeof a->name, "%s", name.c_str());
            std::snprintf(a->value, sizeof a->value, "%s", eq + 1);
            IR_TrimBlanks(a->name);
            IR_TrimBlanks(a->value);
            PK_AppendItem(list, a);
        }
        return list;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        GENOI_FreeAliasList(list);
        return nullptr;
    }
}

// Null means that the window has no alias list. Otherwise the caller gets a new string to release:
// the value of the first alias matching in any letter case, or a copy of the token.
char* GENOI_LookupAlias(void* mainWindow, const char* token) {
    auto* data = mainWindow ? static_cast<WindowClientData*>(RES_GetClient(mainWindow)) : nullptr;
    if (!data || !data->aliases) return nullptr;
    for (int i = 0; i < data->aliases->count; ++i) {
        auto* a = static_cast<AliasRec*>(data->aliases->items[i]);
        if (strcasecmp(a->name, token) == 0) return STR_Dup(a->value, -1);
    }
    return STR_Dup(token, -1);
}

int GENOI_FreeAliasList(DynArray* aliases) {
    for (int i = 0; aliases && i < aliases->count; ++i) PTR_Dispose(aliases->items[i]);
    ARR_Dispose(aliases);
    return 1;
}

int GENOI_ResourceExists(const char* module, const char* name) {
    return module && name && RES_Exists(module, name, nullptr) ? 1 : 0;
}

// Searches direct children only and compares the full resource name, "|" parts included, in any
// letter case. The first match wins.
void* GENOI_FindChild(void* container, const char* name) {
    if (!container || !name) return nullptr;
    for (int i = 0; i < RES_GetChildCount(container); ++i) {
        void* c = RES_GetChild(container, i);
        if (c && strcasecmp(RES_GetName(c), name) == 0) return c;
    }
    return nullptr;
}

// A radio button counts as bound once it carries client data; the class is checked before
// BUT_GetKind is asked.
int GENOI_IsBoundToggle(void* object) {
    if (!object) return 0;
    CLASS_Rec* cls = RES_GetClass(object);
    bool button = CLASS_IsSubclass(cls, BUT_ClassB()) || CLASS_IsSubclass(cls, BUT_ClassD()) ||
                  CLASS_IsSubclass(cls, CBUT_Class());
    return button && BUT_GetKind(object) == BUT_KIND_RADIO && RES_GetClient(object) ? 1 : 0;
}
