// GoTo requests: the window a GoTo item names opened by its type letter, the leaf variants that
// drive the last active table window with action 1008, and the open of the selected item with
// its failure messages.
#include <cstdio>
#include <cstring>
#include <string>

#include "dkl/hierarchy/bfimport.h"
#include "dkl/hierarchy/bhnav.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/goto.h"
#include "dkl/shell/wmgr_doc.h"
#include "dkl/listings/listing.h"
#include "dkl/shell/hlnav.h"
#include "dkl/tools/mbox.h"
#include "dkl/datawin/nfy.h"
#include "dkl/shell/dkl_bits.h"
#include "utilbox/elog.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/fwin.h"
#include "wkres/crosscalls.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres_access.h"

namespace {

using dkl_bits::TryInDkl;

using dkl_bits::InfoAlert;


int S_Letter(const GotoItem* item) { return item->type; }


// Action 1008 with the code in field 1 on the view, under a record; the alert and a silent
// failure when the host refuses.
void S_RequestLeaf(GTIVIEW view, const GotoItem* item, const char* function) {
    // The failure is carried out of the handler in a flag, so the alert and ERR_FailSilent come
    // after ElogCatch has ended. Both callers run this inside TryInDkl, which turns the failure
    // into a 0 result.
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "goto", function, "dkl", "executing a Leaf action from goto window");
    bool failed = false;
    ElogCatch(&rec, [&] {
        GtiSetActionRequest(view, 1008);
        GtiSetNthField(view, 1, item->code, &rec);
        return 0;
    }, [&] { failed = true; });
    if (failed) {
        InfoAlert(rec.text);
        ERR_FailSilent();
    }
}

}  // namespace

int ACTN_OpenTableViewWin(void* mainWin, const GotoItem* item, const char* appName) {
    if (!item || !appName) return 0;
    // Kept outside the lambda so that the failure branch can close a window that was opened but
    // could not be initialised.
    void* window = nullptr;
    bool ok = TryInDkl([&] {
        // The application's own table procedures are in force only while the window is being
        // opened and are put back straight afterwards.
        NFY_InstallTableDefNfyProcsDS(static_cast<DefNfyProcs*>(CWIN_AppGetDefNfyProcs(mainWin, appName)), 0);
        window = TWIN_OpenFromFile(item->code, mainWin, appName, "", 0);
        NFY_RestoreOIDefNfyProcs();
        if (!window) return;
        WMGR_SetWaitState(mainWin, 1);
        WIN_Init(window);
        RES_NotifyData(window, 10001, nullptr);
        WMGR_SetWaitState(mainWin, 0);
        WIN_Show(window);
    });
    if (!ok) {
        // The failure may have come before the lambda restored the procedures or ended the wait
        // state, so both are done again here.
        NFY_RestoreOIDefNfyProcs();
        WMGR_SetWaitState(mainWin, 0);
        if (window) WIN_Close(window);
        return 0;
    }
    return window ? 1 : 0;
}

