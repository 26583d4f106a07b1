// The dynamic-enabling table: the menu and widget entries with their condition masks, the
// evaluation of each condition bit for the focus window, and the enabling pass over the widgets.
#include "wkres/appwin/dyned.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "dkl/tools/cmplx.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/stnote.h"
#include "platform/rlx/rlx.h"
#include "wkres/widgets/clbox.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/fwin.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

// One list entry, used in two forms: a widget entry has a handle and id 0, a menu entry has an id
// and handle 0. The conditions in mask are alternatives, so a single one that holds is enough to
// disable. A widget entry with keep 0 is dropped once DYNED_EnableDisable finds it free to be
// enabled; any other value leaves it registered for later passes.
struct DynEntry {
    RES_ObjHandle widget;   // widget entries, by handle: a widget may go before its window's update
    int id;         // menu entries
    unsigned mask;
    int keep;
};

// The table object. current holds the condition bits as they were last evaluated, so it is only as
// fresh as the latest DYNED_IdentifyEvent or DYNED_CheckForEvents. widgetEvents and menuEvents are
// the unions of the masks in the two lists and tell a caller which bits are worth evaluating. The
// lists belong to the table and are deleted by S_FreeLists.
struct DynEDRec {
    RES_Part kit;
    uint32_t current;
    uint32_t widgetEvents;
    uint32_t menuEvents;
    int32_t disablePending;
    std::vector<DynEntry>* widgets;
    std::vector<DynEntry>* menus;
    DYNED_UserEventProc userProc;
};

CLASS_Rec g_dynEdClass = {"DynED", nullptr, sizeof(DynEDRec), 0x20, nullptr, 0, nullptr, nullptr, nullptr};

// Turns the public untyped pointer into the record, or null when it is null, no longer live or of
// another class. The public functions go through this check, which is why they answer a wrong
// pointer with 0, null or no action.
DynEDRec* S_Table(void* table) {
    return table && RES_IsLive(table) && CLASS_IsSubclass(RES_GetClass(table), &g_dynEdClass)
               ? static_cast<DynEDRec*>(table)
               : nullptr;
}

// The default menu entries, bit by bit in the order they are added.
struct DefaultBit {
    // An id may stand under several bits, and DYNED_AddToMenuList merges them into one entry. For
    // example 1011 is listed under 0x8, 0x4000, 0x8000, 0x10000 and 0x20000, so its mask becomes
    // 0x3C008.
    unsigned bit;
    std::vector<int> ids;
};

// Built once, on first use. The bits 0x200000 to 0x2000000 have no case in S_Evaluate, so the
// commands listed under them are disabled only when a user event procedure says so.
const std::vector<DefaultBit>& S_Defaults() {
    static const std::vector<DefaultBit> table = {
        {0x10, {65408, 65409, 65414, 65415}},
        {0x20, {65410, 65416}},
        {0x40, {65488}},
        {0x80, {65489, 65490}},
        {0x100, {65491}},
        {0x200, {65492, 65493}},
        {0x4, {65508, 65509, 65510}},
        {0x100000, {65515}},
        {0x1, {2059, 65475, 65476, 65477, 65478, 2032, 2050, 2035, 2053, 2037, 2041, 2044, 2045, 2048, 2052, 2055, 2057,
               2058, 2049}},
        {0x800, {65478, 65475, 65476}},
        {0x8, {1011, 1012, 1014}},
        {0x2, {2060, 2061, 2004, 2005}},
        {0x2000, {1013, 1019, 1020, 1024, 1025, 1021, 1023, 1015, 1016, 1018, 1017, 1026, 1027, 1028, 1022, 1041, 1042,
                  1043}},
        {0x4000, {1014, 1013, 1019, 1020, 1024, 1025, 1021, 1023, 1015, 1016, 1018, 1017, 1022, 1011, 1012, 1041, 1042,
                  1043}},
        {0x8000, {1019, 1020, 1024, 1025, 1021, 1023, 1015, 1016, 1018, 1017, 1022, 1011, 1012, 1041, 1042, 1043}},
        {0x10000, {1011, 1012}},
        {0x20000, {1011, 1012}},
        {0x40000, {7001}},
        {0x80000, {65495}},
        {0x200000, {1557}},
        {0x400000, {1574}},
        {0x800000, {1591}},
        {0x1000000, {1625}},
        {0x2000000, {1608}},
        {0x4000000, {65525}},
        {0x8000000, {1545}},
    };
    return table;
}

