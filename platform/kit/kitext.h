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
// A drag carries a type text, a source object and a data word. DND_BeginDrag starts it; the
// script's "drop W.O" (or DND_DropOn) sends the target 133 and, when the target accepted
// (DND_Accept(target, 1) while handling 133), 134; the drag then ends. Data of 133/134: the
// DND_Drag record.
struct DND_Drag {
    const char* type;
    void* source;
    void* data;
    void* target;
    int x, y;
};
DND_Drag* DND_BeginDrag(void* source, const char* type, void* data);
DND_Drag* DND_GetDrag();                           // the drag under way, null when none
int DND_DropOn(void* target, int x, int y);        // 1 when dropped, 0 when refused
void DND_CancelDrag();
int DND_IsAccepted(const void* target);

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
// A chart ("Chart", CHART_Class) shows rows x columns of numbers with a label, column labels,
// a type, a style and a format record. Data is read through the pointer given (rows * cols
// doubles, row after row) when CHART_Redraw runs, which journals "chart <name> ...".
struct CHART_Format {
    int16_t type;            // first field: the chart type
    int16_t style;
    int16_t legend;
    int16_t grid;
    int16_t decimals;
    int16_t flags;
};
CLASS_Rec* CHART_Class();
int CHART_DefNfy(void* chart, int event);
void CHART_SetNRows(void* chart, int rows);
void CHART_SetNCols(void* chart, int cols);
void CHART_SetData(void* chart, const double* data);
void CHART_SetLabel(void* chart, const char* label);
const char* CHART_GetLabel(const void* chart);
void CHART_SetColLabel(void* chart, int col, const char* label);   // col from 1
const char* CHART_GetColLabel(const void* chart, int col);
void CHART_SetType(void* chart, int type);
void CHART_SetStyle(void* chart, int style);
int CHART_GetMode(const void* chart);              // 0 until a type was set, then 1
void CHART_SetFormat(void* chart, const CHART_Format* format);
void CHART_GetFormat(const void* chart, CHART_Format* format);
void CHART_Redraw(void* chart);

// ---- Help windows -------------------------------------------------------------------------------
// A help window shows a topic of a help file. Help files are text: a line "[topic]" opens a topic;
// "part=value" lines inside it give its parts. Showing is journaled: "help <file> <topic>".
CLASS_Rec* HELPW_Class();
int HELPW_DefNfy(void* help, int event);
void* HELPW_Create(void* owner);
void HELPW_Dispose(void* help);
int HELPW_SetFile(void* help, const char* path);   // 1 when the file was read
int HELPW_FindTopic(void* help, const char* topic);// its index from 0, -1 when missing
int HELPW_ShowTopic(void* help, int index);        // 1 when shown
void HELPW_Show(void* help, int on);
// The part of the current topic; HELPW_GetPart raises an error when it is missing,
// HELPW_GetOptPart gives null.
const char* HELPW_GetPart(void* help, const char* part);
const char* HELPW_GetOptPart(void* help, const char* part);

// ---- Spin fields --------------------------------------------------------------------------------
// A spin field ("SpinField", SPIN_Class, a text editor) holds a number between its limits; its
// text shows the number. The script's "type" enters a value: SPIN_GetEntered gives the text typed,
// SPIN_GetValue2 the number kept.
CLASS_Rec* SPIN_Class();
int SPIN_DefNfy(void* spin, int event);
void SPIN_SetValue(void* spin, long value);
long SPIN_GetValue2(const void* spin);
void SPIN_SetLimit(void* spin, long high);         // low stays; the value is kept within
void SPIN_SetLimits(void* spin, long low, long high);
const char* SPIN_GetEntered(const void* spin);