int S_LeafToTable(const GotoItem* item) {
    void* mainWin = WMGR_GetMainWin();
    void* last = CWIN_GetLastActiveWin(mainWin);
    const char* lastApp = last && TWIN_IsTWin(last) ? CWIN_GetLogicalAppName(last) : nullptr;
    // Without a table window of the item's application there is no row to take data from, so the
    // item is opened plainly.
    if (!lastApp || strcmp(lastApp, item->appName) != 0) return ACTN_OpenTableViewWin(mainWin, item, item->appName);
    if (!CWIN_ResExists(mainWin, item->appName, item->code, "Win1", TWIN_Class())) return 0;
    GTIVIEW view = TWIN_GetTableView(last);
    const char* shown = view ? GtiGetTableName(view) : nullptr;
    // The window already shows this table, with case ignored. Returning 1 counts the request as
    // handled, so GOTO_OpenSelectedItem does not put its failure text over this message.
    if (shown && GOTO_CompareNoCase(shown, item->code) == 0) {
        WIN_Settle(last);
        STBAR_SetHighlightText("Cannot open existing table instance with data; Use \"Open\"");
        return 1;
    }
    void* opened = nullptr;
    bool ok = TryInDkl([&] {
        // The action and the code must be on the view before TWIN_Execute runs, and a refusal ends
        // the lambda before any window is made.
        S_RequestLeaf(view, item, "S_LeafToTable");
        WMGR_SetWaitState(mainWin, 1);
        RES_Notify(last, 10003);
        opened = TWIN_Execute(last);
        WMGR_SetWaitState(mainWin, 0);
        if (opened) {
            WMGR_SetWaitState(opened, 1);
            WIN_Init(opened);
            RES_NotifyData(opened, 10001, nullptr);
            WMGR_SetWaitState(opened, 0);
            WIN_Show(opened);
            WIN_Settle(mainWin);
        }
    });
    if (!ok) {
        // The wait state may still be on when a step fails. Only the new window is closed; the one
        // the request came from stays open.
        WMGR_SetWaitState(mainWin, 0);
        if (opened) WIN_Close(opened);
        return 0;
    }
    return 1;
}

// As S_LeafToTable for a free-form item: from a free-form window showing the form, the user is
// told to use Open; from a table window of the application, the leaf request opens the form.
int S_LeafToFForm(const GotoItem* item) {
    void* mainWin = WMGR_GetMainWin();
    void* last = CWIN_GetLastActiveWin(mainWin);
    bool fromTable = last && TWIN_IsTWin(last), fromForm = last && FWIN_IsFWin(last);
    const char* lastApp = fromTable || fromForm ? CWIN_GetLogicalAppName(last) : nullptr;
    if (!lastApp || strcmp(lastApp, item->appName) != 0) return ACTN_OpenFFViewWin(mainWin, item, item->appName);
    if (!CWIN_ResExists(mainWin, item->appName, item->code, "Win1", FWIN_Class())) return 0;
    if (fromForm) {
        FFTIVIEW form = FWIN_GetFFView(last);
        const char* shown = form ? FftiGetTableName(form) : nullptr;
        // From a form window only the form it shows gets the message. With any other form the
        // result is 0, and GOTO_OpenSelectedItem reports that the request could not be processed.
        if (!shown || GOTO_CompareNoCase(shown, item->code) != 0) return 0;
        WIN_Settle(last);
        STBAR_SetHighlightText("Cannot open existing table instance with data; Use \"Open\"");
        return 1;
    }
    GTIVIEW view = TWIN_GetTableView(last);
    bool ok = TryInDkl([&] {
        S_RequestLeaf(view, item, "S_LeafToFForm");
        RES_Notify(last, 10003);
        FWIN_ExecuteLeafFromTWIN(last);
    });
    return ok ? 1 : 0;
}

// Returns 1 when the item was opened or otherwise dealt with. A missing custom function, type O,
// an unknown letter and a failure caught by TryInDkl all give 0, and the caller chooses the
// message.
int GOTO_ExecuteGotoReq(const GotoItem* item, int leaf) {
    if (!item) return 0;
    void* mainWin = WMGR_GetMainWin();
    int result = 0;
    bool ok = TryInDkl([&] {
        switch (S_Letter(item)) {
        case 'C': {
            auto func = reinterpret_cast<GOTO_CustomFunc>(CWIN_AppGetGotoCustomFunc(mainWin, item->appName));
            result = func && func(item->p2, item, item->appName, item->p1) ? 1 : 0;
            break;
        }
        case 'T':
            result = leaf ? S_LeafToTable(item) : ACTN_OpenTableViewWin(mainWin, item, item->appName);
            break;
        case 'O':
            result = 0;
            break;
        case 'D': {
            DocKey key{};
            // At most the first four characters of the code become the document type, so "ABCDE"
            // gives "ABCD". The rest of the key stays zero.
            std::snprintf(key.DocType, sizeof key.DocType, "%.4s", item->code);
            result = WMGR_OpenDocumentEntryWin(nullptr, reinterpret_cast<const char*>(&key), 0, 1, 1, mainWin,
                                               item->appName) != nullptr;
            break;
        }
        case 'F':
            result = leaf ? S_LeafToFForm(item) : ACTN_OpenFFViewWin(mainWin, item, item->appName);
            break;
        case 'L':
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            result = GOTO_OpenListingReq(item, leaf, mainWin);
            break;
        default:
            result = 0;
        }
    });
    return ok ? result : 0;
}