// ---- The focus window and its module --------------------------------------------------------

void* S_FocusWidget() {
    // The focus field may already have been destroyed, so a field that is not live counts as no
    // focus.
    void* field = WMGR_GetFocusField();
    return field && RES_IsLive(field) ? field : nullptr;
}

// Falls back on the kit's own focus object when there is no live focus field. A focus window can
// therefore exist while S_FocusWidget gives null, and the tests check the two separately.
void* S_FocusWindow() {
    void* widget = S_FocusWidget();
    if (!widget) widget = VOBJ_GetFocus();
    return widget ? VOBJ_GetWindow(widget) : nullptr;
}

// Compares the class itself, so a window of a class derived from TWIN does not match, whatever its
// type.
bool S_ExactlyTWin(void* w, int type) { return w && RES_GetClass(w) == TWIN_Class() && TWIN_GetType(w) == type; }

// Takes only windows whose class is CWIN itself and whose module name begins with "SUSF" in either
// case; a window of a derived class fails the first test.
bool S_IsSusfCWin(void* w) {
    if (!w || RES_GetClass(w) != CWIN_Class()) return false;
    const char* module = RES_GetModule(w);
    return module && std::strlen(module) >= 4 && strncasecmp(module, "SUSF", 4) == 0;
}

const char* S_AppName(void* w) {
    const char* app = w ? CWIN_GetLogicalAppName(w) : nullptr;
    return app ? app : "";
}

// The format must cut the name: the callers use %.122s, and with the longest suffix, the 13
// characters of "_MULTLKUPSTRR", that gives 135 characters and fits the 160-byte buffer.
bool S_ResourceIn(void* w, const std::string& module, const char* format, const char* name) {
    char resource[160];
    std::snprintf(resource, sizeof resource, format, name);
    return CWIN_ResExists(CWIN_GetMainWin(w), S_AppName(w), module.c_str(), resource, nullptr) != 0;
}

// An empty name stays empty without being looked up, and a null translation becomes an empty text,
// so callers test for empty only.
std::string S_Translated(const std::string& module) {
    if (module.empty()) return module;
    const char* translated = WMGR_TranslateModuleName(module.c_str());
    return translated ? translated : "";
}

// The document type of a document window's key; the whole key text when the type is blank.
std::string S_DocModule(void* w) {
    const char* raw = DWIN_GetDocKey(w);
    if (!raw) return "";
    DocKey key{};
    std::memcpy(&key, raw, sizeof key);
    key.DocType[4] = '\0';
    std::string type = key.DocType;
    // Only trailing blanks are cut, so a stored "AB  " gives the module "AB".
    if (type.find_first_not_of(' ') != std::string::npos) return type.substr(0, type.find_last_not_of(' ') + 1);
    char* text = DWIN_GetDocKeyString(raw);
    std::string whole = text ? text : "";
    if (text) PTR_Dispose(text);
    return whole;
}

