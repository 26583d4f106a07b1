// The kit's object model: classes with a default notify procedure, a base class, an instance
// size and an attribute table; objects with a name, parent, ordered children, client slot,
// notification-data word, flags and values; synchronous, re-entrant notifications.
#pragma once

#include <cstddef>
#include <cstdint>

struct KitObject;   // the kit's own state of an object (inside the kit)

// The kit's part of every object. An object is a block of its class's instance size that begins
// with this part; a class of the suite places its own members after it:
//     struct CWinRec { WIN_Part kit; ...members... };
struct RES_Part {
    KitObject* kit;   // the kit's state; never touched by callers
    void* client;     // client slot: the owner's private record (filled on 0, freed on 1)
    void* nfyData;    // notification-data word: the data of the notification being handled
};
typedef RES_Part WIN_Part;

// A notify procedure gets (object, event code). It handles what it consumes and passes the rest
// to its class's default (or WIN_DefNfy, PANEL_DefNfy, ...). The result is 1 when handled.
typedef int (*NfyProc)(void* object, int event);

// ---- Event codes ------------------------------------------------------------------------------
enum KitEvent {
    KEV_CREATE = 0,          // the object is created (sent by WIN_Init to the whole tree)
    KEV_DESTROY = 1,         // the object is destroyed (its client slot is freed here)
    KEV_SPEC_BOUND = 100,
    KEV_MOUSE_DOWN = 104,
    KEV_MOUSE_UP = 105,
    KEV_KEY = 106,           // key press; EVT_GetKey gives the key code
    KEV_AUTO_TAB = 107,      // next/previous field
    KEV_CHAR = 108,          // character key; EVT_GetChar gives the character
    KEV_REDRAW = 109,
    KEV_RESIZE = 111,
    KEV_FOCUS_IN = 114,      // focus gained (widgets); a window activated
    KEV_FOCUS_OUT = 115,
    KEV_FIELD_FOCUS = 116,   // a widget took the focus (after 114); also to its window
    KEV_ACTIVATE = 117,
    KEV_DEACTIVATE = 118,
    KEV_TIMER = 119,         // VOBJ_SetTimer's tick
    KEV_VALUE_ENTERED = 128, // a field the person changed is left, or a command acts on its window
    KEV_DRAG_OVER = 133,
    KEV_DROP = 134,
    KEV_PRESS = 150,         // a button pressed; a scroll value changed
    KEV_SCROLL = 151,
    KEV_CHOICE_EDIT = 152,
    KEV_MENU_DROP = 158,     // a menu is about to drop down
    KEV_CLOSING = 171,       // a window is asked to close; WIN_DefNfy accepts
    KEV_CHOICE_MADE = 172,   // a choice box item chosen by the user (the script's pick)
    KEV_PAGE_CHANGING = 174, // a notebook page is about to be turned (data: the new page index)
    KEV_PAGE_CHANGED = 175,  // a notebook page was turned
    KEV_CHILD_CHANGED = 176,
    KEV_MAIN_EXIT = 193,     // a top-level window is gone (after 171, before 1)
    KEV_MENU_CHOICE = 194,   // a menu item chosen: data {item id, item data} (MENU_Choice)
    KEV_CONTROL_MENU = 195,  // a control-menu choice (7 = close)
    KEV_WINDOW_COMMAND = 205,// a window command; the data word carries it (65536 = close)
    KEV_CELL_DRAW = 212,
    KEV_TEXT_CHANGED = 210,  // a field's text was typed, or Enter was pressed in it
    KEV_CELL_CLICK = 215,
    KEV_NODE_SELECTED = 217,
    KEV_COLUMN_SIZED = 218,  // the user changed a column's width (list box, tree view): data the column
    KEV_EDIT_BEGIN = 221,
    KEV_EDIT_END = 222,
    KEV_DOUBLE_CLICK = 226,  // a double click: a row or node activated
    KEV_NODE_DELETED = 227,
    KEV_USER = 10000,        // programs' own codes start here
};

// Data of event 194.
struct MENU_Choice {
    int id;
    intptr_t data;
};

// ---- Classes ----------------------------------------------------------------------------------
// Attribute types of a class's attribute table (how a resource script's value is stored).
enum {
    CLASS_ATTR_INT16 = 2,    // int16_t member
    CLASS_ATTR_FLAGS16 = 3,  // uint16_t member
    CLASS_ATTR_STRING = 7,   // char* member (PTR_New'd copy, null when absent)
    CLASS_ATTR_STRLIST = 17, // DynArray* of VStr* (null when absent)
    CLASS_ATTR_RESLIST = 18, // DynArray* of objects resolved from full names "module.name"
    CLASS_ATTR_INT32 = 19,   // int32_t member
};

struct CLASS_Attr {
    const char* name;        // as written in resource scripts
    int type;                // CLASS_ATTR_*
    size_t offset;           // of the member within the instance
};

