// Windows: creation of their trees and menu bars, showing, activation, closing with its request
// and refusal, the top-level window list, window panels and modal runs.
#include "platform/kit/display.h"
#include "platform/kit/follow_size.h"
#include "platform/kit/internal.h"
#include "platform/kit/person.h"
#include "platform/kit/kittest.h"
#include "platform/kit/later.h"
#include "platform/kit/render.h"
#include "platform/os/folder_lock.h"

#include <algorithm>
#include <map>

using kitcore::K;

namespace {

std::vector<KitObject*> g_top;        // top-level windows in the kit's order
KitObject* g_active = nullptr;
std::vector<KitObject*> g_activated;  // top-level windows in the order they were last made active
std::map<const KitObject*, kitcore::Kept> g_lastFocus;   // a window's focus when it was made inactive
uint64_t g_topShown = 0;              // top-level windows come on the screen so far

// The window is made inactive: the widget inside it that has the focus is remembered, by it and by
// each child window between them, so the child window active inside it gives back this widget
// (the control that opened a dialog), not one it remembered from an older deactivation.
void S_RememberFocus(KitObject* window) {
    KitObject* focus = K(VOBJ_GetFocus());
    if (!focus || focus->destroyed || !kitcore::IsWithin(focus, window)) return;
    for (KitObject* up = focus->parent; up && up != window; up = up->parent)
        if (CLASS_IsSubclass(up->cls, WIN_Class())) g_lastFocus[up] = focus;
    g_lastFocus[window] = focus;
}

KitObject* S_Window(const void* window) {
    KitObject* k = K(window);
    return k && !k->destroyed && CLASS_IsSubclass(k->cls, WIN_Class()) ? k : nullptr;
}

void S_Journal(const char* what, KitObject* k) {
    kit::JournalLine(std::string(what) + " " + (k->name.empty() ? "?" : k->name) + " " + kitcore::Quote(k->text));
}

void S_CreateMenuBar(KitObject* k) {
    if (k->menuBar) return;
    std::string name = RES_GetAttr(k->self, "menubar");
    if (name.empty() || k->module.empty()) return;
    void* bar = MENU_Load(k->module.c_str(), name.c_str());
    if (!bar) return;
    k->menuBar = bar;
    k->ownedMenuBar = bar;
    K(bar)->ownerWindow = k->self;
    RES_Init(bar);
}

void S_AddTop(KitObject* k) {
    if (k->parent || std::find(g_top.begin(), g_top.end(), k) != g_top.end()) return;
    k->topLevel = true;
    g_top.push_back(k);
}

// The windows inside the object that are not inside another window: its child windows and the
// windows of its panels (a window panel's windows), in order.
void S_ChildWindows(KitObject* k, std::vector<KitObject*>& out) {
    for (KitObject* child : k->children) {
        if (CLASS_IsSubclass(child->cls, WIN_Class()))
            out.push_back(child);
        else
            S_ChildWindows(child, out);
    }
}

// Whether the object or one of its holders is going away (a closing parent takes its children).
bool S_Going(const KitObject* k) {
    for (; k; k = k->parent)
        if (k->destroyed || k->dying || k->closing) return true;
    return false;
}

// The active child window closed: the child window under it (the last one drawn of the others,
// not minimised) becomes active with its focus, as on a desktop. Nothing while the panel itself
// goes away.
void S_ActivateSiblingUnder(KitObject* closed) {
    KitObject* panel = closed->parent;
    if (S_Going(panel)) return;
    for (auto it = panel->children.rbegin(); it != panel->children.rend(); ++it) {
        KitObject* c = *it;
        if (c == closed || c->destroyed || c->dying || c->closing || c->hidden) continue;
        if (!CLASS_IsSubclass(c->cls, WIN_Class())) continue;
        if (c->showState != WIN_SHOW_NORMAL && c->showState != WIN_SHOW_MAXIMIZED) continue;
        WIN_Activate(c->self);
        return;
    }
}

// The active top-level window went (closed or hidden): the window under it becomes active again,
// as on a desktop: the one active most recently before it (the window a dialog was opened from,
// not a window shown after that one), else the one shown most recently.
void S_ActivateTopUnder() {
    g_active = nullptr;
    auto takes = [](const KitObject* w) { return !w->destroyed && !w->dying && !w->hidden && w->showState == WIN_SHOW_NORMAL; };
    auto under = std::find_if(g_activated.rbegin(), g_activated.rend(), takes);
    if (under == g_activated.rend()) {
        auto shown = std::find_if(g_top.rbegin(), g_top.rend(), takes);
        if (shown != g_top.rend()) WIN_Activate((*shown)->self);
    } else {
        WIN_Activate((*under)->self);
    }
}

}  // namespace

