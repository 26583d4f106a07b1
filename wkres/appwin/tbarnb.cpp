// The toolbar customisation window: the menu commands a user
// can put on the toolbar, adding and deleting buttons, and OK / Cancel of a customisation session
// (Cancel puts back the buttons the toolbar had when the window opened).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/internal.h"
#include "wkres/wkres_access.h"

// The bitmap palette window belongs to the desktop shell's palette; where it is not linked in,
// the icon button offers nothing.
void* PTWIN_OpenPalet(CLASS_Rec* pictureClass, int kind) __attribute__((weak));

namespace {

// The event number under which the push-button handlers are registered; each of them returns 0 for
// any other event.
constexpr int kButtonPressed = 150;

// The session's record: the buttons copied when the window opened, with their indexes.
struct CustomRec {
    // The main window whose current toolbar is edited. The toolbar is fetched from it anew each
    // time, since New and Load can replace it during the session.
    void* owner = nullptr;
    // Clones owned by this record and released by S_FreeCopies; the toolbar never holds them
    // itself.
    std::vector<TBarButton*> copies;
    std::string filePath;
    // When false, Cancel removes a changed toolbar made during the session instead of refilling
    // it.
    bool hadToolbar = false;
    std::vector<TBarMenuEntry> entries;   // the command list's rows
    void* lastList = nullptr;             // the list last pressed (commands or special buttons)
    void* chosenIcon = nullptr;           // the picture chosen in the palette, until applied
};

constexpr const char* kSeparatorRow = "*---* Separator Button *---*";

// Gives null once the session has ended, because the client pointer is cleared before the record
// is deleted; handlers therefore test the result.
CustomRec* S_CustomRec(void* window) { return static_cast<CustomRec*>(RES_GetClient(window)); }

// Walks a menu depth first, so each sub-menu's row comes directly before the rows of its own
// items. With path "File:" and depth 1, a sub-menu "Recent" gets the path "File:Recent:", and a
// command inside it has depth 2 and that same path.
void S_Entries(void* menu, int depth, const std::string& path, std::vector<TBarMenuEntry>& out) {
    for (int i = 0; menu && i < MENU_GetCount(menu); ++i) {
        if (MENU_IsSeparatorAt(menu, i)) continue;
        int id = MENU_GetItemId(menu, i);
        void* sub = MENU_GetSubMenuAt(menu, i);
        // Disabled commands are left out, but a sub-menu is kept whatever its state so that its
        // items can be listed.
        if (!sub && !MENU_IsItemEnabled(menu, id)) continue;
        std::string text = MENU_GetItemTextAt(menu, i) ? MENU_GetItemTextAt(menu, i) : "";
        // Only the first ampersand, the access-key mark, is removed: "&Open" becomes "Open".
        if (size_t amp = text.find('&'); amp != std::string::npos) text.erase(amp, 1);
        if (sub) {
            std::string own = path + text + ":";
            // A sub-menu's path includes its own text while a command's does not; S_IsSubMenu
            // tells the two apart by that difference.
            out.push_back(TBarMenuEntry{depth, text, own, static_cast<uint16_t>(id), id != 0});
            S_Entries(sub, depth + 1, own, out);
        } else if (id != 0) {
            out.push_back(TBarMenuEntry{depth, text, path, static_cast<uint16_t>(id), 1});
        }
    }
}

// The list is emptied after the buttons are ended, so a second call finds nothing to free.
void S_FreeCopies(CustomRec* rec) {
    for (TBarButton* b : rec->copies) BBUT_Terminate(b);
    rec->copies.clear();
}

// Rebuilds the toolbar from the copies taken when the window opened. It must run before S_Close,
// which frees those copies.
void S_Restore(CustomRec* rec) {
    void* toolbar = CWIN_GetCurTBar(rec->owner);
    if (!toolbar) return;
    // There was no toolbar at the start, so the one made in the session is ended and the owner is
    // left without one.
    if (!rec->hadToolbar) {
        HLTBR_Terminate(rec->owner, toolbar);
        HLTBR_Show(toolbar, 0);
        CWIN_SetCurTBar(rec->owner, nullptr);
        return;
    }
    HLTBR_DeleteAllButtons(toolbar);
    for (TBarButton* copy : rec->copies) {
        // The toolbar is given a clone of the copy, so the record still owns its copies and
        // S_FreeCopies does not free a button in use.
        TBarButton* b = BBUT_Clone(copy);
        HLTBR_AddButton(toolbar, b);
        HLTBR_SetButtonInfo(toolbar, b);
        // Separators are 10 wide and other buttons 22, all 22 high. The size is set only when
        // TBAR_GoTo succeeds for the button.
        if (TBAR_GoTo(toolbar, b->index)) TBAR_SetButSize(toolbar, b->info->kind == TBAR_KIND_SEPARATOR ? 10 : 22, 22);
    }
    HLTBR_SetFilePath(toolbar, rec->filePath.c_str());
    HLTBR_SetChanged(toolbar, 0);
    HLTBR_RefreshEnabling(toolbar);
}

// Ends the session and then the window. The owner is needed for the first steps, so the record is
// deleted only after them.
void S_Close(void* window) {
    CustomRec* rec = S_CustomRec(window);
    if (!rec) return;
    if (TBarInfo* info = CWIN_GetTBarInfo(rec->owner)) info->selectionWin = nullptr;
    HLTBR_EndCapture(rec->owner);
    S_FreeCopies(rec);
    // Cleared before WIN_Close so that the destroy branch of S_CustomNfy finds no record and does
    // not free it a second time.
    RES_SetClient(window, nullptr);
    delete rec;
    WIN_Close(window);
}

void* S_Obj(void* window, const char* name) { return PANEL_FindObject(window, name); }

void S_Enable(void* window, const char* name, bool on) {
    // A control missing from the window is passed over, so a window resource may lack some of
    // them.
    if (void* o = S_Obj(window, name)) on ? VOBJ_Enable(o) : VOBJ_Disable(o);
}

void S_Hint(void* window, const char* text) {
    if (void* o = S_Obj(window, "TAreaMsg")) LABEL_SetText(o, text);
}

// A sub-menu's path ends with its own text: one part more than its depth.
bool S_IsSubMenu(const TBarMenuEntry& e) {
    // The path "File:Recent:" at depth 1 has two colons, which is depth + 1, so it is a sub-menu.
    // A command "Open" at depth 1 with the path "File:" has one colon and is not.
    return e.depth > 0 && std::count(e.path.begin(), e.path.end(), ':') == e.depth + 1;
}

bool S_Usable(const TBarMenuEntry& e) {
    // Only a real command can become a button: it needs an id, must lie below the menu bar's
    // titles, must not open a sub-menu, and its id must not be one the capture mode rules out.
    return e.hasId && e.depth > 0 && !S_IsSubMenu(e) && !CWIN_IsInvalidCaptureMenuId(e.id);
}

constexpr const char* kFirstPageHint = "Click on an entry in the list box and drag to the Toolbar";
constexpr const char* kSecondPageHint = "Click on a button entry in the list box to display its attributes";

void S_Title(void* window, void* toolbar) {
    // With no toolbar, or with a path that is empty or all spaces, the title reads "Untitled".
    std::string path = toolbar ? HLTBR_GetFilePath(toolbar) : "";
    bool blank = path.find_first_not_of(' ') == std::string::npos;
    WIN_SetTitle(window, ("Customize Toolbar - " + (blank ? std::string("Untitled") : path)).c_str());
}

// The button list's row r (from 1) stands for the toolbar's n-th command button or separator.
TBarButton* S_ButtonOfRow(void* toolbar, int row) {
    DynArray* buttons = toolbar ? HLTBR_GetButArray(toolbar) : nullptr;
    int seen = 0;
    for (int i = 0; i < ARR_Count(buttons); ++i) {
        auto* b = static_cast<TBarButton*>(ARR_Get(buttons, i));
        // Row breaks sit in the toolbar's array but have no row in the list. For button, row
        // break, separator, row 2 is therefore the separator, the third element. List rows must
        // not be used as toolbar indexes; take the index from the button returned.
        if (b->info->kind == TBAR_KIND_ROWBREAK) continue;
        if (++seen == row) return b;
    }
    return nullptr;
}

// A command button opens the caption and the icon to editing, a separator can only be deleted, and
// null switches everything off.
void S_ShowAttributes(void* window, TBarButton* b) {
    void* caption = S_Obj(window, "STEdHelpCaption");
    bool command = b && b->info->kind != TBAR_KIND_SEPARATOR;
    if (caption) TED_SetText(caption, command && b->info->label ? b->info->label : "");
    S_Enable(window, "STEdHelpCaption", command);
    S_Enable(window, "IBut1", command);
    // The field has just been filled from the button, so there is nothing yet to apply or reset.
    S_Enable(window, "PButApply", false);
    S_Enable(window, "PButReset", false);
    S_Enable(window, "DeletePBut", b != nullptr);
}

// The lists built again from the menu bar and the toolbar; the first button selected.
void S_RefreshCustomizer(void* window) {
    CustomRec* rec = S_CustomRec(window);
    if (!rec) return;
    for (const char* name : {"IBut1", "STEdHelpCaption", "PButApply", "PButReset", "DeletePBut", "AddPBut"})
        S_Enable(window, name, false);
    // The entries and the command list are filled in the same pass, so row r always stands for
    // entries[r - 1]. The press handlers rely on this, and neither may be changed without the
    // other.
    rec->entries.clear();
    TBARNB_GetMenuEntries(WIN_GetMenuBar(rec->owner), rec->entries);
    if (void* list = S_Obj(window, "LBoxMCommands")) {
        LBOX_Reset(list);
        int row = 0;
        for (const TBarMenuEntry& e : rec->entries) {
            // Indents by four spaces per level plus one, so an item at depth 2 starts after nine
            // spaces.
            std::string text = std::string(static_cast<size_t>(4 * e.depth), ' ') + " " + e.text;
            LBOX_SetText(list, ++row, 1, text.c_str());
            if (!S_Usable(e)) LBOX_SetRowColor(list, row, CLR_GetBlue());   // cannot become a button
        }
    }
    if (void* list = S_Obj(window, "LBoxSButtons")) {
        LBOX_Reset(list);
        LBOX_SetText(list, 1, 1, "Separator");
    }
    void* toolbar = CWIN_GetCurTBar(rec->owner);
    if (void* list = S_Obj(window, "LBoxButtons")) {
        LBOX_Reset(list);
        int row = 0;
        // The loop asks for the row after the last one written and ends at the first null, so no
        // separate count of the buttons is needed.
        while (TBarButton* b = S_ButtonOfRow(toolbar, row + 1)) {
            // The row shows the button's notify data and not its caption, so it keeps the
            // command's path after the caption has been edited. A button without such data gets a
            // blank so that its row still exists.
            const char* text = b->info->kind == TBAR_KIND_SEPARATOR ? kSeparatorRow
                               : b->nfyData && *b->nfyData ? b->nfyData : " ";
            LBOX_SetText(list, ++row, 1, text);
        }
        if (row > 0) LBOX_SetCurCell(list, 1, 1);
    }
    S_ShowAttributes(window, S_ButtonOfRow(toolbar, 1));
    S_Enable(window, "DeletePBut", S_ButtonOfRow(toolbar, 1) != nullptr);
    // Without a toolbar there is nothing to add to or delete from, so the lists stay disabled
    // until New or Load provides one.
    for (const char* name : {"LBoxMCommands", "LBoxSButtons", "LBoxButtons"}) S_Enable(window, name, toolbar != nullptr);
}

int S_CommandPressed(void* list, int event) {
    if (event != KEV_CELL_CLICK) return LBOX_DefNfy(list, event);
    // The default handling runs first because it moves the selection, and the current row is read
    // just after it.
    LBOX_DefNfy(list, event);
    void* window = VOBJ_GetWindow(list);
    CustomRec* rec = S_CustomRec(window);
    int row = LBOX_GetCurRow(list);
    // Rows count from 1 and entries from 0. A press that leaves no valid row selected is ignored,
    // which also protects the index below.
    if (!rec || row < 1 || row > static_cast<int>(rec->entries.size())) return 1;
    rec->lastList = list;
    const TBarMenuEntry& e = rec->entries[static_cast<size_t>(row - 1)];
    // An unusable row can still be selected, but Add is switched off, the capture id is set to -1
    // and the status line says why.
    if (!S_Usable(e)) {
        S_Enable(window, "AddPBut", false);
        CWIN_SetTBarCaptureId(rec->owner, -1);
        STBAR_SetHighlightText("Invalid menu item for toolbar");
        return 1;
    }
    S_Enable(window, "AddPBut", true);
    if (EVT_GetButton() == 1) TBARNB_DragNew(window, &e);   // a pointer's press drags the new button
    return 1;
}

int S_SpecialPressed(void* list, int event) {
    if (event != KEV_CELL_CLICK) return LBOX_DefNfy(list, event);
    LBOX_DefNfy(list, event);
    void* window = VOBJ_GetWindow(list);
    // This list holds only the separator row, so no row check is needed. The list is remembered
    // because S_AddPressed decides by it which kind of button to add.
    if (CustomRec* rec = S_CustomRec(window)) rec->lastList = list;
    S_Enable(window, "AddPBut", true);
    if (EVT_GetButton() == 1) TBARNB_DragNew(window, nullptr);   // a pointer's press drags the separator
    return 1;
}

int S_ButtonRowPressed(void* list, int event) {
    if (event != KEV_CELL_CLICK) return LBOX_DefNfy(list, event);
    LBOX_DefNfy(list, event);
    void* window = VOBJ_GetWindow(list);
    CustomRec* rec = S_CustomRec(window);
    // The row is turned into a button through S_ButtonOfRow, and the caption and the enabled
    // controls follow from it.
    if (rec) S_ShowAttributes(window, S_ButtonOfRow(CWIN_GetCurTBar(rec->owner), LBOX_GetCurRow(list)));
    return 1;
}

// A page turned: the lists are built again and the hint line tells what the page is for; the
// second page shows the first button's attributes.
int S_PageTurned(void* notebook, int event) {
    // The default handling turns the page first, so the page number read below is the new one.
    int rc = NBOOK_DefNfy(notebook, event);
    void* window = VOBJ_GetWindow(notebook);
    if (!S_CustomRec(window)) return rc;
    S_RefreshCustomizer(window);
    S_Hint(window, NBOOK_GetCurPage(notebook) == 0 ? kFirstPageHint : kSecondPageHint);
    return rc;
}

int S_AddPressed(void* button, int event) {
    if (event != kButtonPressed) return 0;
    void* window = VOBJ_GetWindow(button);
    CustomRec* rec = S_CustomRec(window);
    if (!rec || !rec->lastList) return 1;
    // A press in either list may have started a drag through TBARNB_DragNew. It is cancelled
    // before this button adds the entry directly.
    DND_CancelDrag();
    if (rec->lastList == S_Obj(window, "LBoxSButtons")) {
        TBARNB_AddSeparator(window);
    } else {
        int row = LBOX_GetCurRow(rec->lastList);
        if (row >= 1 && row <= static_cast<int>(rec->entries.size())) {
            const TBarMenuEntry& e = rec->entries[static_cast<size_t>(row - 1)];
            // The entry is tested again here, so the choice of row does not depend on the Add
            // button having been disabled in time.
            if (S_Usable(e)) TBARNB_AddCommand(window, e);
            else STBAR_SetHighlightText("Invalid menu item for toolbar");
        }
    }
    // The rebuild makes the new button visible in the list and disables Add, so a fresh press in
    // one of the lists is needed before the next one.
    S_RefreshCustomizer(window);
    return 1;
}

int S_DeletePressed(void* button, int event) {
    if (event != kButtonPressed) return 0;
    void* window = VOBJ_GetWindow(button);
    CustomRec* rec = S_CustomRec(window);
    void* list = S_Obj(window, "LBoxButtons");
    void* toolbar = rec ? CWIN_GetCurTBar(rec->owner) : nullptr;
    if (!list || !toolbar) return 1;
    int row = LBOX_GetCurRow(list);
    TBarButton* b = S_ButtonOfRow(toolbar, row);
    if (!b) return 1;
    // Deletes by the button's own index, since its list row is smaller whenever row breaks come
    // before it.
    HLTBR_DeleteNthButton(toolbar, b->index);
    HLTBR_SetChanged(toolbar, 1);
    S_RefreshCustomizer(window);
    int rows = LBOX_GetNRows(list);
    if (rows > 0) {
        // The rebuild has selected row 1, so the selection is moved back. Deleting row 2 of 4
        // selects the new row 2, while deleting row 4 of 4 leaves three rows and selects row 3.
        LBOX_SetCurCell(list, row <= rows ? row : rows, 1);
        S_ShowAttributes(window, S_ButtonOfRow(toolbar, LBOX_GetCurRow(list)));
    }
    return 1;
}

// The toolbar file keeps each caption between double quotes, so a caption may not hold one: it is
// refused with a word, and the field keeps the focus with its text selected for the correction.
bool S_CaptionRefused(void* window) {
    void* caption = S_Obj(window, "STEdHelpCaption");
    const char* text = caption ? TED_GetText(caption) : nullptr;
    // A missing field or a caption without a double quote is accepted; on a refusal the caller
    // must stop before applying or closing.
    if (!text || !std::strchr(text, '"')) return false;
    wkres::Alert(ALRTW_INFO, "A button's caption may not contain a double quote (\").");
    VOBJ_SetFocus(caption);
    TED_SetSel(caption, 0, static_cast<int>(std::strlen(text)));
    return true;
}

int S_ApplyPressed(void* button, int event) {
    if (event != kButtonPressed) return 0;
    void* window = VOBJ_GetWindow(button);
    if (S_CaptionRefused(window)) return 1;
    TBARNB_Apply(window);
    return 1;
}

int S_IconPressed(void* button, int event) {
    if (event != kButtonPressed) return 0;
    void* window = VOBJ_GetWindow(button);
    CustomRec* rec = S_CustomRec(window);
    void* toolbar = rec ? CWIN_GetCurTBar(rec->owner) : nullptr;
    // The palette function is a weak symbol whose address is null when it is not linked in, so it
    // has to be tested before the call.
    void* picture = PTWIN_OpenPalet ? PTWIN_OpenPalet(IMG_Class(), 1) : nullptr;
    if (!picture || !toolbar) return 1;
    auto* t = static_cast<HlTbrRec*>(toolbar);
    if (!t->pictures) t->pictures = ARR_New();
    ARR_Set(t->pictures, ARR_Append(t->pictures, sizeof(void*)), picture);   // the toolbar keeps it
    // The button keeps its old picture for now: TBARNB_Apply sets the chosen one, and Reset only
    // forgets it.
    rec->chosenIcon = picture;
    S_Enable(window, "PButApply", true);
    S_Enable(window, "PButReset", true);
    return 1;
}

int S_ResetPressed(void* button, int event) {
    if (event != kButtonPressed) return 0;
    void* window = VOBJ_GetWindow(button);
    CustomRec* rec = S_CustomRec(window);
    void* list = S_Obj(window, "LBoxButtons");
    if (!rec || !list) return 1;
    // Drops the icon not yet applied, then fills the controls again from the stored button, which
    // discards the edited caption.
    rec->chosenIcon = nullptr;
    S_ShowAttributes(window, S_ButtonOfRow(CWIN_GetCurTBar(rec->owner), LBOX_GetCurRow(list)));
    return 1;
}

// Any edit of the caption enables Apply and Reset: a typed key that changed its text, Enter, the
// field left changed.
int S_CaptionTyped(void* caption, int event) {
    // The old text is copied before the default handling, which may change it. A cursor key leaves
    // both texts equal and enables nothing, while events other than a typed key skip the
    // comparison.
    std::string before = event == KEV_CHAR ? TED_GetText(caption) : "";
    int result = TED_DefNfy(caption, event);
    if (event != KEV_CHAR || before != TED_GetText(caption)) {
        S_Enable(VOBJ_GetWindow(caption), "PButApply", true);
        S_Enable(VOBJ_GetWindow(caption), "PButReset", true);
    }
    return result;
}

int S_NewOrLoadPressed(void* button, int event) {
    if (event != kButtonPressed) return 0;
    void* window = VOBJ_GetWindow(button);
    CustomRec* rec = S_CustomRec(window);
    if (!rec) return 1;
    // One handler serves both buttons and tells them apart by name; any name other than "PButNew"
    // loads.
    if (std::strcmp(RES_GetName(button), "PButNew") == 0) TBAPI_NewTBar(rec->owner);
    else TBAPI_LoadTBar(rec->owner);
    // Fetched again because the command may have replaced the toolbar, left the old one after a
    // cancel, or ended with none after a failed load.
    void* toolbar = CWIN_GetCurTBar(rec->owner);
    if (toolbar) HLTBR_RefreshEnabling(toolbar);
    S_RefreshCustomizer(window);
    S_Title(window, toolbar);
    return 1;
}

// The window's own procedure: closed by its frame it closes as OK does (asking to save a changed
// toolbar, which may keep it open); destroyed with its owner it still ends capture mode.
int S_CustomNfy(void* window, int event) {
    // The default handling is skipped: either TBARNB_Close has already closed the window, or the
    // user chose to keep it open.
    if (event == KEV_CLOSING && S_CustomRec(window)) {
        TBARNB_Close(window);
        return 1;
    }
    // The same release as in S_Close but without WIN_Close, since the window is already being
    // destroyed. After an ordinary close the record is gone and this branch is not taken.
    if (event == KEV_DESTROY && S_CustomRec(window)) {
        CustomRec* rec = S_CustomRec(window);
        if (TBarInfo* info = CWIN_GetTBarInfo(rec->owner)) info->selectionWin = nullptr;
        HLTBR_EndCapture(rec->owner);
        S_FreeCopies(rec);
        RES_SetClient(window, nullptr);
        delete rec;
    }
    return WIN_DefNfy(window, event);
}

int S_CancelPressed(void* button, int event) {
    if (event != kButtonPressed) return 0;
    TBARNB_Cancel(VOBJ_GetWindow(button));
    return 1;
}

int S_OkPressed(void* button, int event) {
    if (event != kButtonPressed) return 0;
    // The order matters: a refused caption keeps the window open, and a pending edit is applied
    // before closing so that a save includes it.
    if (S_CaptionRefused(VOBJ_GetWindow(button))) return 1;
    TBARNB_Apply(VOBJ_GetWindow(button));
    TBARNB_Close(VOBJ_GetWindow(button));
    return 1;
}

}  // namespace

