// The menu bar every window shares: menus prepared when they drop down (the Window menu's list of
// open windows, the toolbar check item, texts that carry a command, the Applications cascade) and
// the dispatcher that turns a chosen item's id into an action.
#include <algorithm>
#include <map>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/datawin/imdemo.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/goto.h"
#include "dkl/shell/hlnav.h"
#include "dkl/listings/listing.h"
#include "dkl/shell/nmbar.h"
#include "dkl/shell/wmgr_doc.h"
#include "dkl/tools/actn.h"
#include "dkl/shell/chelp.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/shell/hlbm.h"
#include "dkl/shell/nmbar_launch.h"
#include "dkl/shell/stnote.h"
#include "dkl/tools/cmplx.h"
#include "dkl/tools/mbox.h"
#include "dkl/tools/openlist.h"
#include "dkl/tools/options.h"
#include "dkl/tools/pwd.h"
#include "dkl/tools/spad.h"
#include "dkl/tools/todolist.h"
#include "wkres/widgets/widgets.h"
#include "platform/kit/utf8.h"
#include "platform/os/os.h"
#include "platform/routeview/routeview.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/fwin.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/crosscalls.h"
#include "wkres/appwin/twin.h"
#include "wkres/appwin/useropts.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

using dkl_bits::InfoAlert;

// The ids from kFirstApp up to, but not including, kAppLimit belong to the Applications cascade:
// 1728 - 1712 = 16, which is kMaxApps, so these three must change together. kDocTypeOffset is no
// id but a byte offset into a document key, and kPlainWindows is the highest number the plain part
// of the window list reaches.
enum {
    kWindowsItem = 1554, kWindowItem = 3000, kAddBookmark = 1609, kToolbarItem = 65495, kScratchPad = 65411,
    kConnections = 65456, kDocTypeOffset = 17, kFirstApp = 1712, kAppLimit = 1728, kMaxApps = 16, kPlainWindows = 10,
};


// Whether one of the window's fields holds the keyboard focus (the field whose text a command
// such as Document text is about).
bool S_HasFocusedField(void* window) {
    // Focus on the window itself does not count; it must be on another object that lies in this
    // window.
    void* focus = VOBJ_GetFocus();
    return window && focus && focus != window && VOBJ_GetWindow(focus) == window;
}

// The command texts the menus' items carry as data, by menu: made here, freed with their item or
// with the menu.
std::map<void*, std::set<char*>> g_owned;

// The pointer travels as the item's integer data. The set under the menu records which data values
// are texts made here, as other items carry data of another kind, such as window pointers.
intptr_t S_OwnedText(void* menu, const std::string& text) {
    char* copy = STR_Dup(text.c_str(), -1);
    g_owned[menu].insert(copy);
    return reinterpret_cast<intptr_t>(copy);
}

void S_FreeOwned(void* menu, intptr_t data) {
    auto it = g_owned.find(menu);
    if (it == g_owned.end()) return;
    char* text = reinterpret_cast<char*>(data);
    // Only a pointer found in the set is released, so null or data that was not made here passes
    // through untouched, and a second call for the same text does nothing.
    if (it->second.erase(text)) STR_Dispose(text);
}

void S_FreeAllOwned(void* menu) {
    auto it = g_owned.find(menu);
    if (it == g_owned.end()) return;
    for (char* text : it->second) STR_Dispose(text);
    // The entry goes along with its texts; otherwise a later menu created at the same address
    // would inherit dangling pointers.
    g_owned.erase(it);
}

// The document requests of the menu and the mode each one runs with; 0 for other ids.
char S_DocRequestMode(int id) {
    // NMBAR_MItemSelected uses the result as a branch condition, so 0 lets the search go on. For
    // example 2033 gives 'K' and 2035 gives 'A', while 2039, 2042 and 2062 give 0 and reach their
    // own branches.
    for (int k : {2004, 2005, 2033, 2036, 2053, 2060, 2061})
        if (id == k) return 'K';
    for (int a : {2032, 2035, 2037, 2041, 2044, 2045, 2048, 2049, 2050, 2052, 2055, 2057, 2058, 2059})
        if (id == a) return 'A';
    return 0;
}

// Saving the user's default field values of a document window: the widgets hand over their
// edits, an existing defaults file is overwritten only when the user agrees.
void S_SaveDocDefaults(void* w) {
    RES_Notify(w, 10003);
    PANEL_PropagateNfy(w, 10001);
    // A window without a document or a key skips the question and goes straight to the closing
    // notification.
    if (DWIN_GetDoc(w) && DWIN_GetDocKey(w)) {
        // The type field holds at most four characters and need not end in a NUL, hence strnlen.
        // Padding blanks are cut off, so "AB  " becomes "AB" and the file looked for is ABDFT.INI.
        std::string type(DWIN_GetDocKey(w) + kDocTypeOffset, strnlen(DWIN_GetDocKey(w) + kDocTypeOffset, 4));
        while (!type.empty() && type.back() == ' ') type.pop_back();
        if (!type.empty() && !os::FindFile(type + "DFT.INI", os::SearchPath("HL_PATH")).empty()) {
            ALRTW_Alert* ask = ALRTW_DefQuestionAlrtW("Default File already Exists, Overwrite ?");
            int answer = ALRTW_Process(ask, nullptr);
            ALRTW_Release(ask);
            if (answer != ALRTW_YES) return;
        }
    }
    RES_NotifyData(w, 10043, nullptr);
}

