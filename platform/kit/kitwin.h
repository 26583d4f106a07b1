// Windows, panels, widgets and menus of the GUI kit: headless objects whose state (texts,
// values, cells, nodes, items, flags) is kept by the kit and changed by calls and by the
// interaction script.
#pragma once

#include "platform/kit/kitmem.h"
#include "platform/kit/kitobj.h"

struct VOBJ_Rect {
    int left, top, right, bottom;
};

// ---- Visual objects (every widget and window) -------------------------------------------------
void VOBJ_Enable(void* object);
void VOBJ_Disable(void* object);
int VOBJ_IsEnabled(const void* object);
void VOBJ_SetEditable(void* object, int flag);
int VOBJ_IsEditable(const void* object);
void VOBJ_Hide(void* object);
void VOBJ_Show(void* object);
int VOBJ_IsHidden(const void* object);
void VOBJ_SetFocus(void* object);                 // 115 to the old focus, 114 to the new one
// 1 when the object has the focus, or (inside nonzero) one of the objects inside it.
int VOBJ_HasFocus(const void* object, int inside = 0);
void* VOBJ_GetFocus();                            // the object holding the focus, or null
void VOBJ_Redraw(void* object, int now);          // recorded only
// Draws the shown windows on a person's display now, for a program busy inside one event (a
// progress window): 1 when they are on a display, 0 headless (display.cpp).
int WIN_DrawNow();
void VOBJ_SetResizeMode(void* object, int mode);
int VOBJ_GetResizeMode(const void* object);
void VOBJ_ConsumeKey(void* object);               // the current key is not passed on
void VOBJ_ConsumeMouse(void* object);
int VOBJ_IsConsumed();                            // the current event was consumed
void* VOBJ_GetWindow(const void* object);         // the window that holds the object (or itself)
void VOBJ_GetRect(const void* object, VOBJ_Rect* rect);
void VOBJ_SetRect(void* object, const VOBJ_Rect* rect);
void VOBJ_SetBounds(void* object, int left, int top, int width, int height);
void VOBJ_SetBgColor(void* object, void* colour);
void VOBJ_SetFgColor(void* object, void* colour);
void* VOBJ_GetBgColor(const void* object);
void* VOBJ_GetFgColor(const void* object);
void VOBJ_SetTip(void* object, const char* text);
// Timers on the kit's clock: one tick (event 119) after ms; setting again replaces the timer.
void VOBJ_SetTimer(void* object, long ms);
void VOBJ_KillTimer(void* object);
int VOBJ_DefNfy(void* object, int event);
// The next-field key description words of an object: its key list (KEY_NewList) and its single
// key (KEY_NewKey), kept for the program's own key handling; null when unset. WIN_DefNfy takes
// event 107 (next field) by moving the focus on with VOBJ_FocusNext.
void* VOBJ_GetKeyList(const void* object);
void VOBJ_SetKeyList(void* object, void* keyList);
void* VOBJ_GetKey(const void* object);
void VOBJ_SetKey(void* object, void* key);
// The data of a next-field request (107): the key that asked for it and the direction. A
// widget's default passes 107 to its window.
struct VOBJ_AutoTab {
    int key;
    int backwards;                                 // 1: the previous field
};
// Moves the focus to the next (or previous) object after the focus inside the window that takes
// input: enabled, shown, editable text editors, choice boxes, list boxes, tree views and
// buttons, in tree order and round. Returns the new focus or null.
void* VOBJ_FocusNext(void* window, int backwards);
// A flag word per object (bits are the program's); ApplyFlags makes the word take effect (kept
// headless: the last applied word is readable). The caret of a text field: shown, kept.
void VOBJ_SetFlags(void* object, unsigned flags);
unsigned VOBJ_GetFlags(const void* object);
void VOBJ_ApplyFlags(void* object);
unsigned VOBJ_GetAppliedFlags(const void* object);
void VOBJ_ShowCaret(void* object);
int VOBJ_IsCaretShown(const void* object);
// Width in pixels of a text in the object's font under the kit's fixed metric.
int VOBJ_TextWidth(const void* object, const char* text);

// ---- The generic-window library's start and end ------------------------------------------------
// GW_Init starts it (1; again is harmless); GW_Install installs its window classes, 1 once
// started, 0 before; GW_Exit ends it, 1 when it was started; GW_IsStarted tells which.
int GW_Init();
int GW_Install();
int GW_Exit();
int GW_IsStarted();