// Appends to entries without clearing them and returns the number of menus found on the bar, not
// the number of entries. A null menu bar adds nothing and gives 0.
int TBARNB_GetMenuEntries(void* menuBar, std::vector<TBarMenuEntry>& entries) {
    if (!menuBar) return 0;
    int menus = 0;
    for (int i = 0; i < MENU_GetCount(menuBar); ++i) {
        void* menu = MENU_GetSubMenuAt(menuBar, i);
        if (!menu) continue;
        ++menus;
        std::string title = MENU_GetItemTextAt(menuBar, i) ? MENU_GetItemTextAt(menuBar, i) : "";
        if (size_t amp = title.find('&'); amp != std::string::npos) title.erase(amp, 1);
        // A menu title is a row at depth 0 with an empty path and no usable id, so S_Usable turns
        // it down and it serves only as a heading.
        entries.push_back(TBarMenuEntry{0, title, "", static_cast<uint16_t>(MENU_GetItemId(menuBar, i)), 0});
        S_Entries(menu, 1, title + ":", entries);
    }
    return menus;
}

void* TBARNB_WinLoadShow(void* mainWin) {
    void* window = WIN_Load("TBarNB", "CustToolbarWin");
    // Without the resource a bare window is created; the helpers that look up controls by name
    // pass over those it lacks.
    if (!window) window = WIN_Create("Customize Toolbar");
    auto* rec = new CustomRec();
    rec->owner = mainWin;
    // The procedure and the record are in place before WIN_Init and the first refresh, since the
    // handlers reach the session only through the window's client pointer.
    RES_SetNfy(window, S_CustomNfy);
    RES_SetClient(window, rec);
    void* toolbar = CWIN_GetCurTBar(mainWin);
    rec->hadToolbar = toolbar != nullptr;
    if (toolbar) {
        DynArray* buttons = HLTBR_GetButArray(toolbar);
        for (int i = 0; i < ARR_Count(buttons); ++i) {
            auto* b = static_cast<TBarButton*>(ARR_Get(buttons, i));
            // Clones are taken so that later edits to the toolbar's own buttons cannot alter what
            // Cancel puts back. Row breaks are not copied.
            if (b->info->kind != TBAR_KIND_ROWBREAK) rec->copies.push_back(BBUT_Clone(b));
        }
        rec->filePath = HLTBR_GetFilePath(toolbar);
    } else {
        STBAR_SetHighlightText("No Toolbar was loaded at this time. Choose 'New Toolbar' \nor 'Load Toolbar'.");
    }
    S_Title(window, toolbar);
    WIN_AddNfyHandler(window, "PButCancel", kButtonPressed, S_CancelPressed);
    WIN_AddNfyHandler(window, "PButOK", kButtonPressed, S_OkPressed);
    WIN_AddNfyHandler(window, "AddPBut", kButtonPressed, S_AddPressed);
    WIN_AddNfyHandler(window, "DeletePBut", kButtonPressed, S_DeletePressed);
    WIN_AddNfyHandler(window, "PButApply", kButtonPressed, S_ApplyPressed);
    WIN_AddNfyHandler(window, "PButReset", kButtonPressed, S_ResetPressed);
    WIN_AddNfyHandler(window, "IBut1", kButtonPressed, S_IconPressed);
    WIN_AddNfyHandler(window, "PButNew", kButtonPressed, S_NewOrLoadPressed);
    WIN_AddNfyHandler(window, "PButLoad", kButtonPressed, S_NewOrLoadPressed);
    WIN_AddNfyHandler(window, "LBoxMCommands", KEV_CELL_CLICK, S_CommandPressed);
    WIN_AddNfyHandler(window, "LBoxSButtons", KEV_CELL_CLICK, S_SpecialPressed);
    WIN_AddNfyHandler(window, "LBoxButtons", KEV_CELL_CLICK, S_ButtonRowPressed);
    // Three events share one handler because a caption can change by a typed key, by Enter or when
    // the field is left.
    for (int event : {KEV_CHAR, KEV_VALUE_ENTERED, KEV_TEXT_CHANGED}) WIN_AddNfyHandler(window, "STEdHelpCaption", event, S_CaptionTyped);
    WIN_AddNfyHandler(window, "NBook1", KEV_PAGE_CHANGED, S_PageTurned);
    WIN_Init(window);
    // Runs after the record holds its copies, and leaves the first button selected before the
    // window is shown.
    S_RefreshCustomizer(window);
    S_Hint(window, kFirstPageHint);
    WIN_Show(window);
    return window;
}

