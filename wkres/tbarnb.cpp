// The toolbar customisation window and the button-attributes window: the menu commands a user
// can put on the toolbar, adding and deleting buttons, and OK / Cancel of a customisation session
// (Cancel puts back the buttons the toolbar had when the window opened).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/dkl.h"
#include "wkres/hltbr.h"
#include "wkres/internal.h"
#include "wkres/wkres_access.h"

namespace {

// Both button handlers are registered for this event and test for it again before they act.
constexpr int kPressed = 150;

// The session's record: the buttons copied when the window opened, with their indexes.
struct CustomRec {
    // The main window given to TBARNB_WinLoadShow. The current toolbar is looked up through it at
    // each step, because the toolbar may be replaced during the session.
    void* owner = nullptr;
    // Clones owned by this record; S_FreeCopies releases them.
    std::vector<TBarButton*> copies;
    std::string filePath;
    // Tells an empty toolbar from none at all, since copies is empty in both cases.
    bool hadToolbar = false;
};

CustomRec* S_Rec(void* window) { return static_cast<CustomRec*>(RES_GetClient(window)); }

// Walks the menu depth first, so a submenu's own entry comes just before its items. Under "File:",
// the item "&Open" gives text "Open" and path "File:", while a submenu "Recent" gives path
// "File:Recent:", which its items inherit. A null menu adds nothing.
void S_Entries(void* menu, int depth, const std::string& path, std::vector<TBarMenuEntry>& out) {
    for (int i = 0; menu && i < MENU_GetCount(menu); ++i) {
        if (MENU_IsSeparatorAt(menu, i)) continue;
        int id = MENU_GetItemId(menu, i);
        void* sub = MENU_GetSubMenuAt(menu, i);
        // Disabled commands are left out, but a submenu is walked whatever its own state.
        if (!sub && !MENU_IsItemEnabled(menu, id)) continue;
        std::string text = MENU_GetItemTextAt(menu, i) ? MENU_GetItemTextAt(menu, i) : "";
        if (size_t amp = text.find('&'); amp != std::string::npos) text.erase(amp, 1);
        if (sub) {
            std::string own = path + text + ":";
            // Ids are kept as 16 unsigned bits, so -27 is stored as 65509.
            out.push_back(TBarMenuEntry{depth, text, own, static_cast<uint16_t>(id), id != 0});
            S_Entries(sub, depth + 1, own, out);
        } else if (id != 0) {
            out.push_back(TBarMenuEntry{depth, text, path, static_cast<uint16_t>(id), 1});
        }
    }
}

void S_FreeCopies(CustomRec* rec) {
    for (TBarButton* b : rec->copies) BBUT_Terminate(b);
    rec->copies.clear();
}

// Rebuilds the buttons from the copies taken at opening. TBARNB_Cancel calls it before S_Close,
// which frees those copies.
void S_Restore(CustomRec* rec) {
    void* toolbar = CWIN_GetCurTBar(rec->owner);
    if (!toolbar) return;
    if (!rec->hadToolbar) {
        HLTBR_Terminate(rec->owner, toolbar);
        HLTBR_Show(toolbar, 0);
        CWIN_SetCurTBar(rec->owner, nullptr);
        return;
    }
    HLTBR_DeleteAllButtons(toolbar);
    for (TBarButton* copy : rec->copies) {
        // The toolbar gets a fresh clone because S_Close terminates the copies; handing over a
        // copy itself would leave the toolbar with a released button.
        TBarButton* b = BBUT_Clone(copy);
        HLTBR_AddButton(toolbar, b);
        HLTBR_SetButtonInfo(toolbar, b);
        if (TBAR_GoTo(toolbar, b->index)) TBAR_SetButSize(toolbar, b->info->kind == TBAR_KIND_SEPARATOR ? 10 : 22, 22);
    }
    HLTBR_SetFilePath(toolbar, rec->filePath.c_str());
    // Lowered after the rebuild, so that no mark left by the steps above survives.
    HLTBR_SetChanged(toolbar, 0);
    HLTBR_RefreshEnabling(toolbar);
}

// Ends the session for both OK and Cancel. The owner is needed to end capture, so the record is
// deleted only after that. The window loses its pointer to the record before the delete, so a
// later S_Rec finds null and a second call does nothing.
void S_Close(void* window) {
    CustomRec* rec = S_Rec(window);
    if (!rec) return;
    if (TBarInfo* info = CWIN_GetTBarInfo(rec->owner)) info->selectionWin = nullptr;
    HLTBR_EndCapture(rec->owner);
    S_FreeCopies(rec);
    RES_SetClient(window, nullptr);
    delete rec;
    WIN_Close(window);
}

// The window may be gone when TBARNB_Cancel returns, so the button is not touched afterwards. The
// result is 1 even when the user chose to stay.
int S_CancelPressed(void* button, int event) {
    if (event != kPressed) return 0;
    TBARNB_Cancel(VOBJ_GetWindow(button));
    return 1;
}

int S_OkPressed(void* button, int event) {
    if (event != kPressed) return 0;
    TBARNB_Close(VOBJ_GetWindow(button));
    return 1;
}

}  // namespace