// The menu's client pointer serves as a plain flag. S_SetPrepared stores the number 1 in it, which
// is not an address and must not be followed.
bool S_Prepared(void* menu) { return RES_GetClient(menu) != nullptr; }
void S_SetPrepared(void* menu) { RES_SetClient(menu, reinterpret_cast<void*>(1)); }

// The title must match the item text with its ampersand. A missing bar or title gives null, so
// callers can pass on whatever bar they have.
void* S_FindMenu(void* bar, const char* title) {
    int at = bar ? MENU_FindItemText(bar, title) : -1;
    return at >= 0 ? MENU_GetSubMenu(bar, MENU_GetItemId(bar, at)) : nullptr;
}

// Gives the File menu that holds the Applications item, not the cascade itself, which may not
// exist yet. The id is set only when the result is not null.
void* S_AppsItemMenu(void* bar, int* id) {
    void* file = S_FindMenu(bar, "&File");
    int at = file ? MENU_FindItemText(file, "Applica&tions") : -1;
    if (at < 0) return nullptr;
    *id = MENU_GetItemId(file, at);
    return file;
}

int S_DatAppCount() { return CWIN_OptionsTotalDatApplications(); }

// "{command}text": the data becomes the command and the text what follows "}".
void S_SplitCommand(void* menu, int id) {
    // "{calc}Calculator" has its braces at 0 and 5, so the data becomes "calc" and the text
    // "Calculator". Anything before the opening brace is dropped, and a text without a full pair
    // of braces stays as it is.
    std::string text = MENU_GetItemText(menu, id) ? MENU_GetItemText(menu, id) : "";
    size_t open = text.find('{'), close = open == std::string::npos ? open : text.find('}', open);
    if (close == std::string::npos) return;
    MENU_SetItemData(menu, id, S_OwnedText(menu, text.substr(open + 1, close - open - 1)));
    MENU_SetItemText(menu, id, text.substr(close + 1).c_str());
}

void S_RecordDatApps(void* bar) {
    int id = 0;
    void* file = S_AppsItemMenu(bar, &id);
    // An array that already exists ends the call, so the recording happens once. It has to come
    // before the user's entries are added, or they would be recorded as resource applications too.
    if (!WMGR_IsMainWin(WMGR_GetMainWin()) || !file || CWIN_OptionsGetDatAppArray()) return;
    DynArray* apps = CWIN_OptionsSetDatAppArray();
    if (!apps) return;
    void* cascade = MENU_GetSubMenu(file, id);
    if (!cascade) {
        // With no cascade in the resource there is nothing to record. An empty one is attached
        // with this file's handler, so that it is prepared like the other menus when it drops.
        cascade = MENU_Create();
        RES_SetNfy(cascade, NMBAR_MenuDefNfy);
        MENU_AttachSubMenu(file, id, cascade);
        return;
    }
    for (int i = 0; i < MENU_GetCount(cascade); ++i) {
        int itemId = MENU_GetItemId(cascade, i);
        const char* text = MENU_GetItemText(cascade, itemId);
        // S_Pass calls this before it splits any texts, so the copy still has its braced command
        // in front.
        if (text && *text && itemId != 0) ARR_Set(apps, ARR_Append(apps, sizeof(char*)), strdup(text));
    }
}

void S_AddUserApps(void* cascade) {
    const int resApps = S_DatAppCount();
    for (int i = 0; i < kMaxApps - resApps && i < CWIN_OptionsTotalUserApplications(); ++i) {
        // User entries are numbered after the resource ones. With 3 resource applications the
        // first user entry gets 1712 + 3 + 0 = 1715, and no more than 13 are looked at. An entry
        // without braces is skipped but still uses up its id.
        const int id = kFirstApp + resApps + i;
        std::string entry = CWIN_OptionsGetNthApplication(i) ? CWIN_OptionsGetNthApplication(i) : "";
        size_t open = entry.find('{'), close = open == std::string::npos ? open : entry.find('}', open);
        if (id >= kAppLimit || close == std::string::npos) continue;
        MENU_AppendItem(cascade, id, entry.substr(close + 1).c_str(), S_OwnedText(cascade, entry.substr(open + 1, close - open - 1)));
    }
}

// The user entries go from the end of the cascade: every item whose id lies past the resource
// applications' (an entry without braces leaves a gap in the ids, so the items are counted by id,
// not by the last id).
void S_RefreshUserApps(void* cascade) {
    const int firstUser = kFirstApp + S_DatAppCount();
    for (int id = MENU_Last(cascade); id >= firstUser && id < kAppLimit; id = MENU_Last(cascade)) {
        // The data can be reached only through the item, so its text is released before the item
        // is deleted.
        S_FreeOwned(cascade, MENU_GetItemData(cascade, id));
        MENU_DeleteItem(cascade, id);
    }
    S_AddUserApps(cascade);
}