namespace kitcore {

bool WindowOnScreen(const KitObject* k) {
    return !k->destroyed && !k->hidden && (k->showState == WIN_SHOW_NORMAL || k->showState == WIN_SHOW_MAXIMIZED);
}

bool IsWithin(const KitObject* k, const KitObject* window) {
    for (; k; k = k->parent)
        if (k == window) return true;
    return false;
}

std::vector<KitObject*>& TopWindows() { return g_top; }

uint64_t TopWindowsShown() { return g_topShown; }

void NoteFocusLeaving(KitObject* from, KitObject* to) {
    KitObject* top = from;
    while (top->parent) top = top->parent;
    if (!to || kitcore::IsWithin(to, top)) return;   // within its own window, or nowhere: nothing to give back
    if (CLASS_IsSubclass(top->cls, WIN_Class())) S_RememberFocus(top);
}

KitObject*& ActiveWindow() { return g_active; }

void* LastFocusOf(KitObject* window) {
    auto found = g_lastFocus.find(window);
    KitObject* focus = found == g_lastFocus.end() ? nullptr : found->second.get();
    return focus && kitcore::IsWithin(focus, window) ? focus->self : nullptr;
}

void ForgetWindow(KitObject* k) {
    ForgetWindowHandlers(k);
    g_lastFocus.erase(k);
    g_top.erase(std::remove(g_top.begin(), g_top.end(), k), g_top.end());
    g_activated.erase(std::remove(g_activated.begin(), g_activated.end(), k), g_activated.end());
    if (g_active == k) S_ActivateTopUnder();
    if (k->parent && k->parent->activeChild == k) {
        k->parent->activeChild = nullptr;
        S_ActivateSiblingUnder(k);
    }
    if (k->modalRunning && !k->modalEnded) k->modalEnded = true;
}

}  // namespace kitcore

int WIN_DefNfy(void* window, int event) {
    KitObject* k = K(window);
    if (!k) return 0;
    switch (event) {
        case KEV_CREATE:
            k->initialized = true;
            S_CreateMenuBar(k);
            kitcore::CreateChildren(window);
            return 1;
        case KEV_CLOSING:
            k->closeAccepted = true;
            return 1;
        case KEV_CONTROL_MENU:
            if (MENU_GetChoice(WIN_GetControlMenu(window)) == WIN_CONTROL_CLOSE) WIN_Close(window);
            return 1;
        case KEV_AUTO_TAB: {
            // The next (or previous) field that takes input.
            const auto* tab = static_cast<const VOBJ_AutoTab*>(RES_GetNfyData(window));
            VOBJ_FocusNext(window, tab && tab->backwards ? 1 : 0);
            return 1;
        }
        case KEV_WINDOW_COMMAND:
            if (reinterpret_cast<intptr_t>(RES_GetNfyData(window)) == WIN_CLOSE_COMMAND) WIN_Close(window);
            return 1;
        case KEV_RESIZE:   // the placed content follows the window's new size
            kitcore::FollowSize(k);
            return 1;
        default: return VOBJ_DefNfy(window, event);
    }
}

void* WIN_Create(const char* title) {
    void* window = CLASS_NewObject(WIN_Class());
    K(window)->text = title ? title : "";
    return window;
}

int WIN_Init(void* window) {
    kitcore::Pin pin;
    KitObject* k = S_Window(window);
    if (!k) return 0;
    if (!k->initialized) {
        if (k->showState == WIN_SHOW_NOT_OPEN) k->showState = WIN_SHOW_HIDDEN;
        if (!k->parent) S_AddTop(k);
        RES_Init(window);
    }
    return 1;
}