// ---- Windows ----------------------------------------------------------------------------------
enum { WIN_SHOW_HIDDEN = 0, WIN_SHOW_NORMAL = 1, WIN_SHOW_MAXIMIZED = 2, WIN_SHOW_MINIMIZED = 3,
       WIN_SHOW_NOT_OPEN = 4 };
enum { WIN_CLOSE_COMMAND = 65536, WIN_CONTROL_CLOSE = 7 };

int WIN_DefNfy(void* window, int event);
void* WIN_Create(const char* title);              // an empty window of WIN_Class
int WIN_Init(void* window);                       // sends the create event to its tree; 1
void WIN_Show(void* window);                      // journaled "open"
void WIN_Hide(void* window);
void WIN_Minimize(void* window);
void WIN_Restore(void* window);
void WIN_Raise(void* window);
void WIN_Select(void* window);                    // raises and activates
void WIN_Activate(void* window);                  // 118 to the old active window, 117 to this
void WIN_Settle(void* window);
// Asks the window to close (event 171); when accepted: 193 for a top-level window, then the
// destroy events. 0 when the window's procedure refused (did not pass 171 to WIN_DefNfy).
int WIN_Close(void* window);
void WIN_SetTitle(void* window, const char* title);
const char* WIN_GetTitle(const void* window);
// The window's help line (a status text; journaled "help line <window> "<text>"").
void WIN_SetHelpLine(void* window, const char* text);
const char* WIN_GetHelpLine(const void* window);
// Drops the window's transient input state: a mouse capture held inside it, the object the
// pointer is over, and its busy pointer.
void WIN_ResetState(void* window);
unsigned WIN_GetStyle(const void* window);
void WIN_SetStyle(void* window, unsigned style);
int WIN_GetShowState(const void* window);
int WIN_IsVisible(const void* window);
int WIN_IsMinimized(const void* window);
int WIN_IsActive(const void* window);
int WIN_IsExcluded(const void* window);
int WIN_IsModal(const void* window);
void* WIN_GetActive();
void WIN_SetParent(void* window, void* parent);
void* WIN_GetParent(const void* window);
void WIN_AttachTo(void* parent, void* window, int how);
void* WIN_GetRoot(const void* object);            // top-level window holding the object
int WIN_GetCount();                               // top-level windows, positions 1..n
void* WIN_GetNth(int position);                   // top-level window at position 1..n
int WIN_GetChildCount(const void* window);        // child windows
void* WIN_GetChild(const void* window, int n);    // child window n from 1
// Calls proc(window, data) for every open top-level window in order until it returns 0.
void WIN_ForEach(int (*proc)(void* window, void* data), void* data);
// 1 for a window that takes the mouse capture itself (a top-level window); 0 for a window clipped
// inside another window's panel, and for anything else.
int WIN_IsCaptureTarget(const void* window);
void* WIN_GetMenuBar(const void* window);
void WIN_SetMenuBar(void* window, void* menuBar);
void* WIN_GetControlMenu(void* window);
void* WIN_GetToolBar(const void* window);
void WIN_SetToolBar(void* window, void* toolBar);
void WIN_GetFrameRect(const void* window, VOBJ_Rect* rect);
void WIN_SetOrigin(void* window, int left, int top);
void WIN_SetModalStyle(void* window, int flag);
// Runs the window modally (initialised and shown when it is not yet) until WIN_EndModal;
// returns the value given there (pointer-sized: a record may be the result). Posted events and
// the interaction script run meanwhile.
intptr_t WIN_RunModal(void* window);
void WIN_EndModal(void* window, intptr_t value);
// A handler for one event of a named object of the window: it runs in place of the object's
// procedure for that event (and may call the object's class default itself). A later handler for
// the same object and event replaces the earlier one; a null handler removes it.
void WIN_AddNfyHandler(void* window, const char* objectName, int event, NfyProc handler);
// The colour of the window's marks (a colour object, kept).
void WIN_SetMarkColor(void* window, void* colour);
void* WIN_GetMarkColor(const void* window);
// Queues an event for the object; the event loop delivers it.
void WIN_PostNfy(void* object, int event);
void WIN_PostNfyData(void* object, int event, void* data);

// ---- Panels -----------------------------------------------------------------------------------
int PANEL_DefNfy(void* panel, int event);
void* PANEL_Create();
void PANEL_AddObject(void* panel, void* object);
// The first object of that name inside the container (depth first, in order); exact case.
void* PANEL_FindObject(const void* container, const char* name);
// Sends the event to every object inside the panel or window, depth first in order.
void PANEL_PropagateNfy(void* panel, int event);
void PANEL_PropagateNfyArg(void* panel, int event, void* data);
void PANEL_MoveObject(void* panel, void* object, int position);
void PANEL_SetLabel(void* panel, const char* label);

