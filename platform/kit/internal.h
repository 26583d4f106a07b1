// The kit's inner state: the record behind every object, the registry of live objects and the
// helpers the families share. Not for callers outside the kit.
#pragma once

#include "platform/kit/family.h"
#include "platform/kit/kit.h"
#include "platform/kit/kithandle.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TVIEW_Node {
    std::string text;
    void* item = nullptr;
    int flag = 0;
    bool expanded = false;
    bool selected = false;
    void* icon = nullptr;
    void* openIcon = nullptr;
    std::vector<std::string> columns;   // the detail mode's column texts
    TVIEW_Node* parent = nullptr;
    std::vector<std::unique_ptr<TVIEW_Node>> children;
    mutable size_t place = 0;   // where the node was last found among its siblings (a hint)
};

struct KitMenuItem {
    int id = 0;
    std::string text;
    intptr_t data = 0;
    int kind = MENU_ITEM_PLAIN;
    bool enabled = true;
    bool checked = false;
    void* subMenu = nullptr;   // a menu object, child of the menu that holds the item
};

struct KitChoiceItem {
    std::string text;
    int id = 0;
    intptr_t data = 0;
};

struct KitObject {
    void* self = nullptr;              // the instance block (begins with RES_Part)
    size_t size = 0;
    uint32_t slot = 0;                 // in the handle table (object.cpp)
    std::list<KitObject*>::iterator liveAt, kindAt;   // places in the live lists (object.cpp)
    CLASS_Rec* cls = nullptr;
    std::string name;
    std::string module;
    KitObject* parent = nullptr;
    std::vector<KitObject*> children;
    NfyProc proc = nullptr;
    std::map<std::string, std::string> attrs;   // resource attributes kept as text
    std::vector<std::unique_ptr<FamilyState>> families;   // the state records of its families

    bool initialized = false;          // event 0 sent
    bool destroyed = false;            // event 1 sent; memory freed later
    bool kept = false;                 // owned by its module (RES_Get)
    bool hidden = false;
    bool enabled = true;
    bool editable = true;
    bool dropEnabled = false;
    VOBJ_Rect rect{0, 0, 0, 0};
    int resizeMode = 0;
    void* fg = nullptr;
    void* bg = nullptr;
    int fontSize = FONT_DEFAULT_SIZE;
    RES_ObjHandle font = 0;            // VOBJ_SetFont, VOBJ_SetPattern, VOBJ_SetPointer: the caller's
    RES_ObjHandle pattern = 0;         // objects, by handle (it may destroy them first)
    RES_ObjHandle pointer = 0;
    int stockPointer = 0;
    std::string text;                  // editor text, button or label text, window title, picture

    // Windows.
    unsigned style = 0;
    int showState = WIN_SHOW_NOT_OPEN;
    void* menuBar = nullptr;
    void* ownedMenuBar = nullptr;      // the bar made from the window's resource
    void* controlMenu = nullptr;
    RES_ObjHandle toolBar = 0;         // WIN_SetToolBar's, by handle (ToolBarOf gives it)
    bool topLevel = false;
    bool modalStyle = false;
    bool modalRunning = false;
    bool modalEnded = false;
    intptr_t modalValue = 0;
    bool closeAccepted = false;
    bool closing = false;
    bool dying = false;                // RES_Destroy under way
    KitObject* activeChild = nullptr;  // window panels
    bool placed = false;               // a window given its place by a call: drawn there
    int iconSlot = -1;                 // a minimised child window: its place in the row of icons
    int cascadeSlot = -1;              // a child window not placed: its step in the cascade, kept
    int scrollX = 0, scrollY = 0;      // a scroll panel (or a window larger than the screen): how far scrolled
    RES_ObjHandle scrollFocus = 0;     // the focus it last saw: a new focus out of view is scrolled to

    // Choice boxes.
    std::vector<KitChoiceItem> items;
    int itemCursor = -1;
    int itemSel = -1;
    int kind = 0;
    int mode = 0;


    // Menus.
    std::vector<KitMenuItem> menuItems;
    bool hasChoice = false;
    int choiceId = 0;
    intptr_t choiceData = 0;
    void* choiceMenu = nullptr;
    std::string choiceText;
    void* ownerWindow = nullptr;       // the window whose menu bar this is

