// The error-box window ("EBox"."Win1") and its list box: loading, the procedures, drawing the
// rows of the content it borrows, help on a message, following the active window, and the
// retrievals that refill a window's content and refresh the box and the status bar.
#include <cstring>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/datawin/hlp.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

// Keeps the error box showing the messages of the current window. The box only borrows a pointer
// to another window's content: EBOX_SetSourceWin swaps that pointer, while the retrievals refill a
// window's content and trim it. Both then send the refill event to the box, whose procedure passes
// it on so that the list box resets its cells to the new row count. Row texts are not stored in
// the list box; EBOX_CellDraw looks each one up in the borrowed content when a cell is drawn. The
// pointer therefore has to be set before the refill event goes out.
void EBOX_TrimContent(EBoxContent* content, int count);

namespace {

constexpr int kRefillEvent = 10072;
constexpr int kHelpKey = 51;
constexpr int kControlMenuClose = 7;

void* g_helpKeys = nullptr;   // "EBoxHelpKyLst" of module "EBox", while the box is open
bool g_opened = false;        // the box was shown once (it may then show with the main window hidden)

EBoxContent* S_Content(void* window) { return static_cast<EBoxContent*>(CWIN_GetEBoxContent(window)); }

// Clearing the pointer lets this be called repeatedly: a load, a failed load and event 171 all
// come through here.
void S_ReleaseHelpKeys() {
    if (g_helpKeys) RES_Release(g_helpKeys);
    g_helpKeys = nullptr;
}

void* S_ListBox(void* eboxWin) { return WMGR_WinGetNamedWgt(eboxWin, "EBox.Win1.MessageLBox"); }

// The status bar's share of a refresh and of a source switch; the desktop runs on without a
// status bar.
void S_ShowInStatusBar(void* window) {
    STBAR_ShowEBoxMessages(window);
}

void S_StatusBarSource(void* window) {
    STBAR_SetSourceWin(window);
}

bool S_StatusBarHeld() {
    int held = 0;
    held = STBAR_GetHoldMessage();
    return held != 0;
}

// Goes to the first selected row and opens help for the code stored in that row of the box's
// content. Without a selection, or with a row outside the content, nothing happens.
void S_ShowSelectedMsgHelp(void* lbox) {
    if (!LBOX_GoSelFirst(lbox)) return;
    int row = 0, col = 0;
    LBOX_GetCurCell(lbox, &row, &col);
    void* box = VOBJ_GetWindow(lbox);
    EBoxContent* content = S_Content(box);
    if (row < 0 || row >= ARR_Count(content)) return;
    auto* r = static_cast<EBoxRowContent*>(ARR_Get(content, row));
    HLP_ShowHostMsgHelp(CWIN_GetMainWin(box), VSTR_GetStr(r->code));
}

// Subclasses of the class count as well, so a window derived from a table, document or form window
// is still recognised.
bool S_IsA(void* window, CLASS_Rec* (*cls)()) {
    bool is = false;
    is = CLASS_IsSubclass(RES_GetClass(window), cls()) != 0;
    return is;
}

}  // namespace

// ---- Loading ----------------------------------------------------------------------------------

void* EBOX_Load(void* owner) {
    void* box = nullptr;
    TryFrame frame("EBox");
    try {
        RES_LoadModule("EBox", "EBOX.DAT");   // nothing to do once loaded
        box = CWIN_CWinLoad(owner, nullptr, "EBox", "Win1");
        if (!box) ERR_FailSilent();
        // The box starts out on its owner's content; a later source switch only replaces this
        // pointer.
        CWIN_SetEBoxContent(box, CWIN_GetEBoxContent(owner));
        WIN_AttachTo(owner, box, 0);
        RES_SetNfy(box, EBOX_WinNfy);
        void* lbox = S_ListBox(box);
        if (lbox) RES_SetNfy(lbox, EBOX_LBoxNfy);
        S_ReleaseHelpKeys();
        // The key list is optional. Without it g_helpKeys stays null and the list box compares the
        // key with kHelpKey instead.
        if (RES_Exists("EBox", "EBoxHelpKyLst", nullptr)) {
            g_helpKeys = RES_LoadKept("EBox", "EBoxHelpKyLst");
            if (g_helpKeys && !RES_IsInitialized(g_helpKeys)) RES_Notify(g_helpKeys, 0);
        }
        g_opened = false;
        return box;
    } catch (const os::NonLocalJump& jump) {
        // A jump that does not belong to this frame is rethrown untouched. For one that does, the
        // half-loaded box and the key list are given up before the error goes on to the caller.
        if (!ERR_Catched(&frame, jump)) throw;
        if (box) RES_Destroy(box);
        S_ReleaseHelpKeys();
        ERR_Propagate();
    }
}

