// The text edits' binding to host fields: showing a field (10001) and storing the text (10000) for
// table and document windows, field requests, a long text kept over the several host fields its
// "_stxt" list names (joined on display, split on store), and the lookups' availability.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "wkres/appwin/fwin.h"
#include "wkres/widgets/pnlst.h"
#include "wkres/widgets/wgtconv.h"
#include "wkres/widgets/widgets.h"
#include "utilbox/parse.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/fwin.h"
#include "wkres/widgets/specs.h"
#include "wkres/internal.h"
#include "wkres/appwin/twin.h"
#include "platform/os/utf8.h"

namespace {

std::string S_Module(void* edit) {
    void* window = VOBJ_GetWindow(edit);
    std::string module;
    if (TWIN_IsTWin(window)) {
        GTIVIEW view = TWIN_GetTableView(window);
        if (view && GtiGetTableName(view)) module = GtiGetTableName(view);
    } else if (FWIN_IsFWin(window)) {
        FFTIVIEW view = FWIN_GetFFView(window);
        if (view && FftiGetTableName(view)) module = FftiGetTableName(view);
    } else if (DWIN_IsDWin(window)) {
        DTIDOC doc = DWIN_GetDoc(window);
        const char* key = doc ? DtiGetDocumentKey(doc) : nullptr;
        if (key) {
            std::string type(key + 17, strnlen(key + 17, DOCKEY_SIZE - 17));
            module = ParseIsStrSpaces(type.c_str()) ? std::string(key, strnlen(key, DOCKEY_SIZE)) : type;
        }
    }
    return module.empty() ? module : std::string(WMGR_TranslateModuleName(module.c_str()));
}

// The host field names of the editor's long text, empty when it has none.
std::vector<std::string> S_LongTextFields(void* edit) {
    std::vector<std::string> fields;
    void* window = VOBJ_GetWindow(edit);
    std::string module = S_Module(edit);
    if (module.empty()) return fields;
    char name[160];
    std::snprintf(name, sizeof name, "%.122s_stxt", RES_GetName(edit));
    const char* app = CWIN_GetLogicalAppName(window);
    if (!CWIN_ResExists(WMGR_GetMainWin(), app, module.c_str(), name, nullptr)) return fields;
    for (int i = 0;; ++i) {
        const char* f = CWIN_StrLoadNthStr(WMGR_GetMainWin(), app, module.c_str(), name, i);
        if (!f) break;
        fields.emplace_back(f);
    }
    return fields;
}

// Limits, lengths and cuts of the editor's text count characters, as the editor and the host do;
// a cut falls between two characters.
int S_DisplayLimit(void* edit, const std::string& value) {
    int max = TED_GetMaxLen(edit);
    int len = static_cast<int>(os::Utf8Count(value));
    return max > 0 && max < len ? max : len;
}

// Inserts the text's first `limit` characters in pieces of at most CTED_BIG_PIECE bytes, each
// ending on a whole character.
void S_HandleBigString(void* edit, const std::string& text, int limit) {
    TED_Clear(edit);
    std::string shown = text.substr(0, os::Utf8Prefix(text, static_cast<size_t>(limit)));
    for (size_t at = 0; at < shown.size();) {
        size_t n = std::max<size_t>(1, os::Utf8Fit(std::string_view(shown).substr(at), shown.size(), CTED_BIG_PIECE));
        TED_Insert(edit, shown.substr(at, n).c_str());
        at += n;
    }
}

// The field's text as its host field holds it (read from there, or stored there): leaving the
// field with that text stores nothing, so a field the focus only passed through leaves its
// document unchanged.
void S_NoteStored(void* edit) { RES_SetAttr(edit, "storedText", TED_GetText(edit)); }
bool S_AsStored(void* edit) { return std::strcmp(RES_GetAttr(edit, "storedText"), TED_GetText(edit)) == 0; }

// Shows a value: trimmed by alignment, cut to the display limit.
void S_ShowValue(void* edit, std::string value) {
    int limit = S_DisplayLimit(edit, value);
    CTED_TrimByAlign(edit, value.data());
    value = value.c_str();
    if (value.size() >= 1024) S_HandleBigString(edit, value, limit);
    else TED_SetText(edit, value.substr(0, os::Utf8Prefix(value, static_cast<size_t>(limit))).c_str());
}

// Reading and writing one field through the binding of the window: the table view's header, a
// line of the table view (numbered by the position of the editor's parent among its own parent's
// children, plus one), or the document line of the parent panel.
enum Kind { HEADER, TABLE_LINE, DOC_LINE };
int S_TableLineNumber(void* edit) {
    void* parent = RES_GetParent(edit);
    void* grand = parent ? RES_GetParent(parent) : nullptr;
    for (int i = 0; grand && i < RES_GetChildCount(grand); ++i)
        if (RES_GetChild(grand, i) == parent) return i + 1;
    return 1;
}
struct Access {
    Kind kind;
    void* edit;
    bool doc() const { return kind == DOC_LINE; }
    GTIVIEW view() const { return TWIN_GetTableView(VOBJ_GetWindow(edit)); }
    int get(const char* field, char* buffer, ElogRecord* rec) const {
        if (kind == DOC_LINE) {
            DTILINE line = wgt::DocLine(edit);
            return line ? DtiGetField(line, field, buffer, rec) : 1;
        }
        if (kind == TABLE_LINE) return GtiGetLineField(view(), field, S_TableLineNumber(edit), buffer, rec);
        return GtiGetHeaderField(view(), field, buffer, rec);
    }
    int set(const char* field, const char* value, ElogRecord* rec) const {
        if (kind == DOC_LINE) {
            DTILINE line = wgt::DocLine(edit);
            return line ? DtiSetField(line, field, value, rec) : 1;
        }
        if (kind == TABLE_LINE) return GtiSetLineField(view(), field, S_TableLineNumber(edit), value, rec);
        return GtiSetHeaderField(view(), field, value, rec);
    }
    int len(const char* field) const {
        if (kind == DOC_LINE) {
            DTILINE line = wgt::DocLine(edit);
            return line ? DtiGetFieldLen(line, field) : 0;
        }
        return GtiGetFieldLen(view(), field);
    }
    bool ready() const { return kind == DOC_LINE ? wgt::DocLine(edit) != nullptr : view() != nullptr; }
};

const char* S_GetLabel(Kind k) {
    return k == DOC_LINE ? "CTED_GetDocFieldData" : k == TABLE_LINE ? "CTED_GetTableLineFieldData" : "CTED_GetTableFieldData";
}
const char* S_GetDoing(Kind k) {
    return k == DOC_LINE ? "getting a document line field's value"
           : k == TABLE_LINE ? "getting a line fields's value" : "getting a header fields's value";
}
const char* S_SetLabel(Kind k) {
    return k == DOC_LINE ? "CTED_SetDocFieldData" : k == TABLE_LINE ? "CTED_SetTableLineFieldData" : "CTED_SetTableFieldData";
}
const char* S_SetDoing(Kind k) { return k == DOC_LINE ? "setting a document line field value" : "setting a header field's value"; }

// Joins the chunks, then drops the blanks from the editor's maximum length down (the whole end
// when it has none); the joined text stops at 1999 characters.
void S_ConcatText(const Access& a, const std::vector<std::string>& fields) {
    std::string joined;
    wgt::Guard(a.doc() ? "S_DocConcatText" : "S_TableConcatText", "dkl",
               a.doc() ? "getting a document fields value" : "getting a header fields value", [&](ElogRecord* rec) {
                   for (const std::string& f : fields) {
                       char chunk[CTED_CHUNK_SIZE] = "";
                       if (a.get(f.c_str(), chunk, rec) != 0) return;
                       joined += chunk;
                   }
               });
    joined.resize(os::Utf8Prefix(joined, CTED_JOIN_SIZE - 1));
    int max = TED_GetMaxLen(a.edit);
    size_t end = max > 0 ? os::Utf8Prefix(joined, static_cast<size_t>(max)) : joined.size();
    if (end >= joined.size() || joined[end] == ' ') {
        joined.resize(end);
        while (!joined.empty() && joined.back() == ' ') joined.pop_back();
    }
    S_ShowValue(a.edit, joined);
    S_NoteStored(a.edit);
    TED_SelectAll(a.edit);
    RES_Notify(a.edit, 10047);
}

// Splits the text over the fields: each takes as many whole characters as its host length (and
// its value buffer's bytes) holds. What lies beyond them is not stored, and an alert says so (the
// status line would give way to the host's answer to the store).
void S_SplitText(const Access& a, const std::vector<std::string>& fields) {
    std::string text = TED_GetText(a.edit);
    size_t at = 0;
    bool stored = wgt::Guard(a.doc() ? "S_DocSplitText" : "S_TableSplitText", "dkl",
                             a.doc() ? "setting a document fields value" : "setting a header fields value", [&](ElogRecord* rec) {
                                 for (const std::string& f : fields) {
                                     size_t chars = static_cast<size_t>(std::max(a.len(f.c_str()), 0));
                                     std::string_view rest = std::string_view(text).substr(at);
                                     size_t n = os::Utf8Fit(rest, chars, CTED_CHUNK_SIZE - 1);
                                     if (a.set(f.c_str(), std::string(rest.substr(0, n)).c_str(), rec) != 0) return;
                                     at += n;
                                 }
                             });
    size_t left = os::Utf8Count(std::string_view(text).substr(at));
    if (stored && left > 0) {
        std::string note = std::string(RES_GetName(a.edit)) + ": the last " + std::to_string(left) + " of " +
                           std::to_string(os::Utf8Count(text)) + " characters do not fit its host fields and were not stored.";
        wkres::InfoAlert(note.c_str());
    }
}

void S_Get(void* edit, Kind kind) {
    Access a{kind, edit};
    if (!a.ready()) return;
    std::vector<std::string> fields = kind == TABLE_LINE ? std::vector<std::string>() : S_LongTextFields(edit);
    if (!fields.empty()) {
        S_ConcatText(a, fields);
        return;
    }
    const char* field = RES_GetName(edit);
    if (FieldValueMsg* msg = wgt::RequestFor(edit)) {
        wgt::Guard(S_GetLabel(kind), "dkl", S_GetDoing(kind), [&](ElogRecord* rec) {
            if (a.get(field, msg->records->value, rec) == 0) msg->count = 0;
        });
        return;
    }
    if (wgt::HasRequest(edit)) return;
    char value[CTED_CHUNK_SIZE] = "";
    bool ok = wgt::Guard(S_GetLabel(kind), "dkl", S_GetDoing(kind), [&](ElogRecord* rec) { a.get(field, value, rec); });
    if (!ok) return;
    S_ShowValue(edit, value);
    S_NoteStored(edit);
    if (kind == DOC_LINE) TED_SetCursor(edit, TED_GetLen(edit));
    TED_SelectAll(edit);
    if (kind != TABLE_LINE) RES_Notify(edit, 10047);
}

void S_Set(void* edit, Kind kind) {
    Access a{kind, edit};
    if (!a.ready()) return;
    std::vector<std::string> fields = kind == TABLE_LINE ? std::vector<std::string>() : S_LongTextFields(edit);
    if (!fields.empty()) {
        S_SplitText(a, fields);
        S_NoteStored(edit);
        return;
    }
    const char* field = RES_GetName(edit);
    if (FieldValueMsg* msg = wgt::RequestFor(edit)) {
        std::string value = msg->records->value;
        if (wgt::Guard(S_SetLabel(kind), "dkl", S_SetDoing(kind), [&](ElogRecord* rec) { a.set(field, value.c_str(), rec); })) {
            S_ShowValue(edit, value);
            S_NoteStored(edit);
        }
        return;
    }
    if (wgt::HasRequest(edit)) return;
    if (kind == DOC_LINE && S_AsStored(edit)) return;   // unchanged: the document stays unchanged
    int max = TED_GetMaxLen(edit);
    int before = TED_GetLen(edit);
    if ((CTED_GetAlign(edit) & CTED_ALIGN_RIGHT) && max > 0) {
        std::string text = TED_GetText(edit);
        TED_SetText(edit, os::Utf8PadLeft(text, static_cast<size_t>(max)).c_str());
        if (kind == DOC_LINE) TED_SetCursor(edit, before);
    }
    std::string text = TED_GetText(edit);
    if (wgt::Guard(S_SetLabel(kind), "dkl", S_SetDoing(kind), [&](ElogRecord* rec) { a.set(field, text.c_str(), rec); }))
        S_NoteStored(edit);
}

void S_ShowDefault(void* edit) { S_Get(edit, DOC_LINE); }

// The field left stores a text its host field does not hold yet: one a person's keys changed has
// been stored as it reported its change (128), so it is stored once; one changed by other roads
// (a paste from the window's menu, a lookup's answer) is stored here.
int S_FocusLost(void* edit, bool doc) {
    TED_DefNfy(edit, KEV_FOCUS_OUT);
    void* window = VOBJ_GetWindow(edit);
    if (doc) {
        if (CTED_GetSelected(edit)) CTED_SetSelected(edit, 0);
        if (DWIN_GetDoc(window) && !S_AsStored(edit)) RES_Notify(edit, KEV_TEXT_CHANGED);
    } else if (TWIN_GetTableView(window) && !S_AsStored(edit)) {
        RES_Notify(edit, KEV_TEXT_CHANGED);
    }
    return 1;
}

}  // namespace