// S_Pass calls this after the general enabling, so for the ids listed here the state set here is
// the one that stays. With no active window, the bookmark and manual route items are disabled.
void S_SpecialStates(void* menu, int id) {
    void* active = WPNL_GetActive(WMGR_GetMainPanel());
    switch (id) {
    case kAddBookmark:
        MENU_SetItemEnabled(menu, id, active && (TWIN_IsTWin(active) || DWIN_IsDWin(active)) ? 1 : 0);
        break;
    case 1694: MENU_SetItemCheck(menu, id, HLNAV_GetSaveOnExitState()); break;
    case 1695: MENU_SetItemCheck(menu, id, CWIN_GetNavWinMinimize()); break;
    case 4359: {
        bool on = active && (DWIN_IsDWin(active) ||
                             (TWIN_IsTWin(active) && (TWIN_GetType(active) == 1004 || TWIN_GetType(active) == 1005)));
        MENU_SetItemEnabled(menu, id, on ? 1 : 0);
        break;
    }
    // The item is of use only as the parent of a cascade, so it is enabled once a submenu hangs on
    // it.
    case kConnections: MENU_SetItemEnabled(menu, id, MENU_GetSubMenu(menu, id) ? 1 : 0); break;
    default: break;
    }
}

// The work unit a transaction table window stands for: its client text, 16 characters or nothing.
std::string S_WorkUnitText(void* w) {
    const char* text = static_cast<const char*>(RES_GetClient(w));
    // A limit of 17 is enough to tell 16 characters from more: a longer text stops the count at 17
    // and is refused without being read to its end.
    if (!text || strnlen(text, 17) != 16) return {};
    return text;
}

bool S_IsTransactionTWin(void* w) { return TWIN_GetType(w) == 1004 || TWIN_GetType(w) == 1005; }

// The 18-byte key of a work unit: its first 4 characters and a NUL, its other 12 and a NUL.
std::string S_WorkUnitKey(const std::string& unit) { return unit.substr(0, 4) + '\0' + unit.substr(4, 12) + '\0'; }

// The application a document is opened in: the window's own, or from a window of no application
// (the main window, the navigator) the first connected one of the desktop.
const char* S_DocumentApp(const char* app) {
    // The result points at the caller's text or at the name in the list's record, so it should be
    // used at once and not kept or freed. It is "" when no application is connected.
    if (app && *app) return app;
    void* mainWin = WMGR_GetMainWin();
    HlLst* apps = mainWin ? CWIN_GetListOfApp(mainWin) : nullptr;
    for (HlLstElt* e = apps ? apps->head : nullptr; e; e = e->next) {
        const char* name = static_cast<LogicalAppRec*>(e->data)->logicalName;
        if (name && CWIN_AppIsConnected(mainWin, name)) return name;
    }
    return "";
}

QUORSESSION S_AppSession(const char* app) { return CWIN_AppGetQUORSession(WMGR_GetMainWin(), app); }

// A document window routes by its own key under "SUSF". A transaction table needs a session first,
// to look up the category of its work unit. Any other window is refused unless the active window
// is a navigator, which then handles the request itself.
void S_ManualRoute(void* w, const char* app) {
    if (DWIN_IsDWin(w)) {
        ROUTEVIEW_ManualRoute(app, "SUSF", DWIN_GetDocKey(w));
    } else if (TWIN_IsTWin(w)) {
        if (!S_IsTransactionTWin(w)) return STBAR_SetHighlightText("'Manual Route' not available");
        std::string unit = S_WorkUnitText(w);
        if (unit.empty()) return;
        QUORSESSION session = S_AppSession(app);
        if (!session) return STBAR_SetHighlightText("Error handling manual route information.");
        char category[16] = {};
        WftiGetWorkUnitWorkCategory(session, unit.c_str(), category, nullptr);
        // The temporary key lives until the end of this statement, so its data() is valid for the
        // length of the call and no longer.
        ROUTEVIEW_ManualRoute(app, category, S_WorkUnitKey(unit).data());
    } else if (void* active = WPNL_GetActive(WMGR_GetMainPanel()); active && HLNAV_IsWinNavigator(active)) {
        WORKLIST_HandleManualRoute(active);
    } else {
        STBAR_SetHighlightText("'Manual Route' not available");
    }
}

void S_TrackWorkInProgress(void* w, const char* app) {
    // The class is compared exactly here, so a window of a class derived from the document
    // window's does not take this path.
    if (RES_GetClass(w) == DWIN_Class()) return SUSF_ShowWorkUnitStatus(DWIN_GetDocKey(w), w);
    std::string unit = TWIN_IsTWin(w) && S_IsTransactionTWin(w) ? S_WorkUnitText(w) : std::string();
    if (unit.empty()) return STBAR_SetHighlightText("'Track Work In Progress' not available");
    QUORSESSION session = S_AppSession(app);
    if (!session) return STBAR_SetHighlightText("Error handling work progress information.");
    char category[16] = {};
    // A nonzero result is reported as a unit outside the workflow; the status window opens only
    // after a zero.
    if (WftiGetWorkUnitWorkCategory(session, unit.c_str(), category, nullptr) != 0)
        return STBAR_SetHighlightText("Work unit not in workflow.");
    GLIM_ShowWorkUnitStatus(S_WorkUnitKey(unit).data(), session, category, unit.c_str());
}

// A chosen path becomes the desktop's document selection default file (kept with malloc, freed with free()).
void S_ChangeDocPrefFile(void* w) {
    // Null means no file was chosen, and the current setting stays.
    char* path = DPREF_SelectPrefFile(CWIN_GetDocPrefFileName(w), "Change Document Selection Default File", 1);
    if (!path) return;
    char* before = CWIN_GetDocPrefFileName(w);
    // The old pointer is fetched before this call and freed after it, so the desktop does not hold
    // a freed name in between. The chosen path is duplicated because it is released with
    // STR_Dispose, while the stored name must suit free().
    CWIN_SetDocPrefFileName(w, strdup(path));
    STR_Dispose(path);
    std::free(before);
}