void WIN_Show(void* window) {
    kitcore::Pin pin;
    KitObject* k = S_Window(window);
    if (!k) return;
    if (!k->initialized) WIN_Init(window);
    if (k->destroyed) return;
    if (!k->parent) S_AddTop(k);   // a window made with RES_Init is shown as a top-level window too
    bool wasShown = k->showState == WIN_SHOW_NORMAL || k->showState == WIN_SHOW_MAXIMIZED ||
                    k->showState == WIN_SHOW_MINIMIZED;
    k->hidden = false;
    if (!wasShown) {
        k->showState = WIN_SHOW_NORMAL;
        S_Journal("open", k);
        if (!k->parent) ++g_topShown;
        g_lastFocus.erase(k);   // a window coming on the screen starts afresh, at its first tab stop
    }
    WIN_Activate(window);
    if (!wasShown && !k->destroyed) kitcore::PicturesWindowOpened(k);
}

void WIN_Hide(void* window) {
    if (KitObject* k = S_Window(window)) {
        kitcore::Pin pin;
        bool wasShown = !k->hidden && k->showState == WIN_SHOW_NORMAL;
        k->hidden = true;
        k->showState = WIN_SHOW_HIDDEN;
        // The keys go back to the window under it, as when it closes; shown again, it starts
        // afresh (its first tab stop), as a window that opens.
        g_lastFocus.erase(k);
        if (wasShown && g_active == k) {
            S_ActivateTopUnder();
        } else if (wasShown && k->parent && k->parent->activeChild == k) {
            k->parent->activeChild = nullptr;
            S_ActivateSiblingUnder(k);
        }
        g_lastFocus.erase(k);
    }
}

void WIN_Minimize(void* window) {
    KitObject* k = S_Window(window);
    if (!k) return;
    if (k->parent && k->showState != WIN_SHOW_MINIMIZED) k->iconSlot = kitdraw::FreeIconSlot(k->parent);
    k->showState = WIN_SHOW_MINIMIZED;
}

void WIN_Restore(void* window) {
    if (KitObject* k = S_Window(window); k && k->showState != WIN_SHOW_NOT_OPEN) {
        k->showState = WIN_SHOW_NORMAL;
        k->iconSlot = -1;
    }
}

void WIN_Raise(void* window) {
    KitObject* k = S_Window(window);
    if (!k || !k->topLevel) return;
    g_top.erase(std::remove(g_top.begin(), g_top.end(), k), g_top.end());
    g_top.insert(g_top.begin(), k);
}

void WIN_Select(void* window) {
    WIN_Raise(window);
    WIN_Activate(window);
}

void WIN_Activate(void* window) {
    kitcore::Pin pin;
    KitObject* k = S_Window(window);
    if (!k) return;
    if (k->parent) {
        // A child window of a window panel: the panel's active child changes.
        KitObject* panel = k->parent;
        KitObject* old = panel->activeChild;
        if (old == k) return;
        if (old && !old->destroyed) S_RememberFocus(old);
        panel->activeChild = k;
        if (old && !old->destroyed) RES_Notify(old->self, KEV_DEACTIVATE);
        if (!k->destroyed) RES_Notify(window, KEV_ACTIVATE);
        if (!k->destroyed) RES_Notify(window, KEV_FOCUS_IN);
        if (!k->destroyed) kitcore::FocusOwed(k);
        return;
    }
    if (g_active == k) return;
    KitObject* old = g_active;
    if (old && !old->destroyed) S_RememberFocus(old);
    g_active = k;
    g_activated.erase(std::remove(g_activated.begin(), g_activated.end(), k), g_activated.end());
    g_activated.push_back(k);
    if (old && !old->destroyed) RES_Notify(old->self, KEV_DEACTIVATE);
    if (!k->destroyed) RES_Notify(window, KEV_ACTIVATE);
    if (!k->destroyed) RES_Notify(window, KEV_FOCUS_IN);
    if (!k->destroyed) kitcore::FocusOwed(k);
}

void WIN_Settle(void* /*window*/) { EVT_Flush(); }

int WIN_Close(void* window) {
    if (kitcore::EndModalHold(window)) return 1;   // closed during its modal run: freed now
    kitcore::Pin pin;
    KitObject* k = S_Window(window);
    if (!k) return 0;
    if (k->closing) return 1;
    k->closeAccepted = false;
    if (k->initialized) {
        RES_Notify(window, KEV_CLOSING);
        if (k->destroyed) return 1;
        if (!k->closeAccepted) return 0;
    }
    k->closing = true;
    // Child windows close with their parent, those held in its panels (a window panel's windows)
    // too; one that refuses is destroyed all the same.
    std::vector<KitObject*> children;
    S_ChildWindows(k, children);
    for (KitObject* child : children)
        if (!child->destroyed) {
            if (!WIN_Close(child->self) && !child->destroyed) RES_Destroy(child->self);
        }
    if (k->showState != WIN_SHOW_NOT_OPEN && k->showState != WIN_SHOW_HIDDEN) {
        S_Journal("close", k);
        kitcore::JournalHeapIfAsked();   // the window closing still held: the same at each close
    }
    if (k->initialized && k->topLevel && !k->destroyed) RES_Notify(window, KEV_MAIN_EXIT);
    RES_Destroy(window);
    return 1;
}

