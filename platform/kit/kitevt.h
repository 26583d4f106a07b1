// The event loop and the current event, timers on the kit's clock, keys and key descriptions,
// alerts, notifiers, colours and patterns, printing (recorded) and platform hooks.
#pragma once

#include "platform/kit/kitmem.h"
#include "platform/kit/kitobj.h"
#include "platform/kit/kitwin.h"

#include <cstdint>

// ---- Event loop -------------------------------------------------------------------------------
// Runs posted events, due timers and the interaction script until EVT_Quit, or until the script
// is used up and nothing is queued. Errors that reach it are journaled and the loop goes on.
void EVT_MainLoop();
void EVT_Quit();
// Delivers every queued event now.
void EVT_Flush();
void EVT_Refresh();
void EVT_DiscardInput();
void EVT_Beep();                                   // journaled
// Waits ms on the kit's clock (timers that fall due meanwhile fire).
void EVT_Wait(long ms);
// One-shot timer: proc(argument) after ms. Returns its id (for EVT_StopTimerId).
int EVT_StartTimer(void (*proc)(void* argument), void* argument, long ms);
// Cancels every pending one-shot timer started with that argument.
void EVT_StopTimer(void* argument);
void EVT_StopTimerId(int id);
// The kit's clock in milliseconds since the kit started.
int64_t EVT_GetTime();

// The current event (of the notification being handled).
enum { EVT_MOD_RIGHT = 4, EVT_MOD_SHIFT = 8, EVT_MOD_CTRL = 16, EVT_MOD_ALT = 0x20, EVT_MOD_MASK = 0xB8 };
// The Menu key (beside the right Ctrl): with Shift+F10 (F1 + 9), the focused widget's pop-up menu.
enum { KEY_CODE_CHAR = 1, KEY_CODE_DELETE = 5, KEY_CODE_TAB = 7, KEY_CODE_ENTER = 10, KEY_CODE_MENU = 29, KEY_CODE_F1 = 51 };
int EVT_GetKey();                                  // key code
int EVT_GetChar();                                 // typed character
unsigned EVT_GetModifiers();
int EVT_GetButton();                               // 1 left, 3 right
int EVT_IsDoubleClick();
const char* EVT_GetText();                         // text typed with the event
int EVT_KeyToChar(int key);
// The key symbol of the current event: its code, for EVT_KeyToChar.
int EVT_GetKeySym();
// Sets the current event (for the script and tests).
void EVT_SetCurrent(int key, int character, unsigned modifiers, int button, int doubleClick);

// ---- Keys -------------------------------------------------------------------------------------
// A key list is an object of KEY_Class holding key descriptions; a key description is an object
// of KEYD_Class with {code, modifiers, character, flag}. Both are released with RES_Release. A
// list refers to the keys appended to it; keys that a "keys" resource declares are the list's
// children and go with it. A key that is released leaves every list that held it.
struct KEY_Desc {
    RES_Part kit;
    int code;
    unsigned modifiers;
    int character;
    int flag;
};
CLASS_Rec* KEYD_Class();
void* KEY_NewList();
KEY_Desc* KEY_NewKey();
void KEY_SetFlag(KEY_Desc* key, int flag);
void KEY_SetCode(KEY_Desc* key, int code, unsigned modifiers);
// The list's DynArray of KEY_Desc* (create: make it when missing).
DynArray* KEY_GetKeys(void* list, int create);
void KEY_Append(void* list, KEY_Desc* key);
// 1 when the current event matches a key of the list (or a single key description).
int KEY_Match(const void* list);
int KEY_MatchKey(const KEY_Desc* key);
// Posts the key with a character to the focus object as a key event.
void KEY_Post(const KEY_Desc* key, int character);

// ---- Alerts -----------------------------------------------------------------------------------
enum { ALRTW_NO = 1, ALRTW_YES = 2, ALRTW_CANCEL = 3, ALRTW_OK = 4 };
enum { ALRTW_INFO = 1, ALRTW_QUESTION = 2, ALRTW_CAUTION = 3, ALRTW_ASK = 4, ALRTW_WARNING = 5 };
struct ALRTW_Alert;
ALRTW_Alert* ALRTW_DefInfoAlrtW(const char* text);     // OK
ALRTW_Alert* ALRTW_DefWarningAlrtW(const char* text);  // OK/Cancel, default OK
ALRTW_Alert* ALRTW_DefQuestionAlrtW(const char* text); // Yes/No, default Yes
ALRTW_Alert* ALRTW_DefCautionAlrtW(const char* text);  // OK/Cancel, default OK
ALRTW_Alert* ALRTW_DefAskAlrtW(const char* text);      // Yes/No/Cancel, default Yes
ALRTW_Alert* ALRTW_CreateAlrtW(int kind, const char* text);
void ALRTW_SetDefault(ALRTW_Alert* alert, int answer);
// A custom alert's specification: up to three buttons, each an answer code with its label (a null
// or empty label: no such button), the default answer and the caller's two words (kept). The
// alert then offers exactly those answers; the journal shows the labels.
struct ALRTW_Spec {
    int one;                                       // 1
    intptr_t callerWords[2];
    int answers[3];
    const char* labels[3];
    int defaultAnswer;
    int reserved[2];
    int last;                                      // 1
};
void ALRTW_SetSpec(ALRTW_Alert* alert, const ALRTW_Spec* spec);
// Where the alert shows (kept).
void ALRTW_SetOrigin(ALRTW_Alert* alert, int x, int y);
// The title of the alert's window (a program's own, "HALCYON Ferrule"); null or empty gives back
// the kind's title ("Info", "Question", ...).
void ALRTW_SetTitle(ALRTW_Alert* alert, const char* title);
// Shows the alert modally with the text (null: the alert's own) and returns 1 No, 2 Yes,
// 3 Cancel or 4 OK: the next scripted answer, else the default. Journaled either way.
int ALRTW_Process(ALRTW_Alert* alert, const char* text);
void ALRTW_Release(ALRTW_Alert* alert);