    // Panel lists and scroll panels.
    VOBJ_Rect area{0, 0, 0, 0};
    void* scrollPanel = nullptr;
    unsigned options = 0;

    // Key lists and colours.
    DynArray* keys = nullptr;
    void* keyListWord = nullptr;       // next-field key list and key of the object
    void* keyWord = nullptr;
    CLR_RGB rgb{0, 0, 0};

    // Flags and caret (any visual object).
    unsigned flags = 0;
    unsigned appliedFlags = 0;
    bool caretShown = false;
};

namespace kitres {
struct Library;
struct Node;
}  // namespace kitres

// The key codes a person's keys come as, besides those of kitevt.h: a character with Ctrl,
// Escape, Backspace, the keypad's Enter and the cursor keys.
enum {
    KEY_CODE_CTRL_CHAR = 2,
    KEY_CODE_ESCAPE = 3,
    KEY_CODE_BACKSPACE = 4,
    KEY_CODE_ENTER_PAD = 8,
    KEY_CODE_HOME = 20,
    KEY_CODE_UP = 21,
    KEY_CODE_DOWN = 22,
    KEY_CODE_LEFT = 23,
    KEY_CODE_RIGHT = 24,
    KEY_CODE_PAGE_DOWN = 25,
    KEY_CODE_PAGE_UP = 26,
    KEY_CODE_END = 28
};