void WIN_SetTitle(void* window, const char* title) {
    if (KitObject* k = K(window)) k->text = title ? title : "";
}

const char* WIN_GetTitle(const void* window) {
    KitObject* k = K(window);
    return k ? k->text.c_str() : "";
}

unsigned WIN_GetStyle(const void* window) {
    KitObject* k = K(window);
    return k ? k->style : 0;
}

void WIN_SetStyle(void* window, unsigned style) {
    if (KitObject* k = K(window)) k->style = style;
}

int WIN_GetShowState(const void* window) {
    KitObject* k = S_Window(window);
    return k ? k->showState : WIN_SHOW_NOT_OPEN;
}

int WIN_IsVisible(const void* window) {
    int state = WIN_GetShowState(window);
    return state == WIN_SHOW_NORMAL || state == WIN_SHOW_MAXIMIZED ? 1 : 0;
}

int WIN_IsMinimized(const void* window) { return WIN_GetShowState(window) == WIN_SHOW_MINIMIZED ? 1 : 0; }

int WIN_IsActive(const void* window) {
    KitObject* k = S_Window(window);
    if (!k) return 0;
    return (k == g_active || (k->parent && k->parent->activeChild == k)) ? 1 : 0;
}

int WIN_IsExcluded(const void* window) {
    KitObject* k = S_Window(window);
    return k && k->hidden ? 1 : 0;
}

int WIN_IsModal(const void* window) {
    KitObject* k = S_Window(window);
    return k && (k->modalStyle || k->modalRunning) ? 1 : 0;
}

void* WIN_GetActive() { return g_active ? g_active->self : nullptr; }

void WIN_SetParent(void* window, void* parent) {
    KitObject* k = S_Window(window);
    if (!k) return;
    g_top.erase(std::remove(g_top.begin(), g_top.end(), k), g_top.end());
    k->topLevel = false;
    if (parent) {
        RES_AddChild(parent, window);
        return;
    }
    if (KitObject* old = k->parent) {
        old->children.erase(std::remove(old->children.begin(), old->children.end(), k), old->children.end());
        if (old->activeChild == k) old->activeChild = nullptr;
        k->parent = nullptr;
    }
    if (k->initialized) S_AddTop(k);
}

void* WIN_GetParent(const void* window) { return RES_GetParent(window); }

void WIN_AttachTo(void* parent, void* window, int /*how*/) { WIN_SetParent(window, parent); }

void* WIN_GetRoot(const void* object) {
    KitObject* root = nullptr;
    for (KitObject* k = K(object); k; k = k->parent)
        if (CLASS_IsSubclass(k->cls, WIN_Class())) root = k;
    return root ? root->self : nullptr;
}

int WIN_GetCount() { return static_cast<int>(g_top.size()); }

void* WIN_GetNth(int position) {
    if (position < 1 || position > static_cast<int>(g_top.size())) return nullptr;
    return g_top[static_cast<size_t>(position - 1)]->self;
}

int WIN_GetChildCount(const void* window) {
    KitObject* k = K(window);
    if (!k) return 0;
    std::vector<KitObject*> list;
    S_ChildWindows(k, list);
    return static_cast<int>(list.size());
}

void* WIN_GetChild(const void* window, int n) {
    KitObject* k = K(window);
    if (!k) return nullptr;
    std::vector<KitObject*> list;
    S_ChildWindows(k, list);
    if (n < 1 || n > static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(n - 1)]->self;
}

void WIN_ForEach(int (*proc)(void* window, void* data), void* data) {
    kitcore::Pin pin;
    if (!proc) return;
    std::vector<KitObject*> list = g_top;
    for (KitObject* k : list) {
        if (k->destroyed || std::find(g_top.begin(), g_top.end(), k) == g_top.end()) continue;
        if (!proc(k->self, data)) return;
    }
}