// The lookup tests' module and field: false (the bit holds) when the focus gives none.
bool S_LookupPlace(void** window, std::string* module, std::string* field) {
    void* widget = S_FocusWidget();
    void* w = S_FocusWindow();
    if (!widget || !w) return false;
    std::string raw;
    if (TWIN_IsTWin(w) && TWIN_GetTableView(w)) {
        const char* t = GtiGetTableName(TWIN_GetTableView(w));
        raw = t ? t : "";
    } else if (FWIN_IsFWin(w) && FWIN_GetFFView(w)) {
        const char* t = FftiGetTableName(FWIN_GetFFView(w));
        raw = t ? t : "";
    } else if (DWIN_IsDWin(w) && DWIN_GetDoc(w)) {
        raw = S_DocModule(w);
    } else {
        return false;
    }
    // In a grid the field is the column, not the grid widget. An open editor's cell goes before
    // the current cell, and a negative row or column means there is no field to look up.
    if (CLASS_IsSubclass(RES_GetClass(widget), CLBOX_Class())) {
        int row = -1, col = -1;
        if (LBOX_IsEditorOpen(widget)) {
            LBOX_GetEditCell(widget, &row, &col);
        } else {
            LBOX_Cell cell = LBOX_GetCur(widget);
            row = cell.row;
            col = cell.col;
        }
        const char* name = row >= 0 && col >= 0 ? CLBOX_GetColFieldName(widget, col) : nullptr;
        if (!name) return false;
        *field = name;
    } else {
        *field = RES_GetName(widget);
    }
    *window = w;
    *module = S_Translated(raw);
    // True means that a window and a field were found; the module can still be empty here, and
    // each caller decides what that means.
    return true;
}

// The condition holds, and the lookup commands are disabled, when the translated module has no
// resource named after the field with "_lkup" added. Without a usable focus it holds as well, but
// an empty module leaves the commands enabled.
bool S_NoLookup() {
    void* w = nullptr;
    std::string module, field;
    if (!S_LookupPlace(&w, &module, &field)) return true;
    if (module.empty()) return false;
    return !S_ResourceIn(w, module, "%.122s_lkup", field.c_str());
}

bool S_NoMultiLookup() {
    void* w = nullptr;
    std::string module, field;
    if (!S_LookupPlace(&w, &module, &field)) return true;
    // Two resource names are tried and either one enables the command. The first is made from the
    // field name, the second from the focus widget's own name; in a grid these differ, as the
    // field name is that of the column.
    if (S_ResourceIn(w, module, "%.122s_MULTLKUP", field.c_str())) return false;
    return !S_ResourceIn(w, module, "%.122s_MULTLKUPSTRR", RES_GetName(S_FocusWidget()));
}

// ---- Clipboard tests ------------------------------------------------------------------------

// The text edit the clipboard works on: the focus text edit, or a grid's open editor.
void* S_ClipEdit(void* widget) {
    if (!widget) return nullptr;
    if (CLASS_IsSubclass(RES_GetClass(widget), TED_Class())) return widget;
    if (CLASS_IsSubclass(RES_GetClass(widget), LBOX_Class()) && LBOX_IsEditorOpen(widget)) return LBOX_GetEditor(widget);
    return nullptr;
}

// The focus window is asked (10056) whether its widgets hold a multi-field selection, which sets
// its menu flag; the flag is taken back once read. Without it the focus widget's own selection counts.
bool S_NothingToCopy() {
    if (void* w = S_FocusWindow()) {
        RES_Notify(w, 10056);
        if (CMPLX_GetMenuEnableFlag(w)) {
            CMPLX_SetMenuEnableFlag(w, 0);
            return false;
        }
    }
    void* edit = S_ClipEdit(S_FocusWidget());
    if (!edit) return true;
    int start = 0, end = 0;
    TED_GetSel(edit, &start, &end);
    // Equal ends mean an empty selection, a mere caret, so there is nothing to copy.
    return start == end;
}

// Pasting needs both a clipboard text that is not empty and an edit to receive it; a grid whose
// editor is closed offers none.
bool S_NothingToPaste() {
    const char* clip = CLIP_GetText();
    return !(clip && *clip && S_ClipEdit(S_FocusWidget()));
}

// ---- Child windows of the main panel --------------------------------------------------------

bool S_NoHiddenChild(void* w) {
    void* main = w ? CWIN_GetMainWin(w) : WMGR_GetMainWin();
    void* panel = main ? WMGR_GetMainPanel() : nullptr;
    for (int i = 0; panel && i < RES_GetChildCount(panel); ++i) {
        void* child = RES_GetChild(panel, i);
        if (!WIN_IsExcluded(child) && !WIN_IsVisible(child)) return false;
    }
    return true;
}