int WPNL_DefNfy(void* panel, int event);
void WPNL_AddChild(void* panel, void* window);
void* WPNL_GetActive(const void* panel);
void WPNL_Arrange(void* panel);
void WPNL_Arrange2(void* panel);
void WPNL_Arrange3(void* panel, int mode);

int SPNL_DefNfy(void* panel, int event);
void SPNL_SetOptions(void* panel, unsigned options);
unsigned SPNL_GetOptions(const void* panel);       // the option word (0 until set)
void SPNL_SetArea(void* panel, int width, int height);
// Scrollable widgets (scroll panels, panel lists, list boxes, tree views) may carry a horizontal
// and a vertical scroll bar: objects of SBAR_Class that the widget owns (not among its children,
// destroyed with it). A widget gets them from SPNL_AddScrollBars or from its resource attribute
// "scrollbars" ("h", "v" or "hv"); a new bar is hidden and SBAR_THICKNESS thick.
enum { SBAR_THICKNESS = 16, SBAR_ROW_HEIGHT = 16 };
CLASS_Rec* SBAR_Class();
void SPNL_AddScrollBars(void* widget, int horizontal, int vertical);
void* SPNL_GetHScroll(const void* widget);       // null when it has none
void* SPNL_GetVScroll(const void* widget);
// A scroll bar's value runs from 0 to max - page (page: the part shown). A person's action on it
// (a press on the bar of a panel list, the wheel over the list) moves the value first (actions 1
// one unit back, 2 one unit on, 3 a page less one unit back, 4 on), then sends the bar 151 with the
// action as data (its procedure may set the value again, to whole rows) and 150 (value changed).
// A panel list's vertical bar, once shown, is drawn along the list's right edge and takes those
// presses: above the middle a page back, below it a page on.
void SBAR_SetRange(void* bar, int max, int page);
void SBAR_SetValue(void* bar, int value);
int SBAR_GetValue(const void* bar);
int SBAR_GetMax(const void* bar);
int SBAR_GetPage(const void* bar);
void SBAR_Action(void* bar, int action);
// The view record of a scrollable widget: the scrollable area (a panel's or panel list's area;
// a list box's columns by rows; a tree view's shown rows, SBAR_ROW_HEIGHT each), the visible
// part (the widget less its shown bars), the bars' thickness (0 when absent) and the room of
// the widget with no bar shown.
struct SPNL_ViewRec {
    int32_t areaX, areaY, areaWidth, areaHeight;
    int32_t visibleX, visibleY, visibleWidth, visibleHeight;
    int32_t hBarHeight, vBarWidth;
    int32_t roomWidth, roomHeight;
};
void SPNL_GetViewRect(const void* widget, SPNL_ViewRec* view);

int PLIST_DefNfy(void* list, int event);
void PLIST_GetArea(const void* list, VOBJ_Rect* area);
void PLIST_SetArea(void* list, const VOBJ_Rect* area);   // heights above 32,767 are capped
void PLIST_SetScrollPanel(void* list, void* panel);

int NBOOK_DefNfy(void* notebook, int event);
int NBOOK_GetPageCount(const void* notebook);
void* NBOOK_GetPage(const void* notebook, int page);     // page panel, from 0
int NBOOK_GetCurPage(const void* notebook);
// Turns the page; a created notebook gets 174 before (data: the new page; consuming it keeps the
// page) and 175 after.
void NBOOK_SetCurPage(void* notebook, int page);
// The page panel of a page number (from 0), as NBOOK_GetPage; the tab orientation (0 top,
// 1 bottom, 2 left, 3 right), kept.
void* NBOOK_GetPagePanel(const void* notebook, int page);
void NBOOK_SetTabOrient(void* notebook, int orientation);
int NBOOK_GetTabOrient(const void* notebook);

// ---- Labels -------------------------------------------------------------------------------------
int LABEL_DefNfy(void* label, int event);
void LABEL_SetText(void* label, const char* text);
const char* LABEL_GetText(const void* label);