void* WIN_GetMenuBar(const void* window) {
    KitObject* k = K(window);
    return k ? k->menuBar : nullptr;
}

void WIN_SetMenuBar(void* window, void* menuBar) {
    KitObject* k = K(window);
    if (!k) return;
    // The bar the window made from its resource stays owned by it while another one is shown.
    k->menuBar = menuBar;
    if (menuBar && K(menuBar)->ownerWindow == nullptr) K(menuBar)->ownerWindow = window;
}

void* WIN_GetControlMenu(void* window) {
    KitObject* k = K(window);
    if (!k) return nullptr;
    if (!k->controlMenu) {
        k->controlMenu = MENU_Create();
        MENU_AppendItem(k->controlMenu, WIN_CONTROL_CLOSE, "&Close", 0);
        K(k->controlMenu)->ownerWindow = window;
    }
    return k->controlMenu;
}

void* WIN_GetToolBar(const void* window) {
    KitObject* k = K(window);
    return kitcore::ToolBarOf(k);
}

void WIN_SetToolBar(void* window, void* toolBar) {
    if (KitObject* k = K(window)) k->toolBar = RES_GetObjHandle(toolBar);
}

void WIN_GetFrameRect(const void* window, VOBJ_Rect* rect) { VOBJ_GetRect(window, rect); }

void WIN_SetOrigin(void* window, int left, int top) {
    KitObject* k = K(window);
    if (!k) return;
    int w = k->rect.right - k->rect.left, h = k->rect.bottom - k->rect.top;
    k->rect = {left, top, left + w, top + h};
    k->placed = true;
}

void WIN_SetModalStyle(void* window, int flag) {
    if (KitObject* k = K(window)) k->modalStyle = flag != 0;
}

intptr_t WIN_RunModal(void* window) {
    os::FolderLocksLetGo letGo;   // no writer elsewhere waits while the person works in the window
    const int callerDepth = kitcore::NotifyDepth();
    kitcore::Pin pin;
    KitObject* k = S_Window(window);
    if (!k) return 0;
    // A window closed before the run returns is destroyed, but its memory waits for the program's
    // own close after the run (see HoldClosedModal).
    struct HoldIfClosed {
        KitObject* k;
        int depth;
        ~HoldIfClosed() {
            if (k->destroyed) kitcore::HoldClosedModal(k->self, depth);
        }
    } holdIfClosed{k, callerDepth};
    WIN_Show(window);
    if (k->destroyed) return 0;
    kitcore::CurrentEventKeeper keeper;
    kitcore::FocusInto(k);   // as a dialog opens: its first field takes the focus
    if (k->destroyed) return 0;
    k->modalRunning = true;
    k->modalEnded = false;
    k->modalValue = 0;
    // Keep the record until the loop is left even when the window is closed inside it.
    std::string name = k->name;
    int guard = 0;
    while (!k->modalEnded && ++guard < 100000) {
        kitcore::SettleFocus();
        if (k->modalEnded) break;
        if (kitcore::DeliverOneQueued() || kitcore::DeliverForeignPost()) {
            if (callerDepth == 0 && !k->destroyed) kitcore::CollectBetweenModalTurns();
            continue;
        }
        if (kitcore::ScriptHasCommand()) {
            std::string line = kitcore::ScriptTakeCommand();
            kitcore::Guarded("modal", [&] { kitcore::RunScriptCommand(line, nullptr); });
            if (callerDepth == 0 && !k->destroyed) kitcore::CollectBetweenModalTurns();
            continue;
        }
        // No scripted input is left: a person at the display answers the dialog; without one it
        // takes its default button (as Enter would, so only one that is enabled and shown), else
        // ends with 0. A crawl leaves the dialog through its Cancel button instead.
        bool crawling = kitcore::Crawling() != kitcore::CrawlPhase::None;
        std::string person;
        if (int got = crawling ? -1 : kitcore::DisplayNextCommand(&person); got >= 0) {
            if (got) kitcore::Guarded("modal", [&] { kitcore::RunScriptCommand(person, nullptr); });
            if (callerDepth == 0 && !k->destroyed) kitcore::CollectBetweenModalTurns();
            --guard;
            continue;
        }
        if (crawling) kitcore::CrawlModal(k);   // a person's keys in the dialog first, and its buttons
        if (crawling && !k->modalEnded && !k->destroyed) kitcore::CheckEnterInFields(k);
        if (k->modalEnded || k->destroyed) continue;
        void* button = crawling ? kitcore::CrawlCancelButton(window) : BUT_GetDefault(window);
        if (button && (!VOBJ_IsEnabled(button) || VOBJ_IsHidden(button))) button = nullptr;
        kit::JournalLine("modal " + name + " unanswered" +
                         (button ? (crawling ? " (cancel button)" : " (default button)") : ""));
        if (button) kitcore::Guarded("modal", [&] { BUT_Press(button); });
        if (!k->modalEnded) {
            k->modalEnded = true;
            k->modalValue = 0;
        }
    }
    intptr_t value = k->modalValue;
    k->modalRunning = false;
    kit::JournalLine("modal " + name + " -> " + std::to_string(value));
    return value;
}

