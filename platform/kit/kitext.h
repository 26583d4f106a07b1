// The later families: fonts, cursors and patterns as resources, resource scripts attached to
// objects, posting work to the GUI thread from other threads, mouse tracking and positions,
// drag sources, the clipboard, window print areas, charts, help windows and spin fields.
#pragma once

#include "platform/kit/kitobj.h"
#include "platform/kit/kitwin.h"

#include <cstdint>

// ---- Fonts --------------------------------------------------------------------------------------
// A font is an object of FONT_Class ("Font"; resource kind "font" or "object X : Font") with a
// size in the kit's fixed metric and a face name. Stock fonts 0 (plain) and 1 (bold) are kept by
// the kit; a font from FONT_New is released with RES_Release.
CLASS_Rec* FONT_Class();
void* FONT_New(int size);
void* FONT_GetStock(int n);
int FONT_GetSize(const void* font);                // FONT_DEFAULT_SIZE for null
void FONT_SetSize(void* font, int size);
int FONT_IsBold(const void* font);
// A widget's font: its size follows the font; the font is kept as the widget's "fontres".
void VOBJ_SetFont(void* object, void* font);
void* VOBJ_GetFont(const void* object);

// ---- Cursors (pointer shapes) -----------------------------------------------------------------
// A cursor is an object of CUR_Class ("Cursor"; resource kind "cursor" with "file", "shape",
// "hotx", "hoty"). The pointer over a window is kept as state (nothing shows headless).
CLASS_Rec* CUR_Class();
void VOBJ_SetPointer(void* object, void* cursor);  // null: the normal pointer
void VOBJ_SetStockPointer(void* object, int shape);// 0 normal, 11 no-drop, ...
void* VOBJ_GetPointer(const void* object);         // the cursor set, null when normal or stock
int VOBJ_GetStockPointer(const void* object);

// ---- Patterns ---------------------------------------------------------------------------------
// A pattern is an object of PAT_Class ("Pattern"; resource kind "pattern" with "index", "file",
// "thickness"). Stock patterns (PAT_GetByIndex) are patterns too.
CLASS_Rec* PAT_Class();
int PAT_GetIndex(const void* pattern);             // the stock number, 0 for others
int PAT_GetThickness(const void* pattern);         // frame thickness, 1 when unset
void* PAT_GetStock1203();
void VOBJ_SetPattern(void* object, void* pattern);
void* VOBJ_GetPattern(const void* object);

// ---- Shared handles ---------------------------------------------------------------------------
// The kit's shared instance of any resource (picture, cursor, colour, font, menu, ...): the
// same as RES_Get; RES_Release on it does nothing. Null when absent.
void* RES_GetHandle(const char* module, const char* name);

// ---- Scripts ------------------------------------------------------------------------------------
// A "script" resource attaches interaction-script commands to the objects of a name: with
// { object = "OK" event = 150 text = "note pressed\npress Main.Other" } RES_RunScript on an
// object named OK with event 150 runs the commands (each journaled as an echo "script <name>")
// and gives 1 when the script's "handled" attribute is not 0. Scripts of every loaded module
// are looked at, after the handlers RES_SetScript registered.
CLASS_Rec* SCRIPT_Class();

// ---- Posting from other threads -----------------------------------------------------------------
// Any thread may post work to the GUI thread; posts are delivered in the order they were made,
// by EVT_MainLoop, EVT_Flush and modal loops on the GUI thread. A post to an object that is gone
// by then is dropped.
typedef void (*EVT_PostProc)(void* argument);
void EVT_PostToGui(EVT_PostProc proc, void* argument);
void EVT_PostNfyToGui(void* object, int event, void* data);
// While posting is open (EVT_OpenPosting, counted), the wall-clock main loop keeps waiting for
// posts when no timer is pending; it ends only by EVT_Quit.
void EVT_OpenPosting();
void EVT_ClosePosting();

// One turn at a time, for long loops that keep the program answering: whether an event, a post
// or (on the wall clock) a due timer is waiting; deliver one of them (1 when one was); deliver
// all that are waiting now.
int EVT_IsPending();
int EVT_DispatchOne();
void EVT_Yield();