int CTED_TableDefNfy(void* edit, int event) {
    switch (event) {
    case KEV_CREATE:
        CTED_SetLookup(edit, nullptr);
        CTED_SetSelected(edit, 0);
        return TED_DefNfy(edit, event);
    case KEV_FOCUS_IN:
        CTED_DefNfy(edit, event);
        if (TWIN_GetTableView(VOBJ_GetWindow(edit))) TWIN_SetCursorPos(VOBJ_GetWindow(edit), 3);
        return 1;
    case KEV_FOCUS_OUT: return S_FocusLost(edit, false);
    case 10000: S_Set(edit, HEADER); return 1;
    case 10001: S_Get(edit, HEADER); return 1;
    default: return CTED_DefNfy(edit, event);
    }
}

int CTED_TableLineDefNfy(void* edit, int event) {
    switch (event) {
    case KEV_FOCUS_IN: return CTED_DefNfy(edit, event);
    case 10000: S_Set(edit, TABLE_LINE); return 1;
    case 10001: S_Get(edit, TABLE_LINE); return 1;
    default: return CTED_TableDefNfy(edit, event);
    }
}

namespace {
void* S_EnclosingList(void* edit);

// A field of a document line hands the lists' row keys on to its row panel and its list, as a
// key the field does not use goes to the objects around it.
bool S_PassListKey(void* edit) {
    void* list = S_EnclosingList(edit);
    if (!list || !pnlst::IsListKey()) return false;
    for (void* o = RES_GetParent(edit); o; o = RES_GetParent(o)) {
        RES_Notify(o, KEV_KEY);
        if (VOBJ_IsConsumed() || o == list) break;
    }
    return VOBJ_IsConsumed() != 0;
}
}  // namespace