void GOTO_OpenSelectedItem(void* lbox, int leaf) {
    void* navWin = lbox ? VOBJ_GetWindow(lbox) : nullptr;
    void* mainWin = WMGR_GetMainWin();
    // This setting minimises the navigator before the request, whatever its result.
    // GOTO_OPT_MINIMIZE below does so only after a success, and not a second time.
    if (navWin && CWIN_GetNavWinMinimize()) WIN_Minimize(navWin);
    GotoItem item{};
    if (!GOTO_GetSelectedTable(lbox, &item)) {
        STBAR_SetHighlightText("No table was selected");
        return;
    }
    if (GOTO_ExecuteGotoReq(&item, leaf)) {
        if ((CWIN_GetGotoOpts(mainWin) & GOTO_OPT_MINIMIZE) && navWin && !WIN_IsMinimized(navWin)) WIN_Minimize(navWin);
        return;
    }
    // Reached only on failure. Types D, O, P, Q and R get no message here, and a letter outside
    // the list, such as that of a blank item, ends in the alert.
    switch (S_Letter(&item)) {
    case 'C':
        // The two texts separate a custom function that failed from an application that has none
        // registered.
        STBAR_SetHighlightText(CWIN_AppGetGotoCustomFunc(mainWin, item.appName) ? "Unable to process request"
                                                                                 : "Custom code .DLL not Loaded");
        break;
    case 'D': case 'O': case 'P': case 'Q': case 'R':
        break;
    case 'F': STBAR_SetHighlightText("Unable to process request"); break;
    case 'L': STBAR_SetHighlightText("Transaction Listing window could not be loaded"); break;
    case 'S': STBAR_SetHighlightText("Suspense file could not be loaded"); break;
    case 'T': STBAR_SetHighlightText("Table could not be loaded"); break;
    default: InfoAlert("Invalid Table Type specified in Goto DataBase file");
    }
}

// Builds a window record from the selected item and makes it the pending paste window. The
// description serves as section and resource name, the code as label and code.
void GOTO_CopyItemToPaste(void* lbox, int drag) {
    GotoItem item{};
    if (!GOTO_GetSelectedTable(lbox, &item)) return;
    BFWindowRec* window = BHIR_NewWinRec();
    BHIR_SetWinSectionName(window, item.description);
    BHIR_SetWinState(window, BHIR_STATE_FROM_GOTO);
    BHIR_SetWinLabel(window, item.code);
    BHIR_SetWinAppl(window, item.appName);
    BHIR_SetWinCode(window, item.code);
    BHIR_SetWinResName(window, item.description);
    BHIR_SetWinKind(window, item.type);
    BHIR_SetWinNumber(window, 0);
    NodePrivateData* data = BHNAV_SetPasteWindow(window);
    // A drag needs the node data that BHNAV_SetPasteWindow returned. Without it the item is still
    // pending for a paste, but no drag starts.
    if (drag && data) HLNAV_BeginDragToNavigator(VOBJ_GetWindow(lbox), HLNAV_ACT_GOTO, HLNAV_ACT_BFUNC, data, 1);
}