void S_RefreshAppsCascade(void* bar) {
    int id = 0;
    void* file = S_AppsItemMenu(bar, &id);
    void* cascade = file ? MENU_GetSubMenu(file, id) : nullptr;
    if (cascade) S_RefreshUserApps(cascade);
}

// Brings a menu's items up to date. The first pass also records the resource applications and
// splits the braced texts; later passes only renew the enabled and checked states.
void S_Pass(void* menu, bool first) {
    void* mainWin = WMGR_GetMainWin();
    if (first) S_RecordDatApps(WIN_GetMenuBar(mainWin));
    if (!mainWin) return;
    void* dynEd = CWIN_GetDynED(mainWin);
    if (!dynEd) return;
    DYNED_CheckForEvents(dynEd, DYNED_GetMenuAllEvents(dynEd));
    // A navigator submenu is recognised by its first item alone. It is updated by the navigator
    // and gets none of the item handling below.
    if (MENU_GetCount(menu) > 0 && HLNAV_IsNavSubMItem(MENU_GetItemId(menu, 0))) {
        HLNAV_UpdateActObjSubMenu(menu, MENU_GetItemId(menu, 0));
        return;
    }
    for (int i = 0; i < MENU_GetCount(menu); ++i) {
        int id = MENU_GetItemId(menu, i);
        // The window items share one id, so a call by id could not tell them apart; they are left
        // out.
        if (MENU_IsSeparatorAt(menu, i) || id == kWindowItem) continue;
        if (first) S_SplitCommand(menu, id);
        // The sense is inverted: an item whose event is set in the editor becomes disabled.
        MENU_SetItemEnabled(menu, id, DYNED_IsMenuEventSet(dynEd, id) ? 0 : 1);
        S_SpecialStates(menu, id);
    }
}

std::string S_ItemText(int number, const char* title) {
    // The text is copied with its closing NUL into a writable buffer, because the blanks are
    // squeezed in place.
    std::vector<char> buffer(strlen(title ? title : "") + 1);
    memcpy(buffer.data(), title ? title : "", buffer.size());
    WMGR_EnsureOneSpaceOnly(buffer.data());
    std::string t = buffer.data();
    if (kitcore::Utf8Count(t) > 50) t = t.substr(0, kitcore::Utf8Prefix(t, 48)) + "...";   // characters, kept whole
    // Number 3 and "Ledger" give "&3 Ledger". A title of 60 characters keeps its first 48 and gets
    // three dots.
    return "&" + std::to_string(number) + " " + t;
}

// A window's item: its number and title, the window as data, a check mark when it is iconified or
// active. Items of the list share the id 3000, so they are set by position.
void S_AppendWindow(void* menu, int number, void* window) {
    int at = MENU_AppendItem(menu, kWindowItem, S_ItemText(number, WIN_GetTitle(window)).c_str(),
                             reinterpret_cast<intptr_t>(window));
    int state = WIN_GetShowState(window);
    MENU_SetItemCheckAt(menu, at, MENU_ITEM_CHECK, state == WIN_SHOW_MINIMIZED || WIN_IsActive(window));
}

void S_RemoveWindowItems(void* menu) {
    // Going from the end keeps the positions still to be visited unchanged when an item is
    // deleted.
    for (int i = MENU_GetCount(menu) - 1; i >= 0; --i) {
        if (MENU_IsSeparatorAt(menu, i) || MENU_GetItemId(menu, i) != kWindowItem) continue;
        if (void* sub = MENU_GetSubMenuAt(menu, i)) {
            S_RemoveWindowItems(sub);
            // The emptied cascade is detached before it is disposed of, so the item is not left
            // pointing at a freed menu.
            MENU_AttachSubMenuAt(menu, i, nullptr);
            MENU_Dispose(sub);
        }
        MENU_DeleteItemAt(menu, i);
    }
    // Once the window items are gone, the separators S_BuildWindowList put before and between them
    // lie together at the end. Dropping them keeps them from piling up with each drop. This needs
    // the "Windows..." item to be removed beforehand, since it would stand behind them.
    while (MENU_GetCount(menu) > 0 && MENU_IsSeparatorAt(menu, MENU_GetCount(menu) - 1))
        MENU_DeleteItemAt(menu, MENU_GetCount(menu) - 1);
}

// The business-function label of a window ("" for a window of no business function); the label
// text the business function gives is new, so it is copied and released here.
std::string S_Label(void* window) {
    // The cast is valid only after the class test, so the order of the two conditions matters.
    if (!CWIN_IsCWin(window) || !static_cast<CWinRec*>(window)->bfuncInfo) return "";
    const char* label = CWIN_GetBFuncLabel(window);
    std::string text = label ? label : "";
    if (label) PTR_Dispose(const_cast<char*>(label));
    return text;
}

