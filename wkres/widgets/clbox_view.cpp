// What the grid shows and how it is laid out: the column pop-up menu that hides and shows
// columns, the in-place cell editor, the list styles and column shading, the saved widths and
// the scroll-area limit, and the drawing of its cells.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/clbox_internal.h"
#include "wkres/crosscalls.h"
#include "wkres/widgets/specs.h"
#include "wkres/appwin/twin.h"
#include "wkres/appwin/useropts.h"
#include "platform/os/utf8.h"

using clbox::Cur;
using clbox::GoTo;
using clbox::Rec;

namespace {

// The colour ranges of each grid's list style, taken off before the style is applied again.
std::unordered_map<void*, std::vector<intptr_t>> g_styleAttrs;

// The returned handle must be recorded, as DropListStyle can remove just the ranges it finds in
// this list.
void S_AddStyleAttr(void* grid, int firstRow, int firstCol, int lastRow, int lastCol, unsigned mask, const LBOX_CellAttr& attr) {
    g_styleAttrs[grid].push_back(LBOX_NewCellAttr(grid, firstRow, firstCol, lastRow, lastCol, mask, &attr));
}

int S_VisibleColumns(void* grid) {
    int visible = 0;
    for (int c = 1; c <= Rec(grid)->numCol; ++c)
        if (!CLBOX_GetColMinimized(grid, c)) ++visible;
    return visible;
}

// The item text of a column: its heading on one line, single blanks, at most 256 characters.
std::string S_ColumnItemText(void* grid, int col) {
    const char* header = CLBOX_GetColHeader(grid, col);
    char text[257] = "";
    os::Utf8CopyTo(text, sizeof text, os::Utf8Cut(header ? header : "", 256));
    // Line breaks become blanks before the blanks are collapsed, so a break next to a blank still
    // ends up as one.
    for (char* p = text; *p; ++p)
        if (*p == '\n') *p = ' ';
    WMGR_EnsureOneSpaceOnly(text);
    return text;
}

// Item 100 + c stands for column c and is checked while the column is visible; 99 hides all
// columns and 98 shows all. The menu is kept between uses, so items are enabled again here before
// the limits below are applied.
void S_UpdateColumnMenu(void* grid) {
    void* menu = Rec(grid)->popUpMenu;
    if (!menu) return;
    int n = Rec(grid)->numCol, visible = S_VisibleColumns(grid);
    for (int c = 1; c <= n; ++c) {
        MENU_SetItemCheck(menu, 100 + c, CLBOX_GetColMinimized(grid, c) ? 0 : 1);
        MENU_SetItemEnabled(menu, 100 + c, 1);
    }
    MENU_SetItemEnabled(menu, 99, visible > 0);
    MENU_SetItemEnabled(menu, 98, visible < n);
    // With the option at 0 the grid must keep one visible column: hiding all is barred, and so is
    // the item of the last column still shown.
    if (LBOX_GetOption(grid, clbox::kHideAllOption) == 0) {
        MENU_SetItemEnabled(menu, 99, 0);
        if (visible <= 1)
            for (int c = 1; c <= n; ++c)
                if (!CLBOX_GetColMinimized(grid, c)) MENU_SetItemEnabled(menu, 100 + c, 0);
    }
}

void S_ResetListStyle(void* grid) {
    LBOX_CellAttr attr{nullptr, CLR_GetStock86(), nullptr, nullptr};
    S_AddStyleAttr(grid, 1, 1, LBOX_MAX_ROWS, LBOX_MAX_COLS, LBOX_ATTR_BG, attr);
    VOBJ_SetPattern(grid, PAT_GetByIndex(1));
}

// Column 0 stands for the full width. Rows 1, 3, 5 and so on get one range each, up to the row
// count at the time of the call.
void S_StripeRows(void* grid, int col, void* colour) {
    LBOX_CellAttr attr{nullptr, colour, nullptr, nullptr};
    for (int r = 1; r <= LBOX_GetNRows(grid); r += 2)
        S_AddStyleAttr(grid, r, col ? col : 1, r, col ? col : LBOX_MAX_COLS, LBOX_ATTR_BG, attr);
}

}  // namespace