void* EBOX_LoadInit(void* owner) {
    void* box = EBOX_Load(owner);
    if (box) WIN_Init(box);
    return box;
}

// ---- Procedures -------------------------------------------------------------------------------

int EBOX_WinNfy(void* window, int event) {
    switch (event) {
    case 0: {
        // The default handling runs before the box is minimized, and its result is what the sender
        // gets back.
        int rc = WIN_DefNfy(window, event);
        WIN_Minimize(window);
        return rc;
    }
    case 170:
        // Until the box has been shown once, this event is swallowed while the main window is
        // hidden. After that g_opened lets it through whatever the main window's state.
        if (!g_opened && !WIN_IsVisible(CWIN_GetMainWin(window))) return 0;
        g_opened = true;
        return WIN_DefNfy(window, event);
    case 171:
        S_ReleaseHelpKeys();
        CWIN_SetEBoxContent(window, nullptr);   // borrowed, never freed here
        return WIN_DefNfy(window, event);
    case 172:
    case 175:
        // A box that is no longer visible loses its "shown once" state, so the next show depends
        // on the main window again.
        if (!WIN_IsVisible(window)) g_opened = false;
        return WIN_DefNfy(window, event);
    case 195: {
        void* menu = WIN_GetControlMenu(window);
        // Choosing close from the control menu only minimizes the box, so it stays loaded and can
        // go on following the active window.
        if (menu && MENU_GetChoice(menu) == kControlMenuClose) {
            WIN_Minimize(window);
            return 0;
        }
        return WIN_DefNfy(window, event);
    }
    case kRefillEvent:
        PANEL_PropagateNfy(window, event);
        return 0;
    default:
        return WIN_DefNfy(window, event);
    }
}

int EBOX_LBoxNfy(void* lbox, int event) {
    switch (event) {
    case 108: {
        // A loaded key list decides alone; kHelpKey is looked at only when there is none. Any
        // other key gets the default handling.
        bool help = g_helpKeys ? KEY_Match(g_helpKeys) == 1 : EVT_GetKey() == kHelpKey;
        if (!help) return LBOX_DefNfy(lbox, event);
        VOBJ_ConsumeKey(lbox);
        S_ShowSelectedMsgHelp(lbox);
        return 0;
    }
    case 212:
        EBOX_CellDraw(lbox);
        return 0;
    case 226:
        VOBJ_ConsumeMouse(lbox);
        S_ShowSelectedMsgHelp(lbox);
        return 0;
    case kRefillEvent: {
        // The count comes from the content the box points to at this moment, which is why callers
        // change the content first and notify afterwards.
        int count = ARR_Count(S_Content(VOBJ_GetWindow(lbox)));
        LBOX_Clear(lbox);
        LBOX_SetCurCell(lbox, count - 1, 1);
        LBOX_SetValue(lbox, 1);
        LBOX_UnselectAll(lbox);
        LBOX_SetCurCell(lbox, 1, 0);
        LBOX_ShowCur(lbox);
        return 0;
    }
    default:
        return LBOX_DefNfy(lbox, event);
    }
}