// Unlike S_NoHiddenChild this counts excluded and visible children too, and with no window it
// holds at once.
bool S_NoChild(void* w) {
    void* main = w ? CWIN_GetMainWin(w) : nullptr;
    void* panel = main ? WMGR_GetMainPanel() : nullptr;
    return !panel || RES_GetChildCount(panel) == 0;
}

// ---- Document and attachment tests ----------------------------------------------------------

bool S_AcceptedOrReadOnly(void* w) {
    DTIDOC doc = DWIN_IsDWin(w) ? DWIN_GetDoc(w) : nullptr;
    if (!doc) return false;
    int kind = DtiVerifyDocKey(DtiGetDocumentKey(doc));
    const char* status = DtiGetStatusText(doc);
    return (kind == 1 || kind == 5) && status && STR_CompareNoCase(status, "ACCPT") == 0;
}

// Reads the window's key and not its document, so the result does not depend on a document being
// loaded.
bool S_KeyKind1(void* w) {
    if (!DWIN_IsDWin(w)) return false;
    const char* key = DWIN_GetDocKey(w);
    return key && DtiVerifyDocKey(key) == 1;
}

bool S_NoDocTextLookup(void* w) {
    if (!DWIN_IsDWin(w) || !DWIN_GetDocKey(w)) return true;
    DocKey key{};
    std::memcpy(&key, DWIN_GetDocKey(w), sizeof key);
    key.DocType[4] = '\0';
    std::string module = S_Translated(key.DocType);
    // Either of the two resources, DOCH_TEXT_LKup or DOCD_TEXT_LKup, is enough to keep the command
    // enabled.
    return !S_ResourceIn(w, module, "%.122s_TEXT_LKup", "DOCH") && !S_ResourceIn(w, module, "%.122s_TEXT_LKup", "DOCD");
}

// Table windows of type 1004 and 1005 pass without a look at the attachment data. Other table
// windows need their table to be open in the application's attachment information, while for a
// document window it is enough that this information exists.
bool S_NoAttachments(void* w) {
    if (!wkres::AsCWin(w)) return true;
    void* main = CWIN_GetMainWin(w);
    if (TWIN_IsTWin(w)) {
        int type = TWIN_GetType(w);
        if (type == 1004 || type == 1005) return false;
        ATTCHHANDLE att = CWIN_AppGetAttInfo(main, S_AppName(w));
        GTIVIEW view = TWIN_GetTableView(w);
        const char* table = view ? GtiGetTableName(view) : nullptr;
        return !att || !ATTCH_IsOpenTable(att, table ? table : "");
    }
    if (DWIN_IsDWin(w)) return CWIN_AppGetAttInfo(main, S_AppName(w)) == nullptr;
    return true;
}

// Sticky notes need the user's notes switched on ([DESKTOP] StickyNoteOn), the focus window
// active and a table, document or "SUSF" window.
bool S_NoStickyNotes(void* w) {
    if (!w || !WIN_IsActive(w)) return true;
    if (!TWIN_IsTWin(w) && !DWIN_IsDWin(w) && !S_IsSusfCWin(w)) return true;
    return !STNOTE_AreStickyNotesActive();
}

// ---- Evaluation -----------------------------------------------------------------------------