namespace clbox {

// The menu's states are brought up to date just before it opens, as columns may have been toggled
// since. Choices 98 and 99 toggle just the columns not yet in the wanted state, because
// CLBOX_ToggleColumnVisibility flips whatever it finds.
void RunColumnMenu(void* grid) {
    void* menu = Rec(grid)->popUpMenu;
    if (!menu) return;
    S_UpdateColumnMenu(grid);
    int choice = MENU_Popup(menu, grid);
    int n = Rec(grid)->numCol;
    if (choice == 98) {
        for (int c = 1; c <= n; ++c)
            if (CLBOX_GetColMinimized(grid, c)) CLBOX_ToggleColumnVisibility(grid, c);
    } else if (choice == 99) {
        for (int c = 1; c <= n; ++c)
            if (!CLBOX_GetColMinimized(grid, c)) CLBOX_ToggleColumnVisibility(grid, c);
    } else if (choice > 100 && choice <= 100 + n) {
        // A disabled item cannot be chosen: the last visible column stays.
        if (MENU_IsItemEnabled(menu, choice)) CLBOX_ToggleColumnVisibility(grid, choice - 100);
    }
}

void SaveColumnWidths(void* grid) {
    LBOX_Cell cur = Cur(grid);
    for (int c = 1; c <= Rec(grid)->numCol; ++c) {
        GoTo(grid, c, 1);
        VOBJ_Rect cell{}, visible{};
        LBOX_GetCurRects(grid, &cell, &visible);
        // The full cell rectangle is measured, not the visible part, so a column cut off by the
        // scroll area keeps its whole width.
        S_SetColSavedWidth(grid, c, cell.right - cell.left);
    }
    LBOX_GoToCell(grid, cur);
}

// The width is the right edge of the last column: one that starts at 400 and is 80 wide gives 480.
// The cursor stays on that column in row 1.
void SaveBoxWidth(void* grid) {
    GoTo(grid, Rec(grid)->numCol, 1);
    VOBJ_Rect cell{}, visible{};
    LBOX_GetCurRects(grid, &cell, &visible);
    Rec(grid)->lboxWidth = cell.left + (cell.right - cell.left);
}

void DropListStyle(void* grid) {
    auto it = g_styleAttrs.find(grid);
    if (it == g_styleAttrs.end()) return;
    for (intptr_t handle : it->second) LBOX_RemoveCellAttr(grid, handle);
    g_styleAttrs.erase(it);
}

// Everything in the grid's range list is dropped first, including the shading added by
// StripeColumn, which has to be applied again afterwards. The blue background option takes
// precedence over the named style, and an empty style adds nothing.
void ApplyListStyle(void* grid) {
    DropListStyle(grid);
    if (CWIN_OptionsGetBlueDataBg()) {
        LBOX_CellAttr attr{CLR_GetStock86(), CLR_GetBlue(), nullptr, nullptr};
        S_AddStyleAttr(grid, 1, 1, LBOX_MAX_ROWS, LBOX_MAX_COLS, LBOX_ATTR_FG | LBOX_ATTR_BG, attr);
        return;
    }
    const char* style = CWIN_OptionsGetLBoxStyle();
    if (!style || !style[0]) return;
    // The plain background goes in before the stripes or the grid pattern; a style name that
    // matches neither leaves just that.
    S_ResetListStyle(grid);
    if (STR_CompareNoCase(style, "Striped") == 0) S_StripeRows(grid, 0, CLR_GetStock54());
    else if (STR_CompareNoCase(style, "Grid") == 0) VOBJ_SetPattern(grid, PAT_GetByIndex(13));
}

void StripeColumn(void* grid, int col) {
    void* base = CWIN_GetNotEditableBgRes();
    if (!base) return;
    CLR_RGB shades[3];
    CLR_DeriveShades(base, shades);
    // The colour object is made on the first call and recoloured on later ones. The ranges are
    // given this pointer, so it has to outlive them.
    void*& shade = Rec(grid)->stripeShade;   // the grid's own copy, released with the grid
    if (!shade) shade = CLR_New(0, 0, 0);
    CLR_SetRGB(shade, &shades[1]);
    S_StripeRows(grid, col, shade);
}

}  // namespace clbox

// ---- Column pop-up menu -------------------------------------------------------------------------------
void CLBOX_AttachPopUpMenu(void* grid) {
    // Does nothing when a menu is already attached, so calling it twice adds no duplicate items.
    CLBoxRec* g = Rec(grid);
    if (g->popUpMenu) return;
    void* menu = MENU_CreateFromRes("LBoxPopUpMod", "LBoxPopUpMenu");
    if (!menu) return;
    RES_SetNfy(menu, MENU_DefNfy);
    for (int c = 1; c <= g->numCol; ++c) {
        MENU_AppendItem(menu, 100 + c, S_ColumnItemText(grid, c).c_str(), 0);
        MENU_SetItemKind(menu, 100 + c, MENU_ITEM_CHECK);
    }
    // Must be stored before the update, which takes the menu from the grid's record.
    g->popUpMenu = menu;
    S_UpdateColumnMenu(grid);
}