// A text with its letters folded once: sorting by it orders as STR_CompareNoCase does.
std::string S_Folded(const char* text) {
    std::string folded = text ? text : "";
    // Only the letters A to Z change; the bytes of other UTF-8 characters pass through as they
    // are.
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// Rebuilds the window list: windows that share a business-function label go into one cascade, and
// the rest stand in the menu itself. The items carry the window pointers without owning them, so
// the list is made anew at each drop.
void S_BuildWindowList(void* menu) {
    void* mainWin = WMGR_GetMainWin();
    DynArray* open = NMBAR_BuildOWArray(mainWin);
    S_RemoveWindowItems(menu);
    if (!open) return;
    struct Labelled {
        std::string label, key;
        void* window;
    };
    std::vector<Labelled> labelled;
    std::vector<void*> plain;
    for (int i = 0; i < ARR_Count(open); ++i) {
        void* w = ARR_Get(open, i);
        std::string label = S_Label(w);
        if (label.empty())
            plain.push_back(w);
        else
            labelled.push_back({label, S_Folded(label.c_str()), w});
    }
    // Sorting brings equal labels next to each other, which the grouping loop below relies on.
    // Being stable, it also keeps the title order from NMBAR_BuildOWArray within each label.
    std::stable_sort(labelled.begin(), labelled.end(), [](const Labelled& a, const Labelled& b) { return a.key < b.key; });
    int n = 0;
    if (!labelled.empty() || !plain.empty()) MENU_AppendItem(menu, 0, nullptr, 0);
    for (size_t i = 0; i < labelled.size();) {
        const Labelled& first = labelled[i];
        void* cascade = MENU_Create();
        int k = 1;
        // This inner loop advances the outer index, so each round of the outer loop takes a whole
        // group. Numbers in a cascade start again at 1.
        for (; i < labelled.size() && labelled[i].key == first.key; ++i) S_AppendWindow(cascade, k++, labelled[i].window);
        int at = MENU_AppendItem(menu, kWindowItem, S_ItemText(++n, first.label.c_str()).c_str(), 0);
        MENU_AttachSubMenuAt(menu, at, cascade);
    }
    if (!labelled.empty() && !plain.empty()) MENU_AppendItem(menu, 0, nullptr, 0);
    // The plain part stops after number 10; a window the kit finds no root for ends it too.
    for (size_t i = 0; i < plain.size() && n < kPlainWindows; ++i) {
        if (!WIN_GetRoot(plain[i])) break;
        S_AppendWindow(menu, ++n, plain[i]);
    }
    ARR_Dispose(open);
}

}  // namespace

// Prepares a menu just before it drops and then hands every event on to the default handler. The
// first drop does the one-time work and marks the menu as prepared; later drops only refresh it.
// Cascades created here get this same handler.
int NMBAR_MenuDefNfy(void* menu, int event) {
    if (event == KEV_DESTROY) S_FreeAllOwned(menu);
    if (event == KEV_MENU_DROP) {
        void* bar = WIN_GetMenuBar(WMGR_GetMainWin());
        if (bar && menu == S_FindMenu(bar, "&Window")) {
            int count = MENU_GetCount(menu);
            if (count > 0) {
                int lastId = MENU_GetItemId(menu, count - 1);
                // The "Windows..." item of the last drop stands at the end and has to go before
                // the list is rebuilt, so that the separators in front of it can be cleared. The
                // two fixed items are spared.
                if (lastId != kAddBookmark && lastId != kToolbarItem) MENU_DeleteItem(menu, lastId);
            }
            S_BuildWindowList(menu);
            MENU_AppendItem(menu, kWindowsItem, "Windows...", 0);
        }
        if (void* toolbar = bar && MENU_FindItem(menu, kToolbarItem) >= 0 ? CWIN_GetCurTBar(WMGR_GetMainWin()) : nullptr) {
            MENU_SetItemKind(menu, kToolbarItem, MENU_ITEM_CHECK);
            MENU_SetItemCheck(menu, kToolbarItem, VOBJ_IsHidden(toolbar) ? 0 : 1);   // checked while shown
        }
        int appsId = 0;
        void* file = S_AppsItemMenu(bar, &appsId);
        void* apps = file ? MENU_GetSubMenu(file, appsId) : nullptr;
        if (S_Prepared(menu)) {
            // The user's entries are made anew each time the cascade itself drops, so changed
            // options show without a restart.
            if (menu == apps) S_RefreshUserApps(menu);
            S_Pass(menu, false);
        } else {
            S_Pass(menu, true);
            // The pass above may have attached the cascade through S_RecordDatApps, so the lookup
            // made before it is out of date and is repeated.
            file = S_AppsItemMenu(bar, &appsId);
            if (file) {
                apps = MENU_GetSubMenu(file, appsId);
                if (!apps) {
                    apps = MENU_Create();
                    RES_SetNfy(apps, NMBAR_MenuDefNfy);
                    MENU_AttachSubMenu(file, appsId, apps);
                }
                if (!S_Prepared(apps)) {
                    // If the dropped menu is the cascade itself, it has just had its first pass.
                    // The pass comes before the user's entries are added, as these arrive with
                    // command and text already separated.
                    if (apps != menu) S_Pass(apps, true);
                    S_AddUserApps(apps);
                    S_SetPrepared(apps);
                }
            }
            S_SetPrepared(menu);
        }
    }
    return MENU_DefNfy(menu, event);
}