// ---- Mouse tracking and positions ---------------------------------------------------------------
// Mouse positions come from the interaction script ("mouse W.O x y", "drag ... ") or from
// EVT_SetMousePos. Tracking follows the scripted moves: EVT_TrackMouse gives 1 and the next
// position while the button is held, 0 once it is released.
struct VOBJ_Point {
    int x, y;
};
void EVT_SetMousePos(void* object, int x, int y);  // the current event's position over object
void EVT_BeginTrack(void* object);
int EVT_TrackMouse(VOBJ_Point* point);             // 1 while held (point filled), 0 on release
void EVT_EndTrack();
void EVT_SetMouseMode(int mode);
int EVT_GetMouseMode();
// Queues a tracked move (held 1) or the release (held 0) for the next tracking.
void EVT_QueueTrack(int x, int y, int held);
void* MOUSE_GetObject();                           // the object under the mouse (null: none)
void VOBJ_GetMousePos(const void* object, VOBJ_Point* point);
void VOBJ_GetEventPos(const void* object, VOBJ_Point* point);
// The child of a window (deepest) whose rectangle holds the point; null when none.
void* WIN_GetPartAt(void* window, const VOBJ_Point* point);

// ---- Drag sources -------------------------------------------------------------------------------
// A program starts a drag (on a mouse press, say) with a type text, its source and a data word;
// DND_GetDrag gives it to a target's procedure while 133 and 134 are handled. DND_DropOn (or the
// script's "drop W.T [row col]") drops it: the target gets 133 with a DND_Drop record and, unless
// it refused with DND_Accept(target, 0), 134; the drag then ends. Journaled "drop <source> on
// <target>[ refused]".
struct DND_Drag {
    const char* type;
    void* source;
    void* data;
};
DND_Drag* DND_BeginDrag(void* source, const char* type, void* data);
DND_Drag* DND_GetDrag();                           // the drag under way, null when none
int DND_DropOn(void* target, int row, int col);    // 1 when dropped, 0 when refused
void DND_CancelDrag();

// ---- Clipboard --------------------------------------------------------------------------------
// One text clipboard shared with TED_Copy and TED_Paste; CLIP_GetText gives "" when empty.
void CLIP_PutText(const char* text);
const char* CLIP_GetText();

// ---- Print areas --------------------------------------------------------------------------------
// The window's printable area (its frame at the origin) and a rectangle mapped between two
// objects' coordinates (null: the screen).
void WIN_GetPrintArea(void* window, VOBJ_Rect* area);
void WIN_MapRect(void* from, void* to, VOBJ_Rect* rect);

// ---- Charts -------------------------------------------------------------------------------------
// A chart ("Chart", CHART_Class) shows rows x columns of numbers with a label, column labels, a
// type and a style. The data block is read (rows * cols values, row after row) when CHART_Redraw
// runs, which journals "chart <name> type <t> style <s> <rows>x<cols> [values]", followed by
// ' rows "label",...' when rows are labelled.
struct CHART_Format {
    int16_t type;            // the chart type
    int16_t style;
    int16_t reserved;        // kept for the caller
    int16_t scale;           // percentage scale: 0 or 100
};
// The data hand-over: the values, a word 0, the element size (8 for doubles), a word 0 and the
// value type (7: doubles; 3: doubles too). Other element sizes are refused with a journal line.
struct CHART_Data {
    const void* values;
    int32_t zero1;
    int16_t elementSize;
    int16_t zero2;
    int32_t valueType;
};
CLASS_Rec* CHART_Class();
int CHART_DefNfy(void* chart, int event);
void CHART_SetNRows(void* chart, int rows);
void CHART_SetNCols(void* chart, int cols);
void CHART_SetData(void* chart, const CHART_Data* data);
void CHART_SetLabel(void* chart, const char* label);
const char* CHART_GetLabel(const void* chart);
void CHART_SetColLabel(void* chart, int col, const char* label);   // col from 1
const char* CHART_GetColLabel(const void* chart, int col);
void CHART_SetRowLabel(void* chart, int row, const char* label);   // row from 1
const char* CHART_GetRowLabel(const void* chart, int row);
void CHART_SetType(void* chart, int type);
void CHART_SetStyle(void* chart, int style);
// 0 while the chart chooses its own type (no type set yet), 1 once a type was set.
int CHART_GetMode(const void* chart);
void CHART_SetFormat(void* chart, const CHART_Format* format);
void CHART_GetFormat(const void* chart, CHART_Format* format);
void CHART_Redraw(void* chart);