// Appends to entries without clearing them and returns the number of menus, not of entries. Bar
// items without a submenu are skipped.
int TBARNB_GetMenuEntries(void* menuBar, std::vector<TBarMenuEntry>& entries) {
    if (!menuBar) return 0;
    int menus = 0;
    for (int i = 0; i < MENU_GetCount(menuBar); ++i) {
        void* menu = MENU_GetSubMenuAt(menuBar, i);
        if (!menu) continue;
        ++menus;
        std::string title = MENU_GetItemTextAt(menuBar, i) ? MENU_GetItemTextAt(menuBar, i) : "";
        if (size_t amp = title.find('&'); amp != std::string::npos) title.erase(amp, 1);
        // A title has hasId 0, so TBARNB_AddCommand and TBARNB_DragNew refuse it.
        entries.push_back(TBarMenuEntry{0, title, "", static_cast<uint16_t>(MENU_GetItemId(menuBar, i)), 0});
        S_Entries(menu, 1, title + ":", entries);
    }
    return menus;
}

void* TBARNB_WinLoadShow(void* mainWin) {
    void* window = WIN_Load("TBarNB", "CustToolbarWin");
    // A plain window takes over when the resource cannot be loaded.
    if (!window) window = WIN_Create("Customize Toolbar");
    auto* rec = new CustomRec();
    rec->owner = mainWin;
    RES_SetClient(window, rec);
    void* toolbar = CWIN_GetCurTBar(mainWin);
    rec->hadToolbar = toolbar != nullptr;
    if (toolbar) {
        DynArray* buttons = HLTBR_GetButArray(toolbar);
        for (int i = 0; i < ARR_Count(buttons); ++i) {
            auto* b = static_cast<TBarButton*>(ARR_Get(buttons, i));
            // Cloned so that editing or deleting the live button leaves the saved state alone. Row
            // breaks are not copied.
            if (b->info->kind != TBAR_KIND_ROWBREAK) rec->copies.push_back(BBUT_Clone(b));
        }
        rec->filePath = HLTBR_GetFilePath(toolbar);
    } else {
        STBAR_SetHighlightText("No Toolbar was loaded at this time. Choose 'New Toolbar' \nor 'Load Toolbar'.");
    }
    std::string path = toolbar ? HLTBR_GetFilePath(toolbar) : "";
    // An empty or all-blank path shows as "Customize Toolbar - Untitled".
    WIN_SetTitle(window, ("Customize Toolbar - " + (path.find_first_not_of(' ') == std::string::npos ? std::string("Untitled") : path)).c_str());
    WIN_AddNfyHandler(window, "PButCancel", kPressed, S_CancelPressed);
    WIN_AddNfyHandler(window, "PButOK", kPressed, S_OkPressed);
    WIN_Init(window);
    WIN_Show(window);
    return window;
}

// Adds the command directly, without the attributes window that a captured menu choice opens. Null
// comes back, with the same message, for a missing toolbar and for an entry without an id.
TBarButton* TBARNB_AddCommand(void* window, const TBarMenuEntry& entry) {
    CustomRec* rec = S_Rec(window);
    void* toolbar = rec ? CWIN_GetCurTBar(rec->owner) : nullptr;
    if (!toolbar || !entry.hasId) {
        STBAR_SetHighlightText("Invalid menu item for toolbar");
        return nullptr;
    }
    TBarButton* b = HLTBR_CreateAndAddButton(toolbar);
    b->actionType = 0;
    b->actionId = HLTBR_ToCanonical(toolbar, entry.id);
    b->eventsMask = 0;
    // Path and text join to a label such as "File:Open".
    std::string label = entry.path + entry.text;
    BBUT_SetLabel(b, label.c_str());
    BBUT_SetNfyData(b, label.c_str());
    BBUT_SetTextA(b, "");
    b->info->kind = TBAR_KIND_BUTTON;
    BBUT_SetPictures(b, CWIN_GetTBarButDefIcon(rec->owner));
    HLTBR_SetButtonInfo(toolbar, b);
    HLTBR_SetChanged(toolbar, 1);
    HLTBR_RefreshEnabling(toolbar);
    return b;
}