int CTED_DocDefNfy(void* edit, int event) {
    switch (event) {
    case KEV_CREATE:
        CTED_SetLookup(edit, nullptr);
        CTED_SetSelected(edit, 0);
        return 1;
    case KEV_FOCUS_OUT: return S_FocusLost(edit, true);
    case KEV_KEY:
        if (VOBJ_HasFocus(edit) && S_PassListKey(edit)) return 1;
        return CTED_DefNfy(edit, event);
    case 10000: S_Set(edit, DOC_LINE); return 1;
    case 10001: S_Get(edit, DOC_LINE); return 1;
    case 10035:
        RES_Notify(edit, KEV_TEXT_CHANGED);
        LKUP_ShowDocText(edit);
        return 1;
    case 10043: {
        std::string own = TED_GetText(edit);
        wgt::DefaultField(edit, event, own.c_str(), S_ShowDefault);
        return 1;
    }
    case 10044:
        wgt::DefaultField(edit, event, nullptr, S_ShowDefault);
        return 1;
    default: return CTED_DefNfy(edit, event);
    }
}

// ---- Free-form binding ---------------------------------------------------------------------------
namespace {

FFTIVIEW S_FreeFormView(void* edit) {
    void* window = VOBJ_GetWindow(edit);
    return FWIN_IsFWin(window) ? FWIN_GetFFView(window) : nullptr;
}

bool S_IsMultiLine(void* edit) { return CLASS_IsSubclass(RES_GetClass(edit), CMTED_Class()) != 0; }

// A multi-line field shows the view's whole data stream, with or without a request.
void S_GetFreeFormStream(void* edit, FFTIVIEW view) {
    std::vector<char> stream(FFTI_STREAM_BUFFER_SIZE, '\0');
    if (!wgt::Guard("CTED_GetFreeformFieldData", "dkl", "getting the free-form data", [&](ElogRecord* rec) {
            FftiGetFFDataStream(view, stream.data(), rec);
        }))
        return;
    stream.back() = '\0';
    CTED_TrimByAlign(edit, stream.data());
    TED_SetText(edit, stream.data());
    S_NoteStored(edit);
    TED_SelectAll(edit);
    RES_Notify(edit, 10047);
}

void CTED_GetFreeformFieldData(void* edit) {
    FFTIVIEW view = S_FreeFormView(edit);
    if (!view) return;
    if (S_IsMultiLine(edit)) {
        S_GetFreeFormStream(edit, view);
        return;
    }
    const char* field = RES_GetName(edit);
    if (FieldValueMsg* msg = wgt::RequestFor(edit)) {
        wgt::Guard("CTED_GetFreeformFieldData", "dkl", "getting a free-form field's value", [&](ElogRecord* rec) {
            if (FftiGetHeaderDataField(view, field, msg->records->value, rec) == 0) msg->count = 0;
        });
        return;
    }
    if (wgt::HasRequest(edit)) return;
    char value[CTED_CHUNK_SIZE] = "";
    if (!wgt::Guard("CTED_GetFreeformFieldData", "dkl", "getting a free-form field's value",
                    [&](ElogRecord* rec) { FftiGetHeaderDataField(view, field, value, rec); }))
        return;
    S_ShowValue(edit, value);
    S_NoteStored(edit);
    TED_SelectAll(edit);
    RES_Notify(edit, 10047);
}

void CTED_SetFreeFormFieldData(void* edit) {
    FFTIVIEW view = S_FreeFormView(edit);
    if (!view) return;
    if (S_IsMultiLine(edit)) {
        std::string text = TED_GetText(edit);
        if (!wgt::Guard("CTED_SetFreeFormFieldData", "dkl", "setting the free-form data",
                        [&](ElogRecord* rec) { FftiSetFFDataStream(view, text.c_str(), rec); }))
            FWIN_StoreRefused(VOBJ_GetWindow(edit));
        else
            S_NoteStored(edit);
        return;
    }
    const char* field = RES_GetName(edit);
    if (FieldValueMsg* msg = wgt::RequestFor(edit)) {
        std::string value = msg->records->value;
        if (wgt::Guard("CTED_SetFreeFormFieldData", "dkl", "setting a free-form field's value",
                       [&](ElogRecord* rec) { FftiSetHeaderDataField(view, field, value.c_str(), rec); })) {
            S_ShowValue(edit, value);
            S_NoteStored(edit);
        }
        return;
    }
    if (wgt::HasRequest(edit)) return;
    int max = TED_GetMaxLen(edit);
    if ((CTED_GetAlign(edit) & CTED_ALIGN_RIGHT) && max > 0) {
        std::string text = TED_GetText(edit);
        TED_SetText(edit, os::Utf8PadLeft(text, static_cast<size_t>(max)).c_str());
    }
    std::string text = TED_GetText(edit);
    if (wgt::Guard("CTED_SetFreeFormFieldData", "dkl", "setting a free-form field's value",
                   [&](ElogRecord* rec) { FftiSetHeaderDataField(view, field, text.c_str(), rec); }))
        S_NoteStored(edit);
}

}  // namespace