// A class record. The suite fills name, base, instance size, flags and attributes, sets the
// default procedure with CLASS_SetDefNfy and registers it with CLASS_Register.
struct CLASS_Rec {
    const char* name;
    CLASS_Rec* base;
    size_t instanceSize;     // whole instance, kit part included; 0: the base's size
    unsigned flags;
    const CLASS_Attr* attrs; // attribute table (may be null)
    int attrCount;
    NfyProc defNfy;          // default notify procedure (null: the base's)
    void* editor;            // slot for a resource editor's own data
    void* kitPrivate;        // the kit's bookkeeping
};

// 1 when registered; 0 when the record is incomplete or another class has the name.
int CLASS_Register(CLASS_Rec* cls);
CLASS_Rec* CLASS_Find(const char* name);              // by registered name, ignoring case
void CLASS_SetDefNfy(CLASS_Rec* cls, NfyProc proc);
NfyProc CLASS_GetDefNfy(CLASS_Rec* cls);              // its own, else its base's
// A new object of the class, not yet created (no event 0 sent), without parent.
void* CLASS_NewObject(CLASS_Rec* cls);
// 1 when cls is base or derived from it.
int CLASS_IsSubclass(const CLASS_Rec* cls, const CLASS_Rec* base);
const char* CLASS_GetName(const CLASS_Rec* cls);

// The kit's classes.
CLASS_Rec* RES_Class();      // plain resource object: base of every class
CLASS_Rec* VOBJ_Class();     // visual object: base of widgets
CLASS_Rec* WIN_Class();
CLASS_Rec* PANEL_Class();
CLASS_Rec* WPNL_Class();     // window panel: holds child windows
CLASS_Rec* SPNL_Class();     // scroll panel
CLASS_Rec* PLIST_Class();
CLASS_Rec* NBOOK_Class();
CLASS_Rec* LABEL_Class();
CLASS_Rec* TED_Class();
CLASS_Rec* TED_MTEdClass();
CLASS_Rec* TED_TableClass();
CLASS_Rec* BUT_ClassB();     // push button
CLASS_Rec* PBUT_Class();     // picture button
CLASS_Rec* IBUT_Class();     // icon button ("IconButton")
CLASS_Rec* NBOOK_PageClass();   // a notebook page panel ("NotebookPage")
CLASS_Rec* BUT_ClassD();     // default button
CLASS_Rec* CBUT_Class();     // check button
CLASS_Rec* RBUT_Class();     // radio button
CLASS_Rec* CBOX_Class();
CLASS_Rec* LBOX_Class();
CLASS_Rec* TVIEW_Class();
CLASS_Rec* IMG_Class();
CLASS_Rec* PICT_Class();
CLASS_Rec* MENU_Class();
CLASS_Rec* MBAR_Class();
CLASS_Rec* KEY_Class();      // key description list
CLASS_Rec* CLR_Class();      // colour resource
CLASS_Rec* STRL_Class();     // string list resource

// ---- Objects ----------------------------------------------------------------------------------
CLASS_Rec* RES_GetClass(const void* object);
const char* RES_GetName(const void* object);          // "" when unnamed
void RES_SetName(void* object, const char* name);
// "module.name" into buffer (size bytes with the terminator); returns buffer.
char* RES_GetFullName(const void* object, char* buffer, int size);
const char* RES_GetModule(const void* object);
void* RES_GetParent(const void* object);
int RES_GetChildCount(const void* object);
void* RES_GetChild(const void* object, int index);    // index from 0; null out of range
void RES_AddChild(void* parent, void* child);         // appended last
// 1 when some object of the kit, not destroyed, is at this address now (safe on a freed address).
// It answers only "is some object here": once an object is freed its address may serve a new
// one, so it cannot tell whether a kept address is still the object it was. Use it on an address
// got in the same turn (after a call that may have destroyed it); a holder across events keeps a
// handle (RES_GetObjHandle, kithandle.h) instead.
int RES_IsLive(const void* object);
void* RES_GetClient(const void* object);
void RES_SetClient(void* object, void* client);
void* RES_GetNfyData(const void* object);
int RES_IsInitialized(const void* object);            // the create event was sent
// Generic attribute text of an object (from its resource, or set here); "" when absent.
const char* RES_GetAttr(const void* object, const char* name);
void RES_SetAttr(void* object, const char* name, const char* value);

// Procedures and notifications.
void RES_SetNfy(void* object, NfyProc proc);
NfyProc RES_GetNfy(const void* object);
int RES_Notify(void* object, int event);              // runs the procedure at once
int RES_NotifyData(void* object, int event, void* data);
int RES_DefNfy(void* object, int event);              // the plain object's default
// Attached scripts: a handler registered for (object name, event) runs first; 1 when one ran.
typedef int (*RES_ScriptProc)(void* object, int event);
void RES_SetScript(const char* objectName, int event, RES_ScriptProc proc);
int RES_RunScript(void* object, int event);

// Creates (event 0 to the object, whose default passes it to its children in order) and
// destroys (event 1 the same way, then the memory is freed once no notification is running).
void RES_Init(void* object);
void RES_Release(void* object);
// Deletes one object and its children (event 1 when it had been created).
void RES_Destroy(void* object);