int S_Evaluate(DynEDRec* t, unsigned bit, void* argument) {
    void* w = S_FocusWindow();
    switch (bit) {
    case 0x1: return S_AcceptedOrReadOnly(w);
    case 0x2: return S_KeyKind1(w);
    case 0x4: return S_NoLookup();
    case 0x8: return DWIN_IsDWin(w) && DWIN_GetDoc(w) && DtiGetDocumentChangeStatus(DWIN_GetDoc(w)) == ' ';
    case 0x10: return S_NothingToCopy();
    case 0x20: return S_NothingToPaste();
    case 0x40: return S_NoHiddenChild(w);
    case 0x80: return S_NoChild(w);
    case 0x100: return !w || S_NoHiddenChild(w);
    case 0x200: return !w || S_NoChild(w);
    case 0x400: return !TWIN_IsTWin(w);
    case 0x800: return !DWIN_IsDWin(w);
    case 0x1000: return !S_IsSusfCWin(w);
    case 0x2000: return S_ExactlyTWin(w, 1001);
    case 0x4000: return S_ExactlyTWin(w, 1002);
    case 0x8000: return S_ExactlyTWin(w, 1003);
    case 0x10000: return S_ExactlyTWin(w, 1004) || S_ExactlyTWin(w, 1005);
    case 0x20000: return S_ExactlyTWin(w, 1005);
    case 0x40000: return S_NoStickyNotes(w);
    case 0x80000: return CWIN_GetCurTBar(WMGR_GetMainWin()) == nullptr;
    case 0x100000: return S_NoMultiLookup();
    case 0x4000000: return S_NoDocTextLookup(w);
    case 0x8000000: return S_NoAttachments(w);
    default: return t->userProc ? (t->userProc(t, bit, argument) ? 1 : 0) : 0;
    }
}

// The union has to be rebuilt from the entries, because a bit of a removed entry may still be
// needed by another: with masks 0x6 and 0x4, removing the first must leave 0x4.
void S_RecomputeWidgetEvents(DynEDRec* t) {
    t->widgetEvents = 0;
    for (const DynEntry& e : *t->widgets) t->widgetEvents |= e.mask;
}

// Removes entry i: the last entry takes its place.
void S_RemoveWidget(DynEDRec* t, size_t i) {
    (*t->widgets)[i] = t->widgets->back();
    // The removal changes the order of the list, so an index found earlier for the last entry is
    // no longer valid. The caller must pass an index inside the list.
    t->widgets->pop_back();
    S_RecomputeWidgetEvents(t);
}

// The pointers are cleared so that a second call deletes nothing, for instance if event 1 arrives
// after DYNED_Dispose has freed the lists. Afterwards new lists must be made before the table is
// used again.
void S_FreeLists(DynEDRec* t) {
    delete t->widgets;
    delete t->menus;
    t->widgets = nullptr;
    t->menus = nullptr;
}

}  // namespace

// May be called repeatedly: once the class is found registered under its name it returns 1. The
// base class and the notify procedure are set before the registration.
int DYNED_Install() {
    if (!g_dynEdClass.base) g_dynEdClass.base = RES_Class();
    if (CLASS_Find(g_dynEdClass.name) == &g_dynEdClass) return 1;
    CLASS_SetDefNfy(&g_dynEdClass, DYNED_DefNfy);
    return CLASS_Register(&g_dynEdClass);
}

int DYNED_LoadInit() { return RES_LoadModule("WKRES", "WKRES.dat"); }
CLASS_Rec* DYNED_Class() { return &g_dynEdClass; }

// The new table has empty lists and no menu entries; DYNED_SetDefaultLists adds the defaults. When
// no object could be made the null is passed on to the caller.
void* DYNED_Create() {
    DYNED_Install();
    void* table = CLASS_NewObject(&g_dynEdClass);
    DynEDRec* t = S_Table(table);
    if (t) {
        t->widgets = new std::vector<DynEntry>();
        t->menus = new std::vector<DynEntry>();
    }
    return table;
}

int DYNED_DefNfy(void* table, int event) {
    // At event 1 the lists are deleted before the base class gets the event, while the record can
    // still be reached through S_Table.
    if (event == 1)
        if (DynEDRec* t = S_Table(table)) S_FreeLists(t);
    return RES_DefNfy(table, event);
}