int CTED_FreeFormDefNfy(void* edit, int event) {
    switch (event) {
    case KEV_CREATE:
        CTED_SetLookup(edit, nullptr);
        CTED_SetSelected(edit, 0);
        return TED_DefNfy(edit, event);
    case KEV_FOCUS_OUT:   // as a table's field: a text not stored yet is stored as the field is left
        TED_DefNfy(edit, event);
        if (S_FreeFormView(edit) && !S_AsStored(edit)) RES_Notify(edit, KEV_TEXT_CHANGED);
        return 1;
    case 10000: CTED_SetFreeFormFieldData(edit); return 1;
    case 10001: CTED_GetFreeformFieldData(edit); return 1;
    default: return CTED_DefNfy(edit, event);
    }
}

namespace {
void* S_EnclosingList(void* edit) {
    for (void* o = RES_GetParent(edit); o; o = RES_GetParent(o))
        if (RES_GetClass(o) == PNLST_Class()) return o;
    return nullptr;
}
}  // namespace

int CTED_CurrentRow(void* edit) {
    void* list = S_EnclosingList(edit);
    return list ? PNLST_GetCurRow(list) : -1;
}

int CTED_FocusRow(void* edit) {
    void* list = S_EnclosingList(edit);
    if (!list) return -1;
    int pos = pnlst::FocusedPanelPos(list);
    return pos < 0 ? -1 : pos + PNLST_GetTopRow(list);
}