// Adds the button at once, unlike TBARNB_DragNew. Returns null and adds nothing when there is no
// toolbar or the entry has no id; the button returned belongs to the toolbar.
TBarButton* TBARNB_AddCommand(void* window, const TBarMenuEntry& entry) {
    CustomRec* rec = S_CustomRec(window);
    void* toolbar = rec ? CWIN_GetCurTBar(rec->owner) : nullptr;
    if (!toolbar || !entry.hasId) {
        STBAR_SetHighlightText("Invalid menu item for toolbar");
        return nullptr;
    }
    TBarButton* b = HLTBR_CreateAndAddButton(toolbar);
    b->actionType = 0;
    b->actionId = HLTBR_ToCanonical(toolbar, entry.id);
    b->eventsMask = 0;
    // The path "File:" and the text "Open" give "File:Open", used both as caption and as notify
    // data. TBARNB_Apply later changes only the caption.
    std::string label = entry.path + entry.text;
    BBUT_SetLabel(b, label.c_str());
    BBUT_SetNfyData(b, label.c_str());
    BBUT_SetTextA(b, "");
    b->info->kind = TBAR_KIND_BUTTON;
    BBUT_SetPictures(b, CWIN_GetTBarButDefIcon(rec->owner));
    // Called once the label, kind and picture are filled in, so the toolbar takes over the
    // finished button.
    HLTBR_SetButtonInfo(toolbar, b);
    HLTBR_SetChanged(toolbar, 1);
    HLTBR_RefreshEnabling(toolbar);
    return b;
}