// ---- Notifiers --------------------------------------------------------------------------------
// A notifier is a DynArray of client records; the second word of a client is its procedure,
// called as procedure(client, data).
struct NFIER_Client;
typedef void (*NFIER_Proc)(NFIER_Client* client, void* data);
struct NFIER_Client {
    void* data;              // client data (NFIER_SetClientData)
    NFIER_Proc proc;
};
DynArray* NFIER_New();
void NFIER_Dispose(DynArray* notifier);            // frees the clients and the array
NFIER_Client* NFIER_AddClient(DynArray* notifier, NFIER_Proc proc);
void NFIER_SetClientData(NFIER_Client* client, void* data);
void NFIER_RemoveClient(DynArray* notifier, NFIER_Client* client);
// Calls every client from the first to the last.
void NFIER_Notify(DynArray* notifier, void* data);

// ---- Colours and patterns ---------------------------------------------------------------------
// A colour is an object of CLR_Class ("colour" resources) with 16-bit red, green and blue.
struct CLR_RGB {
    uint16_t red, green, blue;
};
void* CLR_New(int red, int green, int blue);
void CLR_GetRGB(const void* colour, CLR_RGB* rgb);
void CLR_SetRGB(void* colour, const CLR_RGB* rgb);
// Three shades of a colour for striped and bevelled drawing: lighter (halfway to white), a little
// darker (7/8) and darker (3/4).
void CLR_DeriveShades(const void* colour, CLR_RGB shades[3]);
// Stock colours and patterns, kept by the kit (never released by callers).
void* CLR_GetStock(int n);
void* CLR_GetBlue();
void* CLR_GetStock54();
void* CLR_GetStock58();
void* CLR_GetStock60();
void* CLR_GetStock66();
void* CLR_GetStock85();
void* CLR_GetStock86();
void* CLR_GetStock87();
void* PAT_GetByIndex(int n);
void* PAT_GetStock1191();
void* PAT_GetStock1204();
void* PAT_GetStock1205();
void* PAT_FromRes(const char* module, const char* name);

// ---- Fonts and text measures ------------------------------------------------------------------
// The fixed metric: every character is (size * 6 + 5) / 10 pixels wide; a line is size + 4 high.
int FONT_TextWidth(const char* text, int size);
// The width in pixels of one line of text as the renderer draws it in the kit's face: the measure
// of a width on screen for text of any script.
int FONT_DrawnTextWidth(const char* text);
int FONT_LineHeight(int size);
enum { FONT_DEFAULT_SIZE = 10 };

// ---- Printing (recorded: the journal shows each call) -----------------------------------------
struct PRN_Job;
int PRN_Setup(int flags);                          // 1 (printer set up)
PRN_Job* PRN_NewJob(const char* title);
void PRN_SetJobArea(PRN_Job* job, const VOBJ_Rect* area);
void PRN_SetStatusProc(PRN_Job* job, void (*proc)(PRN_Job* job, int status));
int PRN_Start(PRN_Job* job);                       // status 1 to the status procedure; 1
int PRN_Run(PRN_Job* job);
int PRN_End(PRN_Job* job);                         // status 2; 1
void PRN_DisposeJob(PRN_Job* job);
int PRN_PrintWindow(void* window, const VOBJ_Rect* area);

// ---- Drag and drop, platform hooks ------------------------------------------------------------
void DND_EnableDrop(void* object);
int DND_IsDropEnabled(const void* object);
void DND_Accept(void* object, int flag);
typedef int (*MSW_HookProc)(unsigned message, uintptr_t wparam, intptr_t lparam);
void MSW_SetHook(MSW_HookProc hook);               // kept; no window messages arrive headless
void* MSW_GetWindowHandle(void* window);           // a stable, non-null token per window
// The pointer shape and mouse capture: kept as state (nothing to show headless).
void MSW_SetWaitCursor(int on);
int MSW_IsWaitCursor();
void MSW_SetCapture(void* window);                 // null releases the capture
void* MSW_GetCapture();

// ---- Owner drawing ----------------------------------------------------------------------------
// Inside a 212 notification of the drawing pass (kit::Draw, the script's "draw") these record
// what a procedure draws into the cell or node being drawn; elsewhere they record nothing.
// DRAW_Begin answers 1 (drawing may go on), DRAW_End closes it.
int DRAW_Begin(void* object);
void DRAW_End(void* object);
void DRAW_Erase(void* object, const VOBJ_Rect* rect);
void DRAW_FrameRect(void* object, const VOBJ_Rect* rect);
void DRAW_Image(void* object, void* image, const VOBJ_Rect* rect);
void DRAW_Text(void* object, const char* text);

// ---- Drops ------------------------------------------------------------------------------------
// The data of 133 (a drag over a drop target) and 134 (the drop): what is dragged and where. A
// target's procedure refuses the drop with DND_Accept(target, 0) on 133.
struct DND_Drop {
    void* source;
    int sourceRow, sourceCol;                      // list-box cell or 0
    void* target;
    int targetRow, targetCol;                      // list-box cell or 0
};
int DND_IsAccepted(const void* object);            // after 133: 1 unless the target refused