// A Find Code choice arrives: the chosen value is shown and stored, and the fields inferred from
// the code are filled; the choice is refused when the focus left the row it was made for.
void CTED_ChoiceArrived(void* edit) {
    auto* choice = static_cast<LookupChoice*>(RES_GetNfyData(edit));
    if (choice && choice->row != -1 && CTED_FocusRow(edit) != choice->row) {
        wkres::Alert(ALRTW_INFO, "The current row must be selected to perform this action.");
    } else {
        if (choice && choice->value) {
            std::string value = choice->value;
            S_ShowValue(edit, value);
            RES_NotifyData(edit, 10000, nullptr);
        }
        void* window = VOBJ_GetWindow(edit);
        LKUP_InferredDataLookup(CTED_GetLookup(edit), window);
    }
    if (choice) {
        std::free(choice->value);
        std::free(choice);
    }
}

namespace {
// Loads the lookup specification and runs the lookup the event asks for: Find Code (and Find
// Account) only from the row that holds the focus.
void S_RunLookup(void* edit, int event, void* window, const char* app, const std::string& module,
                 const char* name) {
    void* lookup = LKUPR_ResLoadInit(WMGR_GetMainWin(), app, module.c_str(), name);
    if (event == 10016 || event == 10058) {
        if (CTED_FocusRow(edit) != CTED_CurrentRow(edit)) {
            wkres::Alert(ALRTW_INFO, "The current row must be selected to perform this action.");
            return;
        }
        CTED_SetLookup(edit, lookup);
        LKUP_ChooseCode(lookup, edit, CTED_CurrentRow(edit));
    } else if (event == 10017) {
        CTED_SetLookup(edit, lookup);
        LKUP_ReferenceCodeLookup(lookup, window);
    } else {
        CTED_SetLookup(edit, lookup);
        LKUP_ShowFieldDetails(lookup, window);
    }
}
}  // namespace