// The window's open child windows by title without regard to case, in one sort of titles folded
// once; windows of equal titles keep the kit's order.
DynArray* NMBAR_BuildOWArray(void* window) {
    // The caller owns the array and releases it with ARR_Dispose; the windows in it are not owned.
    // A null window gives null, while a window without suitable children gives an empty array.
    if (!window) return nullptr;
    struct Titled {
        std::string key;
        void* window;
    };
    std::vector<Titled> open;
    // Children are numbered from 1, unlike the array built from them.
    for (int i = 1, count = WIN_GetChildCount(window); i <= count; ++i) {
        void* child = WIN_GetChild(window, i);
        if (child && !WIN_IsExcluded(child) && CLASS_IsSubclass(RES_GetClass(child), WIN_Class()))
            open.push_back({S_Folded(WIN_GetTitle(child)), child});
    }
    std::stable_sort(open.begin(), open.end(), [](const Titled& a, const Titled& b) { return a.key < b.key; });
    DynArray* array = ARR_NewSized(static_cast<int>(open.size()));
    // ARR_Append makes room for one pointer and gives its index, which ARR_Set then fills.
    for (const Titled& t : open) ARR_Set(array, ARR_Append(array, sizeof(void*)), t.window);
    return array;
}

void NMBAR_RestoreOpenWindows(DynArray* array) {
    void* mainWin = WMGR_GetMainWin();
    // Raising from the last to the first leaves the first window of the array on top. The array
    // remains the caller's.
    for (int i = ARR_Count(array) - 1; i >= 0; --i) {
        void* w = ARR_Get(array, i);
        if (w != CWIN_GetEBoxWin(mainWin) && w != mainWin && w != HLNAV_GetMainNavWin()) WIN_Raise(w);
    }
}

void NMBAR_CloseWindow(void* window) {
    void* mainWin = WMGR_GetMainWin();
    if (!window || window == CWIN_GetEBoxWin(mainWin) || window == HLNAV_GetMainNavWin()) return;
    // A document window is not closed directly: the confirming call decides, so it may still be
    // open afterwards. The notifier flag is set beforehand here, as it is for table windows.
    if (DWIN_IsDWin(window)) {
        CWIN_SetNotifierFlag(window, 1);
        DWIN_ConfirmCloseUnsavedDoc(window);
        return;
    }
    if (TWIN_IsTWin(window)) CWIN_SetNotifierFlag(window, 1);
    WIN_Close(window);
}

int NMBAR_CloseOpenWindows() {
    void* mainWin = WMGR_GetMainWin();
    DynArray* open = NMBAR_BuildOWArray(mainWin);
    if (void* nav = HLNAV_GetMainNavWin()) {
        if (WIN_GetShowState(nav) == 2) WIN_Restore(nav);
        WIN_Raise(nav);
    }
    // The array was filled before any window closed, so the changing list of children does not
    // disturb the loop. The navigator was raised first, and NMBAR_CloseWindow skips it.
    for (int i = ARR_Count(open) - 1; i >= 0; --i) NMBAR_CloseWindow(ARR_Get(open, i));
    ARR_Dispose(open);
    return 1;
}