namespace kitcore {

// Keeps the current event (key, character, modifiers, button, consumed flag) across a nested
// loop: the events of a modal window opened while an event is handled do not replace that event
// for the handler that opened it.
class CurrentEventKeeper {
public:
    CurrentEventKeeper();
    ~CurrentEventKeeper();
    CurrentEventKeeper(const CurrentEventKeeper&) = delete;
    CurrentEventKeeper& operator=(const CurrentEventKeeper&) = delete;

private:
    int key_, character_, button_, doubleClick_;
    unsigned modifiers_;
    bool consumed_;
    std::string text_;
};

// The current key's character as typed, whole (UTF-8): EVT_GetText gives it, EVT_GetChar its first
// byte. Set after EVT_SetCurrent for a character outside ASCII.
void SetCurrentText(const std::string& character);
// MENU_Choose of the nth item (from 1) of that id, menus in order and a cascade's items where it
// stands (the items of a window list share one id).
int ChooseMenuItem(void* menu, int id, int nth);
// A number typed into a spin field, before its 151 (SPIN_GetEntered).
void SetSpinEntered(void* spin, long number);

// The record of an object; null for null.
KitObject* K(const void* object);
inline RES_Part* Part(void* object) { return static_cast<RES_Part*>(object); }

// Makes an object of the class with at least instanceBytes; its procedure is the class's default
// at this moment. Raises on an unregistered class.
void* NewObject(CLASS_Rec* cls, size_t instanceBytes);
// Frees the memory of destroyed objects once no notification is running.
void CollectGarbage();
// Between two turns of a modal run called outside any notification (the run's own pin is the
// only one): frees what the turns destroyed, as a main loop's turn does. A session run as one
// modal window (the resource editor's) would otherwise keep every window it closed until it ends.
void CollectBetweenModalTurns();
// A modal run returns with its window closed during the run: what was destroyed meanwhile stays in
// memory until the program closes (or destroys) that window (EndModalHold, true when it was held),
// the notification the run was called in (at callerDepth) returns, or a main loop's turn at a
// depth no deeper than the run's (EndModalHolds).
void HoldClosedModal(const void* window, int callerDepth);
bool EndModalHold(const void* window);
void EndModalHolds(int fromDepth);
// Whether the object exists and is not destroyed (safe on a freed object's address).
bool IsLive(const void* object);
// The depth of running notifications.
int NotifyDepth();
// Keeps destroyed objects in memory while it lives, like a running notification does, so that a
// kit function may look at an object after notifications that could destroy it.
struct Pin {
    Pin();
    ~Pin();
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;
};
// Every object not destroyed, in creation order (for kit::Reset), and the windows among them.
std::vector<KitObject*> LiveObjects();
std::vector<KitObject*> LiveWindows();
// Whether a record (perhaps of an object gone and freed) is of an object not destroyed.
bool IsLiveRecord(const KitObject* k);
// The handle of a record's object (0 for null or a destroyed one) and the live record a handle
// names (null from the object's destroy on): what the kit keeps of an object across events.
RES_ObjHandle HandleOf(const KitObject* k);
KitObject* FromHandle(RES_ObjHandle handle);
// An object the kit keeps across events (a queued event's window, a press awaiting its release,
// a drag): its handle, resolved at each use, so it reads as null from the object's destroy on,
// even once the object's address or record serves a new object. It converts to the live record.
class Kept {
public:
    Kept() = default;
    Kept(const KitObject* k) : handle_(HandleOf(k)) {}   // NOLINT: taken where a record was kept
    KitObject* get() const { return FromHandle(handle_); }
    operator KitObject*() const { return get(); }       // NOLINT: reads as the record it names
    KitObject* operator->() const { return get(); }

private:
    RES_ObjHandle handle_ = 0;
};
// A window's tool bar while it lives (null for none or a gone one).
inline void* ToolBarOf(const KitObject* window) { return window ? RES_FromObjHandle(window->toolBar) : nullptr; }
// Address reuse for tests: 1 on, 0 off, -1 as HL_KIT_REUSE_ADDRESSES says (read again at the next
// object made); turning it off frees the spare blocks.
void ReuseAddresses(int on);
// How many objects are not destroyed; how many records are held (destroyed ones included until
// no notification runs and their memory is freed).
size_t LiveCount();
size_t HeldCount();

bool IsA(const void* object, CLASS_Rec* cls);
// Whether the user can reach the object: it is shown, and it and every container up to its window
// are enabled (a disabled panel takes no input into its children).
bool ReachesInput(const KitObject* k);
// A page of a notebook that is not the notebook's current page (drawn nowhere, takes no input).
bool OnHiddenPage(const KitObject* k);
// The window's tab stops in the order Tab visits them: every shown, enabled widget that takes
// input (not on a hidden notebook page, not inside a child window it holds), each container's
// children in reading order (rows from the top, each row from the left), depth first.
std::vector<KitObject*> TabStops(KitObject* window);
// The focused control stopped taking input (disabled, hidden, or a button made read-only): the
// focus moves on to the next tab stop after it in reading order, its text selected as a Tab
// selects it. Run between turns of the loops and before a key finds its target, so a control
// disabled and enabled again within one turn keeps the focus.
void SettleFocus();
// The focus leaves a top-level window for another one (a dialog giving its own field the focus
// before it is shown): the window remembers the widget, to give it back when it is active again.
void NoteFocusLeaving(KitObject* from, KitObject* to);
// Creates the children of a container that are not yet created (default of event 0) and
// destroys them (default of event 1).
void CreateChildren(void* object);
void DestroyChildren(void* object);

// Top-level windows in the kit's order.
std::vector<KitObject*>& TopWindows();
void ForgetWindow(KitObject* k);
KitObject*& ActiveWindow();

// Event queue and timers.
void DropQueuedFor(void* object);
// Drops the posts from other threads to a destroyed object (post.cpp).
void DropPostsFor(void* object);
void KillTimersFor(void* object);
bool DeliverOneQueued();               // false when the queue was empty
void ResetEvents();
void SetFocusObject(void* object);
void*& FocusObject();

// Runs f inside a frame of its own; an error that reaches it is journaled. False on an error.
// Every delivery is counted (Deliveries): the display draws again only after one.
template <typename F> bool Guarded(const char* what, F&& f);
unsigned long& Deliveries();
void JournalHeapIfAsked();   // "heap <bytes>" in the journal where HL_KIT_JOURNAL_HEAP=1 asks
void JournalError(const char* what, int code, const std::string& message);
// Raises an error with a code and message to the innermost frame (the message also goes to
// the diagnostic output).
[[noreturn]] void Raise(int code, const std::string& message);

// The interaction script: peeks and takes commands for alerts, popups and modal loops.
bool ScriptHasCommand();
bool ScriptNextIs(const char* verb);
std::string ScriptTakeCommand();
std::string ScriptPeekCommand();       // the next command without taking it
// The crawl (script_crawl.cpp): its phase (choosing a command, closing what it opened); while it
// runs, loops and alerts take nothing from the script. The Cancel button a waiting dialog is left
// through (null when it has none); the answer an alert gets (0: its default).
enum class CrawlPhase { None, Command, Closing };
CrawlPhase Crawling();
void* CrawlCancelButton(void* window);
int CrawlAnswer(bool (*offers)(const void* alert, int answer), const void* alert);
// The user's Close of a window: choice 7 of its control menu (the verb `close`).
void UserClose(void* window);
// Busy lines (script_busy.cpp): whether the next line is one that a poll may take now; take and
// run it (false when none was ready); where the command of a busy line starts (npos if none).
bool ScriptBusyReady();
bool ScriptRunBusy();
size_t BusyCommandStart(const std::string& line);
bool RunScriptCommand(const std::string& line, std::string* error);
int TakeQueuedAnswer();                // 0 when none
int TakeQueuedPopup(bool* had);
void ResetScript();

// Resources.
void ResetResources();
// Instantiates a kit attribute on an object (title, text, ...); unknown names are kept as text.
void ApplyAttr(void* object, const std::string& name, const std::string& value);
// A kept instance (RES_Get) that is destroyed is made anew on its next use.
void ForgetKept(void* object);
// Frees the members a class's attribute tables own.
void FreeAttrMembers(void* object);
// Resource editing (redit_module.cpp): the library of a loaded module and its file, null when
// not loaded; a kept instance dropped from its module; an edited object written into its node.
kitres::Library* ModuleLibrary(const char* module, std::string* path);
void DropKept(const char* module, const char* name);
// The kept instances of a module written into their nodes, as a save does, without the file.
void WriteBackKept(const char* module);
void WriteEditedObject(kitres::Node& node, void* object);
void ResetEditor();

// The kit's own resource module of that name ("Color", its named colours), made into a library;
// false for any other name.
bool StockModule(const char* module, kitres::Library* library);
// Helpers.
bool EqualNoCase(const std::string& a, const std::string& b);
std::string Lower(std::string text);   // ASCII letters in lower case
// Whether k is the window or lies inside it.
bool IsWithin(const KitObject* k, const KitObject* window);
// A window a person sees: not destroyed, hidden or minimized.
bool WindowOnScreen(const KitObject* k);
std::string Quote(const std::string& text);
void ResetMisc();
void RestoreKitClasses();
void ForgetKey(void* key);
void ResetScriptHandlers();
void SetLboxEventCell(void* lbox, int row, int col);
// Whether a row (a column) of the list box holds a text or a value in any cell: row 0 and column
// 0 are headings, drawn only when they hold something.
bool LboxRowHasContent(void* lbox, int row);
bool LboxColHasContent(void* lbox, int col);
// A mouse event's node and the part of it (or of the client area, without a node) it hit.
void SetTviewHit(void* tview, TVIEW_Node* node, int part);
// The first node below parent (depth first, in order) whose text is text; null when none is.
TVIEW_Node* NodeByText(TVIEW_Node* parent, const std::string& text);
// The detail list of a tree view being destroyed goes with it; the list when one was made.
void DestroyDetailList(void* tview);
void* DetailListIfMade(void* tview);
// The tree view whose detail list the object is, else null: focusing the list focuses the view.
void* DetailListOwner(const void* object);
// The handler WIN_AddNfyHandler installed for the object's name and the event in a window that
// holds it; null when none.
NfyProc FindWindowHandler(void* object, int event);
void ForgetWindowHandlers(KitObject* k);
void SetButtonChecked(void* button, bool checked);
// Runs f with a fresh current event; true when a procedure consumed it. The current event of the
// caller is kept.
bool NotifyConsumed(const std::function<void()>& f);
void SetButtonDefault(void* button, bool isDefault);

}  // namespace kitcore

// Implementation of Guarded (needs the frame type).
template <typename F> bool kitcore::Guarded(const char* what, F&& f) {
    TryFrame frame(what);
    ++Deliveries();
    try {
        f();
        return true;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        JournalError(what, frame.code, frame.message);
        return false;
    }
}