// ---- Text editors -----------------------------------------------------------------------------
int TED_DefNfy(void* ted, int event);
// A multi-line field's default: its line and page keys and its scroll bar, then TED_DefNfy.
int MTED_DefNfy(void* field, int event);
const char* TED_GetText(const void* ted);         // owned by the editor
int TED_GetLen(const void* ted);
void TED_SetText(void* ted, const char* text);    // cut to the maximum length when one is set
void TED_SetTextF(void* ted, const char* format, ...) __attribute__((format(printf, 2, 3)));
void TED_Clear(void* ted);
void TED_Insert(void* ted, const char* text);     // replaces the selection, at the cursor
void TED_InsertF(void* ted, const char* format, ...) __attribute__((format(printf, 2, 3)));
void TED_SetMaxChars(void* ted, int maxChars);    // 0: no limit
// Tells the person that typed or pasted text was left out of a field holding at most `maxChars`
// characters: a beep and the note on the top-level window's help line (TED_Insert tells it itself).
void TED_TellLeftOut(void* ted, int maxChars);
void TED_SetCaption(void* ted, const char* caption);  // the label shown with the field (attribute "caption")
const char* TED_GetCaption(const void* ted);
int TED_GetMaxLen(const void* ted);
int TED_GetCursor(const void* ted);
void TED_SetCursor(void* ted, int position);
void TED_GetSel(const void* ted, int* start, int* end);
void TED_SetSel(void* ted, int start, int end);
void TED_SelectAll(void* ted);
void TED_Unselect(void* ted);
void TED_ShowSel(void* ted);
void TED_Copy(void* ted);                         // the selection to the kit's clipboard
void TED_Cut(void* ted);
void TED_Paste(void* ted);
int TED_Find(void* ted, const char* text);        // selects the next match; its position or -1
int TED_MeasureText(const void* ted, const char* text);
// The kit's measuring editor (never shown; the kit keeps it): TED_MeasureText on it measures in
// the default font.
void* TED_GetScratch();

// ---- Buttons ----------------------------------------------------------------------------------
int BUT_DefNfy(void* button, int event);
int BUT_IsOn(const void* button);                 // 1 when checked
void BUT_SetOn(void* button);
void BUT_SetOff(void* button);
void BUT_SetChecked(void* button, int flag);
void BUT_SetText(void* button, const char* text);
const char* BUT_GetText(const void* button);
enum { BUT_KIND_PUSH = 0, BUT_KIND_CHECK = 1, BUT_KIND_RADIO = 2 };
// 0 push (also default and picture buttons), 1 check, 2 radio; a "kind" attribute overrides.
int BUT_GetKind(const void* button);
void* BUT_GetDefault(const void* window);         // the window's default button, or null
void BUT_Press(void* button);                     // sends 150 (as a click does)
// Icon buttons (IBUT_Class) behave as push buttons.
int IBUT_DefNfy(void* button, int event);
// The look of a button (0 the plain look; the numbers are the program's), kept.
void BUT_SetLook(void* button, int look);
int BUT_GetLook(const void* button);

// ---- Choice boxes -----------------------------------------------------------------------------
int CBOX_DefNfy(void* cbox, int event);
int CBOX_AppendItem(void* cbox, const char* text, int id, intptr_t data);  // its index
void CBOX_InsertItem(void* cbox, const char* text, int id, intptr_t data); // before the cursor
void CBOX_DeleteItem(void* cbox);                 // the item at the cursor
int CBOX_GetCount(const void* cbox);
void CBOX_First(void* cbox);
void CBOX_Next(void* cbox);
int CBOX_IsValid(const void* cbox);               // the cursor is on an item
int CBOX_GetCurIndex(const void* cbox);
void CBOX_GoToIndex(void* cbox, int index);
int CBOX_GoToId(void* cbox, int id);              // 1 when found
const char* CBOX_GetCurText(const void* cbox);
void CBOX_SetCurText(void* cbox, const char* text);
int CBOX_GetCurId(const void* cbox);
void CBOX_SetCurId(void* cbox, int id);
intptr_t CBOX_GetCurData(const void* cbox);
void CBOX_SetCurData(void* cbox, intptr_t data);
int CBOX_HasSel(const void* cbox);
int CBOX_GetSelIndex(const void* cbox);           // -1 without a selection
void CBOX_SelectCur(void* cbox);                  // no event: the user's choice (the script's pick) sends 172
void CBOX_Unselect(void* cbox);
void CBOX_ClearSel(void* cbox);
int CBOX_GetKind(const void* cbox);
int CBOX_GetMode(const void* cbox);
const char* CBOX_GetText(const void* cbox);       // the edit field's text
void CBOX_SetText(void* cbox, const char* text);
// The box's own text field (a text edit holding the box's text) and, for kinds 3 to 5, its
// drop-down list (a list box, one row per item); both belong to the box. Null for other kinds'
// lists.
void* CBOX_GetField(void* cbox);
void* CBOX_GetList(void* cbox);