void WIN_EndModal(void* window, intptr_t value) {
    KitObject* k = K(window);
    if (!k) return;
    k->modalValue = value;
    k->modalEnded = true;
}

// ---- Handlers per object name, mark colour ------------------------------------------------------

namespace {

// The window family's record (the rest of a window's state is still on its KitObject).
struct WinState : FamilyState {
    struct Handler {
        std::string object;
        int event;
        NfyProc proc;
    };
    std::vector<Handler> handlers;
    void* markColor = nullptr;
};

WinState& S_WinState(const void* window, const char* call) { return kitcore::State<WinState>(window, WIN_Class(), call); }

int g_handlerCount = 0;   // windows with handlers: objects are looked up only when there are some

}  // namespace

void WIN_AddNfyHandler(void* window, const char* objectName, int event, NfyProc handler) {
    WinState& s = S_WinState(window, "WIN_AddNfyHandler");
    std::string name = objectName ? objectName : "";
    bool had = !s.handlers.empty();
    auto same = [&](const WinState::Handler& h) { return h.event == event && kitcore::EqualNoCase(h.object, name); };
    s.handlers.erase(std::remove_if(s.handlers.begin(), s.handlers.end(), same), s.handlers.end());
    if (handler) s.handlers.push_back({name, event, handler});
    g_handlerCount += (s.handlers.empty() ? 0 : 1) - (had ? 1 : 0);
}

void WIN_SetMarkColor(void* window, void* colour) { S_WinState(window, "WIN_SetMarkColor").markColor = colour; }
void* WIN_GetMarkColor(const void* window) { return S_WinState(window, "WIN_GetMarkColor").markColor; }

namespace kitcore {

NfyProc FindWindowHandler(void* object, int event) {
    if (g_handlerCount <= 0) return nullptr;
    KitObject* k = K(object);
    for (KitObject* up = k ? k->parent : nullptr; up; up = up->parent) {
        if (!CLASS_IsSubclass(up->cls, WIN_Class())) continue;
        auto* s = kitcore::Existing<WinState>(up);
        if (!s) continue;
        for (const WinState::Handler& h : s->handlers)
            if (h.event == event && EqualNoCase(h.object, k->name)) return h.proc;
    }
    return nullptr;
}

void ForgetWindowHandlers(KitObject* k) {
    if (auto* s = kitcore::Existing<WinState>(k); s && !s->handlers.empty()) {
        s->handlers.clear();
        --g_handlerCount;
    }
}

}  // namespace kitcore

// ---- Window panels ----------------------------------------------------------------------------

int WPNL_DefNfy(void* panel, int event) { return PANEL_DefNfy(panel, event); }

void WPNL_AddChild(void* panel, void* window) {
    if (!K(panel) || !S_Window(window)) return;
    WIN_SetParent(window, panel);
    if (RES_IsInitialized(panel) && !RES_IsInitialized(window)) WIN_Init(window);
}

void* WPNL_GetActive(const void* panel) {
    KitObject* k = K(panel);
    return k && k->activeChild && !k->activeChild->destroyed ? k->activeChild->self : nullptr;
}

void WPNL_Arrange(void* panel) { kitdraw::ArrangeChildWindows(K(panel), false); }
void WPNL_Arrange2(void* panel) { kitdraw::ArrangeChildWindows(K(panel), true); }
// Minimised child windows are not drawn as icons: there is nothing to line up.
void WPNL_Arrange3(void* panel, int /*mode*/) { kitdraw::ArrangeIcons(K(panel)); }