// Uses the row and column of the draw in progress, or the current cell when there is no draw
// information. A row outside the content, as in an empty box, is drawn as blank text.
void EBOX_CellDraw(void* lbox) {
    LBOX_DrawInfo info{};
    int row = 0, col = 0;
    if (LBOX_GetCurDrawInfo(lbox, &info)) {
        row = info.row;
        col = info.col;
    } else {
        LBOX_GetCurCell(lbox, &row, &col);
    }
    EBoxContent* content = S_Content(VOBJ_GetWindow(lbox));
    const char* text = "";
    if (row >= 0 && row < ARR_Count(content)) {
        auto* r = static_cast<EBoxRowContent*>(ARR_Get(content, row));
        // Column 0 shows the reference, column 1 the message text, and every other column the
        // code.
        text = VSTR_GetStr(col == 0 ? r->reference : col == 1 ? r->text : r->code);
    }
    LBOX_DrawText(lbox, text);
}

// ---- Following the active window ---------------------------------------------------------------

void EBOX_SetSourceWin(void* window, int activated) {
    void* box = CWIN_GetEBoxWin(window);
    // On deactivation the box and the status bar fall back to the main window's content. The
    // refill is sent here without comparing contents.
    if (!activated) {
        void* main = CWIN_GetMainWin(window);
        if (box) {
            CWIN_SetEBoxContent(box, CWIN_GetEBoxContent(main));
            RES_Notify(box, kRefillEvent);
        }
        S_StatusBarSource(main);
        return;
    }
    // Windows can share one content; the list box is then left alone, which keeps its selection
    // and position.
    if (box && CWIN_GetEBoxContent(box) != CWIN_GetEBoxContent(window)) {
        CWIN_SetEBoxContent(box, CWIN_GetEBoxContent(window));
        RES_Notify(box, kRefillEvent);
    }
    // A held status bar message survives one activation: the hold is cleared instead of switching
    // the source, and the next activation switches it.
    if (S_StatusBarHeld())
        STBAR_SetHoldMessage(0);
    else
        S_StatusBarSource(window);
}

// ---- Retrievals with refresh --------------------------------------------------------------------

void EBOX_Refresh(void* eboxWin, void* window, int n) {
    // The trim count is one more than the fill result, so n = 3 passes 4. Trimming comes before
    // the notification because the list box counts the rows when it is notified.
    EBOX_TrimContent(S_Content(window), n + 1);
    if (eboxWin) RES_Notify(eboxWin, kRefillEvent);
    S_ShowInStatusBar(window);
}

int EBOX_RetrieveTableMessages(void* window) { return EBOX_FillFromTableView(window, TWIN_GetTableView(window)); }

int EBOX_RetrieveDocMessages(void* window) { return EBOX_FillFromDocument(window, DWIN_GetDoc(window)); }

void EBOX_RetrieveMessages(void* eboxWin, void* window) {
    // A window of none of the three classes fills nothing and leaves n at 0, but the refresh still
    // runs.
    int n = 0;
    if (S_IsA(window, TWIN_Class)) n = EBOX_RetrieveTableMessages(window);
    if (S_IsA(window, DWIN_Class)) n = EBOX_RetrieveDocMessages(window);
    if (S_IsA(window, FWIN_Class)) n = EBOX_FillFromFFView(window, FWIN_GetFFView(window));
    EBOX_Refresh(eboxWin, window, n);
}

void EBOX_RetrieveSustiDocMessages(void* eboxWin, void* window, DTIDOC doc) {
    EBOX_Refresh(eboxWin, window, EBOX_FillFromDocument(window, doc));
}

void EBOX_RetrieveSustiTableMessages(void* eboxWin, void* window) {
    EBOX_Refresh(eboxWin, window, EBOX_FillFromListing(window, SUSF_GetSustiView(window), 'D'));
}

void EBOX_RetrieveStiMessages(void* eboxWin, void* window) {
    EBOX_Refresh(eboxWin, window, EBOX_FillFromTranListing(window, TLIST_GetStiView(window)));
}