// ---- List boxes ---------------------------------------------------------------------------------
// Rows and columns count from 1; row 0 holds the headings and column 0 the row labels. Every cell
// holds a value word (a record pointer or a number) and a text, each possibly unset. The current
// cell may lie outside the grid: setting a value or a text in a cell beyond the last row or
// column grows the list to that cell. GetCurRow 0 means no current row.
// A cell position {column, row}, passed by value.
struct LBOX_Cell {
    int16_t col;
    int16_t row;
};
// Cell attributes (LBOX_AddCellAttr): mask bits say which members apply.
enum { LBOX_ATTR_FG = 1, LBOX_ATTR_BG = 2, LBOX_ATTR_FONT = 4, LBOX_ATTR_PATTERN = 8 };
struct LBOX_CellAttr {
    void* fg;
    void* bg;
    void* font;
    void* pattern;
};
// What the drawing pass gives a 212 handler about the cell being drawn.
struct LBOX_DrawInfo {
    int row, col;
    LBOX_CellAttr attr;                            // the cell's attributes (null when none)
    int selected;
    int focus;                                     // the cell is the focus cell
};
enum { LBOX_MAX_ROWS = 32767, LBOX_MAX_COLS = 32767 };
int LBOX_DefNfy(void* lbox, int event);
LBOX_Cell LBOX_GetCur(const void* lbox);
void LBOX_GoToCell(void* lbox, LBOX_Cell cell);
int LBOX_GetNRows(const void* lbox);
int LBOX_GetRowCount(const void* lbox);          // as LBOX_GetNRows
int LBOX_GetNCols(const void* lbox);
void LBOX_SetSize(void* lbox, int rows, int cols);
void LBOX_InsertRow(void* lbox, int before);      // before == rows + 1 appends
void LBOX_DeleteRow(void* lbox, int row);
void LBOX_Clear(void* lbox);                      // no rows, no current cell; headings stay
void LBOX_Reset(void* lbox);                      // LBOX_Clear, and the selection and anchor go
// The current cell's value word (0 when unset) and setting it (growing the list to the cell).
intptr_t LBOX_GetValue(const void* lbox);
void LBOX_SetValue(void* lbox, intptr_t value);
// Any cell's value word and text ("" when unset); setting grows the list as LBOX_SetValue.
intptr_t LBOX_GetCellValue(const void* lbox, int row, int col);
void LBOX_SetCellValue(void* lbox, int row, int col, intptr_t value);
int LBOX_HasValue(const void* lbox, int row, int col);
const char* LBOX_GetText(const void* lbox, int row, int col);
void LBOX_SetText(void* lbox, int row, int col, const char* text);   // null unsets
int LBOX_HasText(const void* lbox, int row, int col);
int LBOX_GetCurRow(const void* lbox);
int LBOX_GetCurCol(const void* lbox);
void LBOX_GetCurCell(const void* lbox, int* row, int* col);
void LBOX_SetCurCell(void* lbox, int row, int col);  // any cell from (0, 0) to the maxima
// Moves: GoDown reaches one row past the last (so that a fill loop grows the list); the others
// stay within the grid. From no current cell each goes to (1, 1).
void LBOX_GoUp(void* lbox);
void LBOX_GoDown(void* lbox);
void LBOX_GoLeft(void* lbox);
void LBOX_GoRight(void* lbox);
void LBOX_GoHome(void* lbox);
void LBOX_ShowCur(void* lbox);
// The focus cell (the visible cell cursor): set to the current cell; the current cell set to it.
void LBOX_SetFocusCur(void* lbox);
void LBOX_GoFocus(void* lbox);
void LBOX_SelectCell(void* lbox, int row, int col, int flag);
void LBOX_SelectCur(void* lbox);                  // selects the current cell
int LBOX_IsSelected(const void* lbox, int row, int col);
void LBOX_UnselectAll(void* lbox);
// Selection walks, in row order then column order: GoSel from cell (0, 0), GoSelFirst from
// (1, 1), GoSelNext after the current cell, GoSelRowFirst to the first selected row (column kept
// when it is within the grid, else 1). Each makes the cell current and answers 1, or 0 when none.
int LBOX_GoSel(void* lbox);
int LBOX_GoSelFirst(void* lbox);
int LBOX_GoSelNext(void* lbox);
int LBOX_GoSelRowFirst(void* lbox);
// The anchor of range selections: the current cell.
void LBOX_SetAnchor(void* lbox);
LBOX_Cell LBOX_GetAnchor(const void* lbox);
// The cell of the last mouse event or of the cell being drawn.
void LBOX_GetEventCell(const void* lbox, LBOX_Cell* cell);
void LBOX_GetVisibleRange(const void* lbox, int* firstRow, int* lastRow);
// Attributes over a range of cells (firstRow, firstCol, lastRow, lastCol; all 0: every cell); a
// later range wins for the members its mask names.
void LBOX_AddCellAttr(void* lbox, int firstRow, int firstCol, int lastRow, int lastCol, unsigned mask,
                      const LBOX_CellAttr* attr);