// Needs no menu entry: the kind alone makes it a separator, and it gets a size of 10 by 22.
// Returns null without a toolbar.
TBarButton* TBARNB_AddSeparator(void* window) {
    CustomRec* rec = S_CustomRec(window);
    void* toolbar = rec ? CWIN_GetCurTBar(rec->owner) : nullptr;
    if (!toolbar) return nullptr;
    TBarButton* b = HLTBR_CreateAndAddButton(toolbar);
    b->info->kind = TBAR_KIND_SEPARATOR;
    HLTBR_SetButtonInfo(toolbar, b);
    if (TBAR_GoTo(toolbar, b->index)) TBAR_SetButSize(toolbar, 10, 22);
    HLTBR_SetChanged(toolbar, 1);
    return b;
}

// Prepares a button for dragging and does not add it to the toolbar itself. A null entry stands
// for the separator; null is returned when there is no toolbar or the entry has no id.
TBarButton* TBARNB_DragNew(void* window, const TBarMenuEntry* entry) {
    CustomRec* rec = S_CustomRec(window);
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
    // Set before the drag begins, so it is already in place when HLTBR_BeginButtonDrag takes the
    // button.
    static_cast<HlTbrRec*>(toolbar)->newButtonFlag = 1;
    HLTBR_BeginButtonDrag(window, b);
    return b;
}