// Resets the whole table and not just the menu list: registered widgets and the user procedure are
// lost too, so a caller has to set its procedure and add its widgets afterwards. The unions are
// zeroed first because adding the defaults builds menuEvents up again.
void DYNED_SetDefaultLists(void* table) {
    DynEDRec* t = S_Table(table);
    if (!t) return;
    t->current = t->widgetEvents = t->menuEvents = 0;
    t->disablePending = 0;
    S_FreeLists(t);
    t->widgets = new std::vector<DynEntry>();
    t->menus = new std::vector<DynEntry>();
    t->userProc = nullptr;
    for (const DefaultBit& d : S_Defaults())
        for (int id : d.ids) DYNED_AddToMenuList(table, id, d.bit, 1);
}

// A widget has one entry at most. Adding it again widens the mask, and keep can be raised to 1 but
// not lowered: 0x4 with keep 0 followed by 0x100 with keep 1 gives one entry with mask 0x104 that
// stays.
void* DYNED_AddToWgtList(void* table, void* widget, unsigned mask, int keep) {
    DynEDRec* t = S_Table(table);
    if (!t) return table;
    int at = DYNED_SearchWgt(table, widget);
    if (at < 0) {
        t->widgets->push_back({RES_GetObjHandle(widget), 0, mask, keep});
    } else {
        DynEntry& e = (*t->widgets)[at];
        e.mask |= mask;
        if (keep == 1) e.keep = 1;
    }
    t->widgetEvents |= mask;
    t->disablePending = 1;
    return table;
}

// Follows the same merging rule as DYNED_AddToWgtList, with the command id as the key. S_Defaults
// relies on it for the ids that it lists under more than one bit.
void* DYNED_AddToMenuList(void* table, int id, unsigned mask, int keep) {
    DynEDRec* t = S_Table(table);
    if (!t) return table;
    int at = DYNED_SearchMenu(table, id);
    if (at < 0) {
        t->menus->push_back({0, id, mask, keep});
    } else {
        DynEntry& e = (*t->menus)[at];
        e.mask |= mask;
        if (keep == 1) e.keep = 1;
    }
    t->menuEvents |= mask;
    t->disablePending = 1;
    return table;
}

int DYNED_SearchWgt(void* table, void* widget) {
    DynEDRec* t = S_Table(table);
    RES_ObjHandle handle = RES_GetObjHandle(widget);
    // A zero handle is not searched for, so a widget without a handle is reported as absent. The
    // index returned is good only until the list next changes.
    for (size_t i = 0; t && handle && i < t->widgets->size(); ++i)
        if ((*t->widgets)[i].widget == handle) return static_cast<int>(i);
    return -1;
}

int DYNED_SearchMenu(void* table, int id) {
    DynEDRec* t = S_Table(table);
    for (size_t i = 0; t && i < t->menus->size(); ++i)
        if ((*t->menus)[i].id == id) return static_cast<int>(i);
    return -1;
}

int DYNED_IsEventSet(unsigned events, unsigned bit) { return (events & bit) ? 1 : 0; }

// Answers from the stored condition bits without evaluating anything, so the conditions must have
// been checked beforehand for the answer to fit the present focus.
int DYNED_IsMenuEventSet(void* table, int id) {
    DynEDRec* t = S_Table(table);
    return t && (DYNED_GetMenuEvents(table, id) & t->current) ? 1 : 0;
}

unsigned DYNED_GetMenuEvents(void* table, int id) {
    DynEDRec* t = S_Table(table);
    int at = DYNED_SearchMenu(table, id);
    // An id that is not listed has mask 0, and no condition can then disable it.
    return t && at >= 0 ? (*t->menus)[at].mask : 0;
}

unsigned DYNED_GetMenuAllEvents(void* table) { return S_Table(table) ? S_Table(table)->menuEvents : 0; }
unsigned DYNED_GetWgtAllEvents(void* table) { return S_Table(table) ? S_Table(table)->widgetEvents : 0; }
int DYNED_IsDisablePending(void* table) { return S_Table(table) ? S_Table(table)->disablePending : 0; }
unsigned DYNED_GetCurrentEvents(void* table) { return S_Table(table) ? S_Table(table)->current : 0; }