void CTED_PerformLookup(void* edit, int event) {
    char name[160];
    std::snprintf(name, sizeof name, event == 10058 ? "%.122s_MULTLKUP" : "%.122s_lkup", RES_GetName(edit));
    std::string module = S_Module(edit);
    void* window = VOBJ_GetWindow(edit);
    const char* app = CWIN_GetLogicalAppName(window);
    if (module.empty() || !CWIN_ResExists(WMGR_GetMainWin(), app, module.c_str(), name, nullptr)) {
        const char* text = event == 10016   ? "Find code not available for this field."
                           : event == 10017 ? "Describe code not available for this field."
                           : event == 10018 ? "Show code details not available for this field."
                                            : "Find account not available for this field.";
        if (event == 10058 && !module.empty()) {
            char str[160];
            std::snprintf(str, sizeof str, "%.122s_MULTLKUPSTRR", RES_GetName(edit));
            const char* named = RES_LoadString(module.c_str(), str);
            if (named && CWIN_ResExists(WMGR_GetMainWin(), app, module.c_str(), named, nullptr)) {
                S_RunLookup(edit, event, window, app, module, named);
                return;
            }
        }
        wkres::Alert(ALRTW_INFO, text);
        return;
    }
    S_RunLookup(edit, event, window, app, module, name);
}