// Writes the caption and any chosen icon to the button of the selected row. It does nothing
// without a toolbar, a selected button or the needed controls, so OK can call it in any state.
void TBARNB_Apply(void* window) {
    CustomRec* rec = S_CustomRec(window);
    void* list = S_Obj(window, "LBoxButtons");
    void* caption = S_Obj(window, "STEdHelpCaption");
    void* toolbar = rec ? CWIN_GetCurTBar(rec->owner) : nullptr;
    if (!list || !caption || !toolbar) return;
    int row = LBOX_GetCurRow(list);
    TBarButton* b = S_ButtonOfRow(toolbar, row);
    // Separators have neither caption nor icon to apply.
    if (!b || b->info->kind == TBAR_KIND_SEPARATOR) return;
    BBUT_SetLabel(b, TED_GetText(caption));
    if (rec->chosenIcon) BBUT_SetPictures(b, rec->chosenIcon);
    // Cleared after use so that the next Apply, perhaps on another button, does not set the same
    // icon again.
    rec->chosenIcon = nullptr;
    HLTBR_SetButtonInfo(toolbar, b);
    S_Enable(window, "PButApply", false);
    S_Enable(window, "PButReset", false);
    RES_Notify(toolbar, KEV_REDRAW);
    HLTBR_SetChanged(toolbar, 1);
}