// Turns an item id into its action; the first matching branch wins. The result is 0 when there is
// no window to act on or a custom function took the command, and otherwise 1, even for an id that
// no branch knows. Only the navigator's range returns a result of its own.
int NMBAR_MItemSelected(void* window, int id, void* data) {
    if (!window && id == 0) return 0;
    void* mainWin = WMGR_GetMainWin();
    // The desktop's menu action window, when set, takes the place of the window passed in.
    void* w = CWIN_GetMenuActionWin(mainWin) ? CWIN_GetMenuActionWin(mainWin) : window;
    if (!w) return 0;
    const char* app = CWIN_IsCWin(w) ? CWIN_GetLogicalAppName(w) : nullptr;
    if (CWIN_IsCWin(w) && w != CWIN_GetMainWin(w) && !HLNAV_IsWinNavigator(w) && app) {
        // The application's own function sees the command first, and a result of 0 ends the
        // dispatch. The id is narrowed to 16 bits, so high ids arrive negative: 65495 becomes -41.
        // The main window and navigators are not offered to it.
        if (CWIN_MBarCustomFunc f = CWIN_AppGetMBarCustomFunc(w, app); f && f(w, static_cast<int16_t>(id), data) == 0)
            return 0;
    }
    auto in = [id](int a, int b) { return id >= a && id <= b; };
    if (id == 1001 || in(1003, 1029) || in(1041, 1043) || id == 1046) {
        TWIN_ExecuteAction(w, id);
    } else if (id == 1002) {
    } else if (id == 1538) {
        GOTO_GotoSetup(CWIN_GetGotoOpts(w), HLNAV_GetMainNavWin());
    } else if (id == 1546) {
        HLNAV_OpenNavigator(HLNAV_ACT_ALL, 0, nullptr);
    } else if (id == 4352 || in(4355, 4358)) {
        // The ids do not follow the navigator's numbers: 4352 opens 2, 4355 opens 4, 4356 opens 0,
        // 4357 opens 3 and 4358 opens 1.
        int n = id == 4352 ? 2 : id == 4355 ? 4 : id == 4356 ? 0 : id == 4357 ? 3 : 1;
        HLNAV_OpenNavigator(n, 0, nullptr);
    } else if (id == kWindowItem) {
        // The parent item of a label's cascade has the same id but no window as data, so choosing
        // it shows nothing.
        if (data) WIN_Show(data);
    } else if (id == 3001) {
        NMBAR_CloseOpenWindows();
    } else if (id == 65407) {
        void* main = CWIN_GetMainWin(w);
        // The status is cleared before the broadcast, and any window can object by setting it. The
        // main window closes only if it is still 0 afterwards.
        CWIN_SetQuitStatus(main, 0);
        CWIN_BroadcastToAll(main);
        if (CWIN_GetQuitStatus(main) == 0) WIN_Close(main);
    } else if (in(65409, 65410)) {
        if (void* f = WMGR_GetFocusField()) RES_Notify(f, id == 65409 ? 10007 : 10008);
    } else if (id == 65408) {
        void* f = WMGR_GetFocusField();
        // When the event at hand is Ctrl+X, the key is consumed in the focused field and neither
        // notification below is sent.
        if ((EVT_GetChar() == 'X' || EVT_GetChar() == 'x') && EVT_GetModifiers() == EVT_MOD_CTRL) {
            if (f) VOBJ_ConsumeKey(f);
        } else {
            if (f) RES_Notify(f, 10006);
            RES_NotifyData(w, 10051, nullptr);
        }
    } else if (id == kConnections) {
        InfoAlert("Connect Menu not initialized or not attached.");
    } else if (char mode = S_DocRequestMode(id)) {
        if (DWIN_IsDWin(w)) DWIN_ExecuteDTIRequest(w, id, mode, 0);
    } else if (id == 4359) {
        S_ManualRoute(w, app ? app : "");
    } else if (id == 4610) {
        S_TrackWorkInProgress(w, app ? app : "");
    } else if (id == 1541) {
        S_ChangeDocPrefFile(w);
    } else if (id == 1545) {
        ATTCH_LoadInit(w);
    } else if (id == 4353) {
        ROUTEVIEW_SetupOptions();
    } else if (id == 4354) {
        ROUTEVIEW_ManualNfy(w);
    } else if (id == 7007) {
        CWIN_DisplayHomeAttribute(w);
    } else if (id == 2039) {
        if (DWIN_IsDWin(w)) DWIN_ConfirmCloseUnsavedDoc(w);
    } else if (id == 2042 || id == 65520) {
        DocKey key{};
        if (id == 2042 && DWIN_IsDWin(w) && DWIN_GetDocKey(w)) {
            // A whole key's worth of bytes is copied and its third part then emptied, so the entry
            // window starts from the current document's other parts.
            std::memcpy(&key, DWIN_GetDocKey(w), sizeof key);
            key.DocPart3[0] = '\0';
        } else if (id == 65520) {
            // Only the first four characters of the item's data are taken as the type; missing
            // data leaves it empty.
            std::snprintf(key.DocType, sizeof key.DocType, "%.4s", data ? static_cast<const char*>(data) : "");
        }
        WMGR_OpenDocumentEntryWin(nullptr, reinterpret_cast<const char*>(&key), 0, 1, 1, w, S_DocumentApp(app));
    } else if (id == 2062) {
        if (DWIN_IsDWin(w)) WMGR_ReEnterDocument(w);
    } else if (in(65472, 65477)) {
        // The ids 65472 to 65476 become 10009 to 10013, but 65477 becomes 10015, because 10014
        // belongs to 65478 in the next branch.
        ACTN_ManipulateRow(w, id == 65477 ? 10015 : 10009 + (id - 65472));
    } else if (id == 65478) {
        RES_Notify(w, 10003);
        ACTN_ManipulateRow(w, 10014);
    } else if (id == 65479) {
        WMGR_GotoLineNumber(w);
    } else if (id == 65511) {
        S_SaveDocDefaults(w);
    } else if (id == 65523) {
        if (DWIN_IsDWin(w) && DWIN_GetDoc(w)) WMGR_OpenDocumentInfoWin(app ? app : "", nullptr, DWIN_GetDocKey(w));
        else InfoAlert(" You are not in a document.");
    } else if (id == 65488 || id == 65491) {
        WPNL_Arrange(WMGR_GetMainPanel());
    } else if (id == 65489 || id == 65492) {
        WPNL_Arrange2(WMGR_GetMainPanel());
    } else if (id == 65490 || id == 65493) {
        WPNL_Arrange3(WMGR_GetMainPanel(), 1);
    } else if (in(65508, 65510) || id == 65515) {
        // The pairs are not in step with the ids: 65508 sends 10017, 65509 sends 10016, 65510
        // sends 10018 and 65515 sends 10058.
        RES_NotifyData(w, id == 65508 ? 10017 : id == 65509 ? 10016 : id == 65510 ? 10018 : 10058, nullptr);
    } else if (id == 65512) {
        RES_NotifyData(w, 10044, nullptr);
    } else if (id == 65525) {
        if (S_HasFocusedField(w)) RES_NotifyData(w, 10035, nullptr);
        else InfoAlert(" You are not in a field. Click in a field, then choose Document text again.");
    } else if (in(4096, 4110)) {
        // The id itself travels in the pointer argument, so a receiver has to cast it back and not
        // follow it.
        RES_NotifyData(w, 10060, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
    } else if (id == 4608 || id == 4609) {
        if (RES_GetClass(w) == DWIN_Class()) {
            if (id == 4608) HLWFC_AddComments(w);
            else HLWFC_ViewComments(w);
        } else {
            InfoAlert(id == 4608 ? "Comments may only be added to Documents." : "Comments can only be viewed for Documents.");
        }
    } else if (id == 65522 || id == 65526) {
        void* opened = id == 65522 ? SUSF_OpenSuspenseFileWin("SUSF", app ? app : "", CWIN_GetMainWin(w), nullptr, nullptr, 1,
                                                               nullptr, 1, 0)
                                   : DPREF_OpenDocSelPrefSetup(app ? app : "");
        // Either opener may give null, in which case nothing is shown.
        if (opened) {
            WIN_Show(opened);
            SUSF_SetSeekLimitMessage(opened);
        }
    } else if (id == 65521) {
        GotoItem item{};
        // The size limit cuts a longer text to fit the field and keeps the closing NUL.
        snprintf(item.code, sizeof item.code, "%s", data ? static_cast<const char*>(data) : "");
        item.type = 'T';
        ACTN_OpenTableViewWin(w, &item, app ? app : "");
    } else if (id == 65527) {
        void* nav = HLNAV_GetMainNavWin();
        if (nav && (!WIN_IsVisible(nav) || !WIN_IsActive(nav))) {
            WIN_Show(nav);
        } else {
            STBAR_SetHighlightText("Navigator window already open.");
        }
    } else if (in(8192, 8217) && w == CWIN_GetMainWin(w)) {
        // Outside the main window this condition fails and no later branch takes these ids, so the
        // command does nothing and still returns 1.
        CWIN_CallAllMBarCustomFunc(id, data);
    } else if (in(1556, 1708) && id != kAddBookmark) {  // 1609 is the menu bar's own
        // The bookmark id 1609 lies inside this range and is kept out so that it reaches its own
        // branch further down.
        return HLNAV_MItemSelected(w, id, data);
    } else if (in(1281, 1290) || in(1297, 1313) || id == 1328) {
        SUSF_MenuAction(w, id, static_cast<const char*>(data));
    } else if (id == 1329 || in(2305, 2312)) {
        TLIST_MenuAction(w, id, static_cast<const char*>(data));
    } else if (in(4864, 4872)) {
        FWIN_Execute(w, id);
    } else if (id == 1554) {
        OPEN_LoadShow();
    } else if (id == 1553) {
        PASSWD_LoadShow();
    } else if (id == 1552) {
        OPTIONS_LoadShow(CWIN_GetMainWin(w));
    } else if (id == 7006) {
        SPAD_Win1LoadInit();
    } else if (id == 7008) {
        MBOX_OpenForWindow(w);
    } else if (id == 7010) {
        COUT_OpenWin("COUT");
    } else if (id == 7002) {
        TODO_LoadShow(ProfGetUserId(CWIN_GetProfile(CWIN_GetMainWin(w))));
    } else if (id == 65412 || id == 65413) {
        void* main = CWIN_GetMainWin(w);
        // The focused field is noted on the main window first, before the pad's function runs and
        // can move the focus.
        CWIN_SetDataSelectTed(main, WMGR_GetFocusField());
        if (id == 65412) SPAD_Win2LoadInit();
        else SPAD_NameSelectProc(main, MENU_GetItemText(MBAR_GetChoiceMenu(WIN_GetMenuBar(main)), id));
    } else if (id == 65414 || id == 65415) {
        if (id == 65414) CMPLX_Cut(w);
        else CMPLX_Copy(w);
    } else if (id == 65416) {
        CMPLX_Paste(w);
        RES_NotifyData(w, 10051, nullptr);
    } else if (in(1712, 1727) || in(3002, 3014) || id == 1542 || id == 1544) {
        // The range 1712 to 1727 is kFirstApp up to the id before kAppLimit, so entries of the
        // Applications cascade end up here.
        NMBAR_RunLaunchCommand(w, id, data);
    } else if (id == 1609) {
        HLBM_AddBookmark();
    } else if (id == 7001) {
        STNOTE_LoadInit(w);
    } else if (in(65457, 65471)) {
        CNCTM_ProcessSelect(MBAR_GetChoiceMenu(WIN_GetMenuBar(w)));
    } else if (id == 65495) {
        void* main = CWIN_GetMainWin(w);
        void* toolbar = main ? CWIN_GetCurTBar(main) : nullptr;
        // The second argument is the state wanted, so a hidden toolbar gets 1. Nothing happens
        // when the main window has no menu bar.
        if (toolbar && WIN_GetMenuBar(main)) HLTBR_Show(toolbar, VOBJ_IsHidden(toolbar) ? 1 : 0);
    } else if (id == 65496) {
        // The cascade takes up the user's current entries before the toolbar setup opens, without
        // waiting for the menu to drop.
        S_RefreshAppsCascade(WIN_GetMenuBar(WMGR_GetMainWin()));
        HLTBR_Setup(w);
    } else if (id == 7004 || id == 7005) {
        CWIN_SetDefaultWin(id == 7004 ? 1 : 0);
    } else if (id == 65504) {
        CHELP_QueryContentsHelpFromMBar(w, nullptr, nullptr);
    } else if (id == 65505) {
        CHELP_QueryFieldHelp(WMGR_GetFocusField());
    } else if (id == 65507) {
        WMGR_ShowProductInfoWin(CWIN_GetMainWin(w), nullptr);
    } else if (id == 65513) {
        CHELP_QueryHelpOnHelp(w, nullptr, nullptr);
    } else if (id == 65514) {
        CHELP_QueryWindowHelp(w);
    } else if (id == 65506) {
        ACTN_ShowHelp(w);
    }
    return 1;
}