void LBOX_GetCellAttr(const void* lbox, int row, int col, LBOX_CellAttr* attr);
// The same as a removable attribute: its handle (never 0), and removing it by that handle (an
// unknown handle is ignored).
intptr_t LBOX_NewCellAttr(void* lbox, int firstRow, int firstCol, int lastRow, int lastCol, unsigned mask,
                          const LBOX_CellAttr* attr);
void LBOX_RemoveCellAttr(void* lbox, intptr_t handle);
// A row's text colour (rows 1..n; null takes it off): it moves with its row, goes with it, is the
// foreground LBOX_GetCurDrawInfo gives when no cell attribute sets one, and the default drawing
// records it before the cell's text ("colour(r,g,b)").
void LBOX_SetRowColor(void* lbox, int row, void* colour);
void* LBOX_GetRowColor(const void* lbox, int row);
// Options: numbered switches kept for the program (591, 595, 597 are the named ones).
void LBOX_SetOption(void* lbox, int option, int value);
int LBOX_GetOption(const void* lbox, int option);
void LBOX_SetOption591(void* lbox, int value);
void LBOX_SetOption595(void* lbox, int value);
void LBOX_SetOption597(void* lbox, int value);
// Redraw requests: counted (the drawing pass shows the current state).
void LBOX_InvalCur(void* lbox);
void LBOX_InvertCur(void* lbox);
void LBOX_Update(void* lbox);
int LBOX_GetInvalidations(const void* lbox);
// Drawing, inside a 212 notification of the drawing pass: the cell's draw information, a text
// drawn in it and the focus mark. Outside a pass they do nothing (GetCurDrawInfo answers 0).
int LBOX_GetCurDrawInfo(const void* lbox, LBOX_DrawInfo* info);
void LBOX_DrawText(void* lbox, const char* text);
void LBOX_DrawFocus(void* lbox);
// Cell editor: opened on the current cell, then 221 (its procedure may fill the text or cancel the
// edit), committed (222 while the editor still holds its text and cell; a commit from inside it
// closes at once) or cancelled. The editor's text starts as the cell's text; a commit stores it
// as the cell's text.
int LBOX_BeginEdit(void* lbox);
int LBOX_EditCur(void* lbox);                     // as LBOX_BeginEdit
int LBOX_IsEditorOpen(const void* lbox);
int LBOX_IsEditing(const void* lbox);             // as LBOX_IsEditorOpen
void LBOX_SetEditText(void* lbox, const char* text);
const char* LBOX_GetEditText(const void* lbox);
void LBOX_GetEditCell(const void* lbox, int* row, int* col);
int LBOX_CommitEdit(void* lbox);
int LBOX_FinishEdit(void* lbox);                  // as LBOX_CommitEdit
void LBOX_CancelEdit(void* lbox);
void LBOX_EndEditing(void* lbox);                 // commits when open
// The editor object a program attaches (shared: other lists use it too, so it is not theirs to
// release); its default procedure is LBOX_EditorDefNfy (the text edit's default).
void LBOX_SetEditor(void* lbox, void* editor, int shared);
void* LBOX_GetEditor(const void* lbox);
int LBOX_IsEditorShared(const void* lbox);
int LBOX_EditorDefNfy(void* editor, int event);
// The current cell's rectangle relative to the box and the part of it the box shows (equal when
// the box has no size yet). Columns are their width (80 when unset) wide, rows one line high.
void LBOX_GetCurRects(const void* lbox, VOBJ_Rect* cell, VOBJ_Rect* visible);
void LBOX_SetColWidth(void* lbox, int col, int width);
int LBOX_GetColWidth(const void* lbox, int col);
// The width a column is drawn at: its width, LBOX_DEFAULT_COL_WIDTH when unset; 0 for a column
// outside the box.
enum { LBOX_DEFAULT_COL_WIDTH = 80 };
int LBOX_GetDrawnColWidth(const void* lbox, int col);