// Runs the action already set on the view. It returns a window only when a new view came back and
// was opened; null covers a refreshed view, a warning and a caught failure alike.
void* S_TViewExecute(GTIVIEW view, void* mainWin, const GotoItem* item) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "goto", "S_TViewExecute", "dkl", "executing an action against a table view window");
    // Declared before the try, so that the handler below can tell how far the work had got.
    GTIVIEW newView = nullptr;
    void* window = nullptr;
    TryFrame frame("dkl");
    try {
        bool failed = false;
        int result = 0;
        WMGR_SetWaitState(mainWin, 1);
        ElogCatch(&rec, [&] {
            result = GtiExecute(view, view, &newView, &rec);
            return 0;
        }, [&] { failed = true; });
        WMGR_SetWaitState(mainWin, 0);
        if (failed) {
            InfoAlert(rec.text);
            ERR_FailSilent();
        }
        if (result == GTI_RESULT_NEW_VIEW) {
            const char* table = newView ? GtiGetTableName(newView) : nullptr;
            // The new view gets a window only if the application has one for its table. Otherwise
            // the view is closed here, because no window will take it over.
            if (table && CWIN_ResExists(mainWin, item->appName, table, "Win1", TWIN_Class())) {
                window = TWIN_Open(newView, mainWin, item->appName, 0);
                return window;
            }
            WMGR_SetWaitState(mainWin, 1);
            if (newView) GtiCloseTableView(&newView, nullptr);
            WMGR_SetWaitState(mainWin, 0);
            ERR_Warn("msgs", 0);
            return nullptr;
        }
        // The view is already on screen, so the open windows are told to refresh and there is
        // nothing new to return.
        if (result == GTI_RESULT_VIEW_SHOWN) {
            ViewRefreshRec refresh{newView, 1};
            WIN_ForEach(TWIN_SendRefreshNfy, &refresh);
            return nullptr;
        }
        ERR_Fatal("Unable to open this Window");
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        WMGR_SetWaitState(mainWin, 1);
        // Closes a view only if it is new, is not the caller's own and has no window. Once a
        // window exists, that is closed instead.
        if (newView && newView != view && !window) GtiCloseTableView(&newView, nullptr);
        WMGR_SetWaitState(mainWin, 0);
        if (window) WIN_Close(window);
        return nullptr;
    }
}

void GOTO_MenuBoxOpenSelected(void* lbox) {
    GotoItem item{};
    if (!GOTO_GetSelectedTable(lbox, &item)) {
        BFIMP_FlashMessage("Item not selected");
        return;
    }
    void* navWin = VOBJ_GetWindow(lbox);
    auto* rec = static_cast<MBoxNavRec*>(HLNAV_GetMenuBoxRec(navWin));
    // The view comes from the record that GOTO_NAV_InitMenuBox attached to the window; without it
    // there is nothing to run the action on.
    if (!rec || !rec->view) {
        STBAR_SetHighlightText("Unable to open this Window");
        return;
    }
    // strnlen bounds the read in case the code fills its array without a terminator.
    std::string code(item.code, strnlen(item.code, sizeof item.code));
    // Cuts trailing blanks, so "AB10  " becomes "AB10". For a code of blanks alone the search
    // gives npos, adding 1 makes 0, and the whole text is erased.
    code.erase(code.find_last_not_of(' ') + 1);
    GtiSetActionRequest(rec->view, 1008);
    GtiSetNthField(rec->view, 1, code.c_str(), nullptr);
    void* mainWin = WMGR_GetMainWin();
    void* window = S_TViewExecute(rec->view, mainWin, &item);
    // Null also covers a view that was merely refreshed, so no message is added here.
    if (!window) return;
    TryFrame frame("dkl");
    try {
        // When the navigator does not belong to the main window, the new window is placed under
        // the main panel before it is initialised and shown.
        if (WIN_GetRoot(navWin) != mainWin) WMGR_SetParentWin(window, mainWin, WMGR_GetMainPanel(), 3);
        WMGR_SetWaitState(mainWin, 1);
        WIN_Init(window);
        RES_NotifyData(window, 10001, nullptr);
        WMGR_SetWaitState(mainWin, 0);
        WIN_Show(window);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        // The failure may have struck while the wait state was on, so it is ended before the
        // unfinished window is closed.
        WMGR_SetWaitState(mainWin, 0);
        WIN_Close(window);
    }
}