// Returns 1 when the window was closed and 0 when it stays open or has no session. A toolbar not
// marked as changed is left as it is, without a question.
int TBARNB_Cancel(void* window) {
    CustomRec* rec = S_CustomRec(window);
    if (!rec) return 0;
    void* toolbar = CWIN_GetCurTBar(rec->owner);
    if (toolbar && HLTBR_IsChanged(toolbar)) {
        int answer = wkres::Alert(ALRTW_QUESTION,
                                  "You have made changes to the Toolbar. \nDo you really want to quit setup without saving your changes?");
        // Any answer but Yes returns to the window with the changes still on the toolbar; only Yes
        // puts the copies back.
        if (answer != ALRTW_YES) return 0;
        S_Restore(rec);
    }
    S_Close(window);
    return 1;
}

// Returns 1 when the window was closed and 0 when it stays open. Both OK and the window's frame
// come through here, so the question about saving is asked in one place.
int TBARNB_Close(void* window) {
    CustomRec* rec = S_CustomRec(window);
    if (!rec) return 0;
    void* toolbar = CWIN_GetCurTBar(rec->owner);
    if (toolbar && HLTBR_IsChanged(toolbar)) {
        const char* question = RES_GetListString("TBApi", "Warnings", 2);
        int result = TBAPI_PromptAndSave(toolbar, question ? question : "The toolbar has changed. Do you want to save it?");
        // A cancelled question or a save that did not happen keeps the session open with its
        // changes.
        if (result == 3) return 0;
        // After No the edits stay on the toolbar in memory; clearing the flag keeps them from
        // raising the same question again.
        HLTBR_SetChanged(toolbar, 0);
    }
    S_Close(window);
    return 1;
}