// ---- Tree views ---------------------------------------------------------------------------------
// Nodes are handles owned by the tree view. Relations of TVIEW_GetRelative:
enum { TVIEW_PARENT = 0, TVIEW_NEXT = 1, TVIEW_PREVIOUS = 2, TVIEW_CHILD = 3, TVIEW_FIRST_CHILD = 4,
       TVIEW_LAST_CHILD = 5 };
struct TVIEW_Node;
int TVIEW_DefNfy(void* tview, int event);
TVIEW_Node* TVIEW_GetRoot(const void* tview);     // the invisible root node
// Inserts a node under parent (null: the root) after the sibling (null: first); returns it.
TVIEW_Node* TVIEW_InsertNode(void* tview, TVIEW_Node* parent, TVIEW_Node* after, const char* text,
                             void* item);
void TVIEW_DeleteNode(void* tview, TVIEW_Node* node);  // with its subtree; 227 per node
// The related node (n counts children from 0 for TVIEW_CHILD); null when there is none.
TVIEW_Node* TVIEW_GetRelative(const void* tview, const TVIEW_Node* node, int relation, int n);
int TVIEW_GetChildCount(const TVIEW_Node* node);
const char* TVIEW_GetNodeText(const TVIEW_Node* node);
void TVIEW_SetNodeText(void* tview, TVIEW_Node* node, const char* text);
void* TVIEW_GetNodeItem(const TVIEW_Node* node);
void TVIEW_SetNodeItem(TVIEW_Node* node, void* item);
int TVIEW_GetNodeFlag(const TVIEW_Node* node);
void TVIEW_SetNodeFlag(TVIEW_Node* node, int flag);
void TVIEW_SetNodeIcon(TVIEW_Node* node, void* icon, void* openIcon);
void TVIEW_Expand(void* tview, TVIEW_Node* node, int flag);
int TVIEW_IsExpanded(const TVIEW_Node* node);
void TVIEW_SelectNode(void* tview, TVIEW_Node* node, int flag);  // 217 when selected
int TVIEW_IsSelected(const TVIEW_Node* node);
void TVIEW_UnselectAll(void* tview);
DynArray* TVIEW_GetSelNodes(const void* tview);   // new array (ARR_Dispose), in tree order
void TVIEW_SetSelMode(void* tview, int mode);
int TVIEW_GetSelMode(const void* tview);
void TVIEW_SetFocusNode(void* tview, TVIEW_Node* node);
TVIEW_Node* TVIEW_GetFocusNode(const void* tview);
void TVIEW_Update(void* tview);
// Option bits, kept for the program; the label edit state (5 while a label is being edited,
// else 0); the node under the last mouse event (the script's click, double click or right click);
// whether a node is shown (every ancestor expanded).
void TVIEW_SetOptions(void* tview, unsigned options);
unsigned TVIEW_GetOptions(const void* tview);
enum { TVIEW_EDIT_NONE = 0, TVIEW_EDIT_LABEL = 5 };
int TVIEW_GetEditState(const void* tview);
void TVIEW_SetEditState(void* tview, int state);
TVIEW_Node* TVIEW_GetHit(const void* tview);
int TVIEW_IsNodeShown(const void* tview, const TVIEW_Node* node);
// In-place label editing: TVIEW_BeginLabelEdit opens a label editor (a text edit holding the
// node's text; edit state 5), sends 221 with the node as the focus node and answers 1; 0 on the
// root, while one is open, or when a procedure consumed 221 (the edit refused); the editor takes
// at most the view's label length (TVIEW_SetLabelMaxChars, 0: no limit). TVIEW_EndLabelEdit
// closes it, stores its text in the node when accepted and sends 222 with the node as the focus
// node (0 when none was open or the node went away).
void TVIEW_SetLabelMaxChars(void* tview, int maxChars);
int TVIEW_GetLabelMaxChars(const void* tview);
int TVIEW_BeginLabelEdit(void* tview, TVIEW_Node* node);
void* TVIEW_GetLabelEditor(const void* tview);
int TVIEW_EndLabelEdit(void* tview, int accept);
// The view's four default pictures (0 closed, 1 open, 2 leaf, 3 selected), kept for programs;
// its columns (from 1), each with a width (80 when unset) and a header text buffer that the view
// takes over (freed with PTR_Dispose when replaced and with the view); TVIEW_ShowNode scrolls a
// node into sight (its ancestors are expanded).
void TVIEW_SetDefPicture(void* tview, int index, void* picture);
void* TVIEW_GetDefPicture(const void* tview, int index);
void TVIEW_SetColWidth(void* tview, int col, int width);
int TVIEW_GetColWidth(const void* tview, int col);
void TVIEW_SetColHeader(void* tview, int col, char* buffer);
char* TVIEW_GetColHeader(const void* tview, int col);
void TVIEW_ShowNode(void* tview, TVIEW_Node* node);