void CLBOX_ReleaseAttachedPopUpMenu(void* grid) {
    if (void* menu = Rec(grid)->popUpMenu) MENU_Dispose(menu);
    // Clearing the pointer lets CLBOX_AttachPopUpMenu build a new menu later.
    Rec(grid)->popUpMenu = nullptr;
}

void CLBOX_ToggleColumnVisibility(void* grid, int col) {
    LBOX_Cell cur = Cur(grid);
    int editRow = 0, editCol = 0;
    LBOX_GetEditCell(grid, &editRow, &editCol);
    bool closed = false;
    // An editor in this column or to its right is closed first, because the width change alters or
    // shifts its cell; one further left can stay open.
    if (LBOX_IsEditorOpen(grid) && editCol >= col) {
        LBOX_EndEditing(grid);
        closed = true;
    }
    GoTo(grid, col, 1);
    int saved = S_GetColSavedWidth(grid, col);
    // The width is chosen from the state before the toggle, so this must precede
    // CLBOX_ToggleColMinimized. A hidden column returns to its saved width, say 120, or to 80 if
    // none was saved; a visible one shrinks to 1.
    LBOX_SetColWidth(grid, col, CLBOX_GetColMinimized(grid, col) ? (saved > 0 ? saved : 80) : 1);
    CLBOX_ToggleColMinimized(grid, col);
    if (closed) {
        GoTo(grid, editCol, editRow);
        LBOX_BeginEdit(grid);
    }
    LBOX_GoToCell(grid, cur);
}

// ---- In-place editor ------------------------------------------------------------------------------------
void CLBOX_AttachEditor(void* grid) {
    // An editor already set is kept, and if the resource does not exist the grid goes without one.
    if (LBOX_GetEditor(grid)) return;
    if (!RES_Exists("ZMXEdLbx", "ZMXTEdEdLbx", nullptr)) return;
    if (void* editor = RES_LoadCopy("ZMXEdLbx", "ZMXTEdEdLbx")) LBOX_SetEditor(grid, editor, 0);
}

// A shared editor is left alone. The grid's own is detached before its release, so the grid does
// not keep a pointer to it.
void CLBOX_ReleaseAttachedEditor(void* grid) {
    void* editor = LBOX_GetEditor(grid);
    if (!editor || LBOX_IsEditorShared(grid)) return;
    LBOX_SetEditor(grid, nullptr, 0);
    RES_Release(editor);
}

void CLBOX_InitLBoxEditor(void* grid) {
    int row = 0, col = 0;
    LBOX_GetEditCell(grid, &row, &col);
    const char* text = CLBOX_GetCellContents(grid, row, col);
    LBOX_SetEditText(grid, text ? text : "");
    TWIN_SetCursorPos(VOBJ_GetWindow(grid), row + 3);
    // A shared editor is not bound to this grid.
    if (void* editor = LBOX_GetEditor(grid); editor && !LBOX_IsEditorShared(grid)) {
        RES_SetClient(editor, grid);   // the editor's keys act on the grid it serves
        RES_SetNfy(editor, NLTED_TableDefNfy);
    }
}

// ---- Layout and drawing ------------------------------------------------------------------------------------
void CLBOX_HideGrayArea(void* grid) {
    // Without a maximum rectangle there is no limit. Otherwise the area can only shrink: room of
    // 900 by 400 with a maximum of 600 by 500 gives 600 by 400.
    CLBoxRect* max = Rec(grid)->maxDisplayRect;
    if (!max) return;
    SPNL_ViewRec view{};
    SPNL_GetViewRect(grid, &view);
    int width = view.roomWidth, height = view.roomHeight;
    if (width > max->width) width = max->width;
    if (height > max->height) height = max->height;
    SPNL_SetArea(grid, width, height);
}

// Column 0 and below report 0 without asking for a value.
int CLBOX_CurHasDKLData(void* grid) {
    LBOX_Cell cur = Cur(grid);
    return cur.col > 0 && LBOX_HasValue(grid, cur.row, cur.col) ? 1 : 0;
}

void CLBOX_CurDrawDKLData(void* grid) {
    LBOX_Cell cur = Cur(grid);
    const char* text = CLBOX_GetCellContents(grid, cur.row, cur.col);
    // A cell without text is drawn as an empty string, so null does not reach LBOX_DrawText.
    LBOX_DrawText(grid, text ? text : "");
}