// ---- Help windows -------------------------------------------------------------------------------
// A help window ("HelpWindow", a window) shows a topic of a help file. Help files are text: a
// line "[keyword]" opens a topic, the lines up to the next one are its text. Its parts 0 to 9
// are its widgets (buttons, the search field, the text, the status line), each inside a panel;
// it has no optional part unless its resource adds a child named "Optional". Showing a topic is
// journaled: "help <file> [<keyword>]".
CLASS_Rec* HELPW_Class();
int HELPW_DefNfy(void* help, int event);
void* HELPW_Create();
void HELPW_Dispose(void* help);
int HELPW_SetFile(void* help, const char* path);   // 1 when the file was read
int HELPW_FindTopic(void* help, const char* keyword);  // index from 0, -1 when missing
int HELPW_ShowTopic(void* help, int index);        // 1 when shown
int HELPW_Show(void* help);                        // 1: the window is shown
// Part n (0 to 9); raises an error for another n. The optional part, null when absent.
void* HELPW_GetPart(void* help, int n);
void* HELPW_GetOptPart(void* help);

// ---- Spin fields --------------------------------------------------------------------------------
// A spin field ("SpinField", SPIN_Class, a text editor) shows a number between its bounds (the
// resource's "low" and "high", 0 and 32767 by default). Its arrows (the script's "spin W.S up"
// or "down") change the shown number and send 150; a number typed ("spin W.S 12") sends 151 and
// SPIN_GetEntered gives it. The field also keeps a committed number (SPIN_GetValue2), set by
// SPIN_SetLimit and, by the default procedure, from the shown number on 150 and 151.
CLASS_Rec* SPIN_Class();
int SPIN_DefNfy(void* spin, int event);
void SPIN_SetValue(void* spin, long value);       // kept within the bounds
long SPIN_GetValue(const void* spin);
long SPIN_GetValue2(const void* spin);
void SPIN_SetLimit(void* spin, long value);
void SPIN_SetBounds(void* spin, long low, long high);
long SPIN_GetEntered(const void* spin);

// ---- Palettes -----------------------------------------------------------------------------------
// A palette ("Palette", PAL_Class) shows a list of cells, each a kit object (a picture or a
// colour), in cells of one size; one cell may be chosen. Its default procedure answers 109
// (redraw) with 210 for each cell (PAL_GetDrawCell names it) and 211 for the chosen one. The
// script's "palette W.P index" chooses a cell; "palette W.P index double" also sends 213 (a
// double click on it).
enum { PAL_EV_DRAW_CELL = 210, PAL_EV_MARK = 211, PAL_EV_DOUBLE_CLICK = 213 };
CLASS_Rec* PAL_Class();
int PAL_DefNfy(void* palette, int event);
// The cells: a DynArray of objects the caller keeps (null: none); the choice is cleared.
void PAL_SetCellList(void* palette, DynArray* cells);
DynArray* PAL_GetCellList(const void* palette);
void PAL_SetCellSize(void* palette, int width, int height);
void PAL_GetCellSize(const void* palette, int* width, int* height);
int PAL_GetChosen(const void* palette);            // index from 0, -1 when none
void PAL_SetChosen(void* palette, int index);      // -1 clears; other indexes out of range too
void* PAL_GetChosenObject(const void* palette);    // null when none
int PAL_GetDrawCell(const void* palette);          // the cell of the 210 being handled