void DYNED_SetUserEventProc(void* table, DYNED_UserEventProc proc) {
    if (DynEDRec* t = S_Table(table)) t->userProc = proc;
}

DYNED_UserEventProc DYNED_GetUserEventProc(void* table) { return S_Table(table) ? S_Table(table)->userProc : nullptr; }

// Evaluates one condition and records it in current, setting or clearing just that bit. The
// argument matters only to a user procedure.
int DYNED_IdentifyEvent(void* table, unsigned bit, void* argument) {
    DynEDRec* t = S_Table(table);
    if (!t) return 0;
    int holds = S_Evaluate(t, bit, argument);
    if (holds) t->current |= bit;
    else t->current &= ~bit;
    return holds;
}

// Evaluates the bits in mask and leaves the others as they were. With current 0x14, mask 0x10 and
// a text now selected, bit 0x10 is cleared, current becomes 0x4 and the result is 1, which tells
// the caller that the enabling may need renewing.
int DYNED_CheckForEvents(void* table, unsigned mask) {
    DynEDRec* t = S_Table(table);
    if (!t) return 0;
    const uint32_t before = t->current;
    // The shift pushes the top bit out of the unsigned value, which makes it 0 and ends the loop
    // after the last bit.
    for (unsigned bit = 1; bit != 0; bit <<= 1)
        if (mask & bit) DYNED_IdentifyEvent(table, bit, nullptr);
    return t->current != before ? 1 : 0;
}

// Applies the stored condition bits to the registered widgets and then lets the toolbar refresh
// its own. It evaluates nothing, so DYNED_CheckForEvents has to run first.
void DYNED_EnableDisable(void* table) {
    DynEDRec* t = S_Table(table);
    if (!t) return;
    // Each widget present at the start is visited once, although entries move when others go.
    std::vector<RES_ObjHandle> visit;
    for (const DynEntry& e : *t->widgets) visit.push_back(e.widget);
    for (RES_ObjHandle handle : visit) {
        // Each handle is resolved and looked up again at its turn, since the widget may have been
        // destroyed or its entry moved or removed while earlier ones were handled.
        void* widget = RES_FromObjHandle(handle);
        int at = widget ? DYNED_SearchWgt(table, widget) : -1;
        if (at < 0) continue;
        DynEntry entry = (*t->widgets)[at];
        if (entry.mask & t->current) {
            VOBJ_Disable(widget);
            continue;
        }
        // A widget that is already enabled is sent event 121 in place of a second enable call.
        if (VOBJ_IsEnabled(widget)) RES_Notify(widget, 121);
        else VOBJ_Enable(widget);
        if (entry.keep == 0) S_RemoveWidget(t, static_cast<size_t>(at));
    }
    void* main = WMGR_GetMainWin();
    if (void* toolbar = main ? CWIN_GetCurTBar(main) : nullptr) HLTBR_RefreshEnabling(toolbar);
}

void DYNED_UpdateWgtList(void* table, void* window) {
    DynEDRec* t = S_Table(table);
    if (!t) return;
    // Runs from the end because a removal moves the last entry into the freed slot. With A, B and
    // C, removing B puts C into its place, and C has already been examined. Entries whose widget
    // no longer exists are dropped along with those of the window.
    for (size_t i = t->widgets->size(); i-- > 0;) {
        void* widget = RES_FromObjHandle((*t->widgets)[i].widget);
        if (!widget || VOBJ_GetWindow(widget) == window) S_RemoveWidget(t, i);
    }
}

void* DYNED_CreateDesktopObject() {
    void* table = DYNED_Create();
    DYNED_SetDefaultLists(table);
    return table;
}

// Frees the lists while the record is still valid and only then destroys the object; a pointer
// that is not a live table is ignored.
void DYNED_Dispose(void* table) {
    DynEDRec* t = S_Table(table);
    if (!t) return;
    S_FreeLists(t);
    RES_Destroy(table);
}