TBarButton* TBARNB_AddSeparator(void* window) {
    CustomRec* rec = S_Rec(window);
    void* toolbar = rec ? CWIN_GetCurTBar(rec->owner) : nullptr;
    if (!toolbar) return nullptr;
    TBarButton* b = HLTBR_CreateAndAddButton(toolbar);
    b->info->kind = TBAR_KIND_SEPARATOR;
    HLTBR_SetButtonInfo(toolbar, b);
    // The size applies to the button that TBAR_GoTo has just made current, hence the test.
    // S_Restore uses the same 10 by 22 for separators.
    if (TBAR_GoTo(toolbar, b->index)) TBAR_SetButSize(toolbar, 10, 22);
    HLTBR_SetChanged(toolbar, 1);
    return b;
}

// A null entry means a separator. Unlike TBARNB_AddCommand, this makes a button outside the
// toolbar and hands it to the drag.
TBarButton* TBARNB_DragNew(void* window, const TBarMenuEntry* entry) {
    CustomRec* rec = S_Rec(window);
    void* toolbar = rec ? CWIN_GetCurTBar(rec->owner) : nullptr;
    if (!toolbar) return nullptr;
    if (entry && !entry->hasId) {
        CWIN_SetTBarCaptureId(rec->owner, -1);
        STBAR_SetHighlightText("Invalid menu item for toolbar");
        return nullptr;
    }
    TBarButton* b = BBUT_Create();
    if (entry) {
        std::string label = entry->path + entry->text;
        b->actionId = HLTBR_ToCanonical(toolbar, entry->id);
        BBUT_SetLabel(b, label.c_str());
        BBUT_SetNfyData(b, label.c_str());
        BBUT_SetPictures(b, CWIN_GetTBarButDefIcon(rec->owner));
    } else {
        b->info->kind = TBAR_KIND_SEPARATOR;
    }
    // Marks the dragged button as new; HLTBR_CaptureTakesButton sets 0 when it drags one already
    // on the toolbar.
    static_cast<HlTbrRec*>(toolbar)->newButtonFlag = 1;
    HLTBR_BeginButtonDrag(window, b);
    return b;
}

// Returns 0 while the session goes on and 1 once the window is closed. Any answer but Yes keeps it
// open; an unchanged toolbar closes without a question or a restore.
int TBARNB_Cancel(void* window) {
    CustomRec* rec = S_Rec(window);
    if (!rec) return 0;
    void* toolbar = CWIN_GetCurTBar(rec->owner);
    if (toolbar && HLTBR_IsChanged(toolbar)) {
        int answer = wkres::Alert(ALRTW_QUESTION,
                                  "You have made changes to the Toolbar. \nDo you really want to quit setup without saving your changes?");
        if (answer != ALRTW_YES) return 0;
        S_Restore(rec);
    }
    S_Close(window);
    return 1;
}

int TBARNB_Close(void* window) {
    CustomRec* rec = S_Rec(window);
    if (!rec) return 0;
    void* toolbar = CWIN_GetCurTBar(rec->owner);
    if (toolbar && HLTBR_IsChanged(toolbar)) {
        const char* question = RES_GetListString("TBApi", "Warnings", 1);
        int result = TBAPI_PromptAndSave(toolbar, question ? question : "The toolbar has changed. Do you want to save it?");
        // Result 3 keeps the session open with the changed flag still up; any other result lowers
        // the flag and closes.
        if (result == 3) return 0;
        HLTBR_SetChanged(toolbar, 0);
    }
    S_Close(window);
    return 1;
}

// S_CaptureChoice deletes its new button when this returns 0, which happens without a toolbar or
// when the dialog ends with 0.
int BATTRIB_WinLoadShow(void* window) {
    void* main = CWIN_GetMainWin(window);
    // With no main window found, the given window is itself taken as the main one.
    void* toolbar = CWIN_GetCurTBar(main ? main : window);
    if (!toolbar) return 0;
    void* dialog = WIN_Load("ButAttrib", "ButAttribWin");
    if (!dialog) return 1;   // without the window the button keeps its caption and icon
    intptr_t answer = WIN_RunModal(dialog);
    WIN_Close(dialog);
    return answer ? 1 : 0;
}