// ---- Menus and menu bars ----------------------------------------------------------------------
// Items are addressed by id; positions count from 0. Data words are pointer-sized.
enum { MENU_ITEM_PLAIN = 0, MENU_ITEM_CHECK = 1, MENU_ITEM_SEPARATOR = 2 };
int MENU_DefNfy(void* menu, int event);
void* MENU_Create();
void MENU_Dispose(void* menu);
int MENU_GetCount(const void* menu);
int MENU_AppendItem(void* menu, int id, const char* text, intptr_t data);  // its position
int MENU_InsertItem(void* menu, int position, int id, const char* text, intptr_t data);
int MENU_DeleteItem(void* menu, int id);          // 1 when found
int MENU_FindItem(const void* menu, int id);      // position, -1 when absent
int MENU_FindItemText(const void* menu, const char* text);  // position, -1 when absent
int MENU_GetItemId(const void* menu, int position);
const char* MENU_GetItemText(const void* menu, int id);
void MENU_SetItemText(void* menu, int id, const char* text);
intptr_t MENU_GetItemData(const void* menu, int id);
void MENU_SetItemData(void* menu, int id, intptr_t data);
void MENU_SetItemId(void* menu, int id, int newId);
void MENU_SetItemEnabled(void* menu, int id, int flag);
int MENU_IsItemEnabled(const void* menu, int id);
void MENU_SetItemKind(void* menu, int id, int kind);
void MENU_SetItemCheck(void* menu, int id, int flag);
int MENU_IsItemChecked(const void* menu, int id);
void MENU_ToggleItemCheck(void* menu, int id);
// Items by position (from 0), for menus whose items share an id (a window list): text, data,
// kind with check mark, check mark. Null, 0 or nothing out of range.
const char* MENU_GetItemTextAt(const void* menu, int position);
intptr_t MENU_GetItemDataAt(const void* menu, int position);
void MENU_SetItemCheckAt(void* menu, int position, int kind, int flag);
int MENU_IsItemCheckedAt(const void* menu, int position);
int MENU_IsSeparatorAt(const void* menu, int position);
void* MENU_GetSubMenuAt(const void* menu, int position);
void MENU_AttachSubMenuAt(void* menu, int position, void* subMenu);
int MENU_DeleteItemAt(void* menu, int position);   // 1 when there was an item (a cascade stays the caller's)
void* MENU_GetSubMenu(const void* menu, int id);
void MENU_AttachSubMenu(void* menu, int id, void* subMenu);
void* MENU_DetachSubMenu(void* menu, int id);
// Shows a popup (158 to the menu first) and returns the chosen id from the script, 0 for none.
int MENU_Popup(void* menu, void* owner);
int MENU_HasChoice(const void* menu);
int MENU_GetChoice(const void* menu);             // id of the last choice, 0 for none
int MENU_Last(const void* menu);                  // id of the last item, 0 when empty
// Chooses an item as a user would: 158 to the menu, the menu's procedure gets 194, then the
// window the menu bar belongs to gets 194 with {id, data}. 0 when the item is missing, or disabled
// once its menu has dropped down (the state left from an earlier drop-down decides nothing).
int MENU_Choose(void* menu, int id);

void* MBAR_GetChoiceMenu(const void* menuBar);
int MBAR_GetChoiceId(const void* menuBar);
intptr_t MBAR_GetChoiceData(const void* menuBar);
const char* MBAR_GetChoiceText(const void* menuBar);

// ---- Pictures and images ----------------------------------------------------------------------
int PICT_DefNfy(void* picture, int event);
const char* PICT_GetPicture(const void* picture); // the picture's file name
void PICT_SetPicture(void* picture, const char* file);
