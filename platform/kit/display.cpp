// The display: with HL_KIT_DISPLAY=1 and a display present, each shown top-level window of the
// kit is a real toolkit window drawn by the renderer, modal windows and alerts are modal. A
// person's keys go to the kit as its own key events (kitcore::PersonKey) and the mouse as its own
// mouse events (kitcore::PersonMouse), each queued and run by the kit's loops in their window;
// menu choices, a child window's drags and closes become the script's own commands (choose,
// place, close), run by the kit's loops as if the script held them. The display opens with the
// first shown window, so a program that never shows one (a service, a scheduled run) never
// opens it.
#include "platform/kit/display.h"
#include "platform/kit/kittest.h"
#include "platform/kit/later.h"
#include "platform/kit/person.h"
#include "platform/kit/render.h"
#include "platform/kit/tview_detail.h"

#include "platform/kit/display_keyboard.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <deque>
#include <functional>

using kitcore::IsA;
using kitcore::K;

namespace {

struct Shown {
    kitcore::Kept k;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    kitdraw::Box seen;        // the kit window's place and size when the toolkit's was last made to follow it
    bool sizable = false;     // a person may size it (not a modal window)
    bool comingUp = true;     // not yet given the keyboard by the server (keys typed ahead are its)
    bool mapped = false;      // on the screen
};

// A person's action, made into a command once its window is active (names resolve there), or a
// person's event for the kit (a key), run then in the same place.
struct Pending {
    kitcore::Kept window;   // named by handle: either may be gone, its address taken again, by its turn
    kitcore::Kept target;
    std::string verb;
    std::string args;    // after the object's path
    bool bare = false;   // the command names only the window ("close W", "choose W id")
    int menuTitle = -1;  // a menu bar title clicked: its menu drops down once prepared
    kitdraw::Box box;    // where the title lies
    std::string ready;   // a command made already (a menu's choice)
    std::function<void()> event;   // a person's event, run as it stands
    bool key = false;    // the event is a key (code, character, modifiers): it goes to its window's focus
    int code = 0;
    std::string character = "";
    unsigned mods = 0;
};

int g_state = 0;   // 0 not tried, 1 open, -1 not available
std::vector<Shown> g_shown;
std::deque<Pending> g_pending;
unsigned g_draws = 0;  // pictures the toolkit asked for, so WIN_DrawNow knows one was drawn
unsigned long g_wakeups = 0;      // waits for a person's input that ended (kit::DisplayWakeups)
unsigned long g_drawnAfter = ~0ul;  // the deliveries the windows were last drawn after

// A person dragging a child window by its caption (a move) or its lower right corner (a size):
// the outline follows the pointer; the release makes the command "place".
struct FrameDrag {
    kitcore::Kept top;
    kitcore::Kept child;
    bool size = false;
    int startX = 0, startY = 0;
    kitdraw::Box start, now, area;
};
FrameDrag g_frameDrag;
kitcore::Kept g_lastWindow;   // where the person clicked last (popups open there)
int g_lastX = 0, g_lastY = 0;

bool S_Asked() {
    const char* on = std::getenv("HL_KIT_DISPLAY");
    return on && *on && std::string(on) != "0";
}

bool S_Present(KitObject* k) { return kitcore::IsLiveRecord(k); }

Shown* S_ByWidget(GtkWidget* widget) {
    for (Shown& s : g_shown)
        if (s.window == widget || s.area == widget) return &s;
    return nullptr;
}

void S_PushPending(KitObject* window, KitObject* target, const std::string& verb, const std::string& args, bool bare = false) {
    g_pending.push_back({window, target, verb, args, bare, -1, kitdraw::Box{}, "", nullptr});
}


// The shortest dotted name that the script's lookup resolves to the object, or "".
std::string S_Path(KitObject* window, KitObject* target) {
    if (window->name.empty()) return "";
    if (target == window) return kit::Find(window->name) == window->self ? window->name : "";
    if (!target->name.empty()) {
        std::string path = window->name + "." + target->name;
        if (kit::Find(path) == target->self) return path;
    }
    std::string path;
    for (KitObject* k = target; k && k != window; k = k->parent) {
        std::string part = k->name;
        if (part.empty()) {   // an object made without a name: its place among its parent's children
            if (!k->parent) return "";
            auto& siblings = k->parent->children;
            part = "#" + std::to_string(std::find(siblings.begin(), siblings.end(), k) - siblings.begin() + 1);
        }
        path = part + (path.empty() ? "" : "." + path);
    }
    path = window->name + "." + path;
    if (kit::Find(path) == target->self) return path;
    // Names repeated inside the window (two documents of one kind): each step by its place.
    path.clear();
    for (KitObject* k = target; k && k != window; k = k->parent) {
        if (!k->parent) return "";
        auto& siblings = k->parent->children;
        std::string part = "#" + std::to_string(std::find(siblings.begin(), siblings.end(), k) - siblings.begin() + 1);
        path = part + (path.empty() ? "" : "." + path);
    }
    path = window->name + "." + path;
    return kit::Find(path) == target->self ? path : "";
}

// ---- Menus as toolkit menus ---------------------------------------------------------------------

struct MenuChoice {
    int id = 0;
    bool done = false;
    void* menu = nullptr;   // the kit menu holding the chosen item, and its position there
    int position = -1;
};

void S_OnItem(GtkMenuItem* item, gpointer data) {
    auto* choice = static_cast<MenuChoice*>(data);
    choice->id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "kit-id"));
    choice->menu = g_object_get_data(G_OBJECT(item), "kit-menu");
    choice->position = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "kit-position"));
}

// Which item of its id the chosen one is (from 1), menus in order and a cascade's items where it
// stands, as "choose W id n" counts them; 0 when it is not found.
int S_Ordinal(void* menu, int id, const MenuChoice& choice, int* seen) {
    for (int i = 0; i < MENU_GetCount(menu); ++i) {
        if (MENU_GetItemTextAt(menu, i) && !MENU_IsSeparatorAt(menu, i) && MENU_GetItemId(menu, i) == id) {
            ++*seen;
            if (menu == choice.menu && i == choice.position) return *seen;
        }
        if (void* sub = MENU_GetSubMenuAt(menu, i))
            if (int found = S_Ordinal(sub, id, choice, seen)) return found;
    }
    return 0;
}

void S_OnMenuDone(GtkMenuShell*, gpointer data) { static_cast<MenuChoice*>(data)->done = true; }

std::string S_GtkMnemonic(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '_') out += "__";
        else if (c == '&') out += '_';
        else out += c;
    }
    return out;
}

GtkWidget* S_Menu(void* menu, MenuChoice* choice) {
    GtkWidget* shell = gtk_menu_new();
    for (int i = 0; i < MENU_GetCount(menu); ++i) {
        const char* text = MENU_GetItemTextAt(menu, i);
        if (!text || MENU_IsSeparatorAt(menu, i)) {
            gtk_menu_shell_append(GTK_MENU_SHELL(shell), gtk_separator_menu_item_new());
            continue;
        }
        int id = MENU_GetItemId(menu, i);
        GtkWidget* item = MENU_IsItemCheckedAt(menu, i) ? gtk_check_menu_item_new_with_mnemonic(S_GtkMnemonic(text).c_str())
                                                         : gtk_menu_item_new_with_mnemonic(S_GtkMnemonic(text).c_str());
        if (GTK_IS_CHECK_MENU_ITEM(item)) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
        if (void* sub = MENU_GetSubMenuAt(menu, i)) {
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), S_Menu(sub, choice));
        } else {
            g_object_set_data(G_OBJECT(item), "kit-id", GINT_TO_POINTER(id));
            g_object_set_data(G_OBJECT(item), "kit-menu", menu);
            g_object_set_data(G_OBJECT(item), "kit-position", GINT_TO_POINTER(i));
            g_signal_connect(item, "activate", G_CALLBACK(S_OnItem), choice);
            gtk_widget_set_sensitive(item, MENU_IsItemEnabled(menu, id) != 0);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
    }
    gtk_widget_show_all(shell);
    return shell;
}

// Shows a menu under a box of a window and waits for the person's choice (0 for none).
int S_RunMenu(void* menu, Shown* at, const kitdraw::Box& box, MenuChoice* chosen = nullptr, GdkEvent* trigger = nullptr) {
    MenuChoice choice;
    GtkWidget* shell = S_Menu(menu, &choice);
    // The menu is ours until it is let go below: popped down, destroyed and unreferenced. Destroyed
    // alone once a person's choice had ended it, the toolkit kept it, its items and its popup
    // window (some KB for every menu a person chose from, all day).
    g_object_ref_sink(shell);
    g_signal_connect(shell, "deactivate", G_CALLBACK(S_OnMenuDone), &choice);
    GdkRectangle rect{box.x, box.y, std::max(1, box.w), std::max(1, box.h)};
    gtk_menu_popup_at_rect(GTK_MENU(shell), gtk_widget_get_window(at->area), &rect, GDK_GRAVITY_SOUTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
    // A menu that could not be shown (no pointer grab) is over at once.
    if (!gtk_widget_get_visible(shell)) choice.done = true;
    while (!choice.done) g_main_context_iteration(nullptr, TRUE);
    // The item's "activate" comes after the menu is gone.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    gtk_menu_popdown(GTK_MENU(shell));
    gtk_widget_destroy(shell);
    g_object_unref(shell);
    if (chosen) *chosen = choice;
    return choice.id;
}

// ---- A person's input -------------------------------------------------------------------------

void S_Redraw() {
    for (Shown& s : g_shown) gtk_widget_queue_draw(s.area);
}

gboolean S_Expire(gpointer fired) {
    *static_cast<bool*>(fired) = true;
    return G_SOURCE_REMOVE;
}

// Sleeps until the toolkit has something to handle (an event of the display, a draw, a post from
// another thread waking it), or at most ms (-1: no limit), and handles it.
void S_Wait(int64_t ms) {
    bool fired = false;
    guint timeout = ms < 0 ? 0 : g_timeout_add(static_cast<guint>(std::min<int64_t>(ms, G_MAXINT)), S_Expire, &fired);
    g_main_context_iteration(nullptr, TRUE);
    if (timeout && !fired) g_source_remove(timeout);
    ++g_wakeups;
}

std::string S_DropMenu(const Pending& p);

enum class FramePart { None, Caption, Close, Corner };

// The topmost child window under a point and the part of its frame there.
const kitdraw::Placed* S_ChildFrame(const kitdraw::WindowLayout& layout, KitObject* top, int x, int y, FramePart* part) {
    for (auto it = layout.objects.rbegin(); it != layout.objects.rend(); ++it) {
        KitObject* c = it->object;
        if (c == top || !IsA(c->self, WIN_Class()) || !it->box.Contains(x, y)) continue;
        const kitdraw::Box& b = it->box;
        if (x >= b.x + b.w - 12 && y >= b.y + b.h - 12) *part = FramePart::Corner;
        else if (y < b.y + kitdraw::kRowHeight) *part = x >= b.x + b.w - kitdraw::kRowHeight ? FramePart::Close : FramePart::Caption;
        else *part = FramePart::None;
        return &*it;
    }
    return nullptr;
}

// A press on a child window's frame: its close box closes it as the script's "close" does, its
// caption or corner starts a drag. False when the press is not on a frame.
bool S_PressChildFrame(Shown& s, const kitdraw::WindowLayout& layout, GdkEventButton* e) {
    int x = static_cast<int>(e->x), y = static_cast<int>(e->y);
    FramePart part = FramePart::None;
    const kitdraw::Placed* hit = e->button == 1 ? S_ChildFrame(layout, s.k, x, y, &part) : nullptr;
    if (!hit || part == FramePart::None) return false;
    if (part == FramePart::Close) {
        S_PushPending(s.k, hit->object, "close", "");
        return true;
    }
    if (hit->object->showState == WIN_SHOW_MINIMIZED) {   // an icon: the window opens where it was
        const VOBJ_Rect& r = hit->object->rect;
        S_PushPending(s.k, hit->object, "place",
               std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(std::max(80, r.right - r.left)) +
                   " " + std::to_string(std::max(30, r.bottom - r.top)));
        return true;
    }
    kitdraw::Box area;
    if (!hit->object->parent || !kitdraw::ChildWindowArea(hit->object->parent, &area)) return true;
    g_frameDrag = FrameDrag{s.k, hit->object, part == FramePart::Corner, x, y, hit->box, hit->box, area};
    return true;
}

// ---- A person's mouse: each event becomes one PersonMouse call for the kit --------------------

GdkEvent* g_trigger = nullptr;   // the person's last press: a menu opened by it starts from it

unsigned S_Mods(guint state) {
    return ((state & GDK_SHIFT_MASK) ? EVT_MOD_SHIFT : 0) | ((state & GDK_CONTROL_MASK) ? EVT_MOD_CTRL : 0) |
           ((state & GDK_MOD1_MASK) ? EVT_MOD_ALT : 0);
}

// The kit takes the event when its loop asks for the next input, as it takes a command.
void S_QueueMouse(KitObject* window, kitcore::MouseKind kind, int button, int x, int y, unsigned mods, int count) {
    static const char* const kVerbs[] = {"press", "release", "motion", "scroll"};
    // The verb and box say what the event is and where, for a press that tracks the mouse.
    Pending p{window, window, kVerbs[static_cast<int>(kind)], "", true, -1, kitdraw::Box{x, y, 1, 1}, "", nullptr};
    kitcore::Kept kept = window;
    p.event = [=] {
        if (KitObject* k = kept) kitcore::PersonMouse(k, kind, button, x, y, mods, count);
    };
    // Moves while nothing is taken yet: only the latest matters.
    if (kind == kitcore::MouseKind::Motion && !g_pending.empty() && g_pending.back().verb == "motion" &&
        g_pending.back().window == window)
        g_pending.pop_back();
    g_pending.push_back(std::move(p));
}

// The press's click count: 2 for a second press of the same button soon enough and near enough
// to the first (the toolkit's double-click settings), 3 for a third as soon and near after the
// second, else 1 (a fourth starts again). The toolkit's own double and triple press events come
// besides the presses and are not used.
int S_ClickCount(GtkWidget* widget, const GdkEventButton* e) {
    static GtkWidget* lastWidget = nullptr;
    static guint lastButton = 0;
    static guint32 lastTime = 0;
    static double lastX = 0, lastY = 0;
    static int lastCount = 0;
    gint time = 400, distance = 5;
    g_object_get(gtk_widget_get_settings(widget), "gtk-double-click-time", &time, "gtk-double-click-distance", &distance, nullptr);
    bool next = lastCount < 3 && widget == lastWidget && e->button == lastButton && e->time - lastTime <= static_cast<guint32>(time) &&
                  std::abs(e->x - lastX) <= distance && std::abs(e->y - lastY) <= distance;
    lastWidget = widget;
    lastButton = e->button;
    lastTime = e->time;
    lastX = e->x;
    lastY = e->y;
    lastCount = next ? lastCount + 1 : 1;
    return lastCount;
}

gboolean S_OnMotion(GtkWidget* widget, GdkEventMotion* e, gpointer) {
    Shown* s = S_ByWidget(widget);
    if (!s) return TRUE;
    if (!g_frameDrag.child || g_frameDrag.top != s->k) {
        S_QueueMouse(s->k, kitcore::MouseKind::Motion, 0, static_cast<int>(e->x), static_cast<int>(e->y), S_Mods(e->state), 0);
        return TRUE;
    }
    int dx = static_cast<int>(e->x) - g_frameDrag.startX, dy = static_cast<int>(e->y) - g_frameDrag.startY;
    g_frameDrag.now = g_frameDrag.start;
    if (g_frameDrag.size) {
        g_frameDrag.now.w = std::max(80, g_frameDrag.start.w + dx);
        g_frameDrag.now.h = std::max(kitdraw::kRowHeight + 30, g_frameDrag.start.h + dy);
    } else {
        g_frameDrag.now.x += dx;
        g_frameDrag.now.y += dy;
    }
    gtk_widget_queue_draw(s->area);
    return TRUE;
}

// The shown window under a point of the screen other than the given one, with the point in its
// drawing area; null when the point lies over that window or none of ours.
KitObject* S_OtherWindowAt(KitObject* pressed, double rootX, double rootY, int* x, int* y) {
    for (auto it = g_shown.rbegin(); it != g_shown.rend(); ++it) {
        GdkWindow* gw = it->area ? gtk_widget_get_window(it->area) : nullptr;
        if (!gw || !S_Present(it->k)) continue;
        int ox = 0, oy = 0;
        gdk_window_get_origin(gw, &ox, &oy);
        int w = gtk_widget_get_allocated_width(it->area), h = gtk_widget_get_allocated_height(it->area);
        int px = static_cast<int>(rootX) - ox, py = static_cast<int>(rootY) - oy;
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        if (it->k == pressed) return nullptr;
        *x = px;
        *y = py;
        return it->k;
    }
    return nullptr;
}

gboolean S_OnRelease(GtkWidget* widget, GdkEventButton* e, gpointer) {
    Shown* s = S_ByWidget(widget);
    if (!s) return TRUE;
    if (!g_frameDrag.child || g_frameDrag.top != s->k) {
        // Let go over another of our windows (a drag to it): the drop lands there.
        int ox = 0, oy = 0;
        if (kitcore::Kept over = S_OtherWindowAt(s->k, e->x_root, e->y_root, &ox, &oy))
            g_pending.push_back({s->k, s->k, "", "", true, -1, kitdraw::Box{}, "", [over, ox, oy] {
                                     if (KitObject* window = over) kitcore::SetReleaseOver(window, ox, oy);
                                 }});
        S_QueueMouse(s->k, kitcore::MouseKind::Release, static_cast<int>(e->button), static_cast<int>(e->x), static_cast<int>(e->y),
                     S_Mods(e->state), 1);
        return TRUE;
    }
    FrameDrag drag = g_frameDrag;
    g_frameDrag = FrameDrag{};
    gtk_widget_queue_draw(s->area);
    if (!S_Present(drag.child)) return TRUE;
    const kitdraw::Box& b = drag.now;
    if (b.x == drag.start.x && b.y == drag.start.y && b.w == drag.start.w && b.h == drag.start.h) {
        // A click on the caption or corner, with no drag: the window stays where it is and becomes
        // the active one, as a click anywhere in it does.
        S_QueueMouse(s->k, kitcore::MouseKind::Press, 1, drag.startX, drag.startY, S_Mods(e->state), 1);
        S_QueueMouse(s->k, kitcore::MouseKind::Release, 1, drag.startX, drag.startY, S_Mods(e->state), 1);
        return TRUE;
    }
    S_PushPending(s->k, drag.child, "place",
           std::to_string(b.x - drag.area.x) + " " + std::to_string(b.y - drag.area.y) + " " + std::to_string(b.w) + " " +
               std::to_string(std::max(1, b.h - kitdraw::kRowHeight)));
    return TRUE;
}

// A press: a child window's frame (its drags outline the window here) and the menu bar (its
// menus are the toolkit's) are the display's own; everything else is the kit's (PersonMouse).
gboolean S_OnPress(GtkWidget* widget, GdkEventButton* e, gpointer) {
    Shown* s = S_ByWidget(widget);
    if (!s || !S_Present(s->k) || e->type != GDK_BUTTON_PRESS) return TRUE;
    gtk_widget_grab_focus(s->area);
    for (Shown& other : g_shown) other.comingUp = false;   // the person chose a window
    // A press takes the keyboard to its window; without a window manager nobody else does.
    if (!gtk_window_is_active(GTK_WINDOW(s->window))) gdk_window_focus(gtk_widget_get_window(s->window), e->time);
    kitdraw::WindowLayout layout = kitdraw::Layout(s->k);
    int x = static_cast<int>(e->x), y = static_cast<int>(e->y);
    g_lastWindow = s->k;
    g_lastX = x;
    g_lastY = y;
    if (g_trigger) gdk_event_free(g_trigger);
    g_trigger = gdk_event_copy(reinterpret_cast<GdkEvent*>(e));
    int count = S_ClickCount(widget, e);
    if (S_PressChildFrame(*s, layout, e)) return TRUE;
    for (const kitdraw::MenuTitle& title : layout.menuTitles)
        if (title.box.Contains(x, y)) {
            // The menu drops down here, while the press lasts (the toolkit grabs the pointer for
            // it only then); the choice is a command like any other.
            KitObject* window = s->k;
            std::string chosen = S_DropMenu({window, window, "menu", "", true, title.position, title.box, "", nullptr});
            if (!chosen.empty()) g_pending.push_back({window, window, "", "", true, -1, kitdraw::Box{}, chosen, nullptr});
            return TRUE;
        }
    S_QueueMouse(s->k, kitcore::MouseKind::Press, static_cast<int>(e->button), x, y, S_Mods(e->state), count);
    return TRUE;
}

gboolean S_OnScroll(GtkWidget* widget, GdkEventScroll* e, gpointer) {
    Shown* s = S_ByWidget(widget);
    if (!s || (e->direction != GDK_SCROLL_UP && e->direction != GDK_SCROLL_DOWN)) return TRUE;
    S_QueueMouse(s->k, kitcore::MouseKind::Scroll, e->direction == GDK_SCROLL_UP ? 4 : 5, static_cast<int>(e->x),
                 static_cast<int>(e->y), S_Mods(e->state), 0);
    return TRUE;
}

std::string S_Utf8(guint32 c) {
    char buffer[8] = {};
    int n = g_unichar_to_utf8(c, buffer);
    return std::string(buffer, static_cast<size_t>(n));
}

// A key as the kit sees it: its code, the character typed (characters only) and the modifiers.
struct KeyStroke {
    int code = 0;
    std::string character = "";
    unsigned mods = 0;
};

// The keys of a keyboard that are not characters, as the kit's codes.
const std::pair<guint, int> kCodes[] = {
        {GDK_KEY_Escape, KEY_CODE_ESCAPE}, {GDK_KEY_BackSpace, KEY_CODE_BACKSPACE}, {GDK_KEY_Delete, KEY_CODE_DELETE},
        {GDK_KEY_KP_Delete, KEY_CODE_DELETE}, {GDK_KEY_Tab, KEY_CODE_TAB}, {GDK_KEY_ISO_Left_Tab, KEY_CODE_TAB},
        {GDK_KEY_KP_Enter, KEY_CODE_ENTER}, {GDK_KEY_Return, KEY_CODE_ENTER}, {GDK_KEY_Home, KEY_CODE_HOME},
        {GDK_KEY_Up, KEY_CODE_UP}, {GDK_KEY_Down, KEY_CODE_DOWN}, {GDK_KEY_Left, KEY_CODE_LEFT},
        {GDK_KEY_Right, KEY_CODE_RIGHT}, {GDK_KEY_Page_Down, KEY_CODE_PAGE_DOWN}, {GDK_KEY_Page_Up, KEY_CODE_PAGE_UP},
        {GDK_KEY_End, KEY_CODE_END}, {GDK_KEY_Menu, KEY_CODE_MENU}};

bool S_GdkStroke(const GdkEventKey* e, KeyStroke* out) {
    out->mods = ((e->state & GDK_SHIFT_MASK) ? EVT_MOD_SHIFT : 0) | ((e->state & GDK_CONTROL_MASK) ? EVT_MOD_CTRL : 0) |
                ((e->state & GDK_MOD1_MASK) ? EVT_MOD_ALT : 0);
    // The function keys F1 to F12 are the kit's codes 51 to 62.
    if (e->keyval >= GDK_KEY_F1 && e->keyval <= GDK_KEY_F12) {
        out->code = KEY_CODE_F1 + static_cast<int>(e->keyval - GDK_KEY_F1);
        return true;
    }
    for (const auto& [keyval, code] : kCodes)
        if (e->keyval == keyval) {
            out->code = code;
            if (code == KEY_CODE_ENTER) out->character = "\n";   // as the script's Enter types it
            if (keyval == GDK_KEY_ISO_Left_Tab) out->mods |= EVT_MOD_SHIFT;
            return true;
        }
    guint32 c = gdk_keyval_to_unicode(e->keyval);
    if (c < 32 || c == 127) return false;
    if (out->mods & (EVT_MOD_CTRL | EVT_MOD_ALT)) {
        out->code = KEY_CODE_CTRL_CHAR;
        out->character = S_Utf8(g_unichar_toupper(c));
    } else {
        out->code = KEY_CODE_CHAR;
        out->character = S_Utf8(c);
        out->mods = 0;   // Shift is in the character, as the script types it
    }
    return true;
}

KitObject* S_KeyWindow(KitObject* typedInto);

// A person's key: F10 and Alt with a menu title's mnemonic drop that menu here, while the key
// lasts (as a press on the title does), and the choice becomes the command "choose"; every other
// key goes to the kit as the key it is (kitcore::PersonKey), to the focused widget of its window
// (a window just opened, when the key was typed ahead into the one behind it: S_KeyWindow).

gboolean S_OnKey(GtkWidget* widget, GdkEventKey* e, gpointer) {
    Shown* s = S_ByWidget(widget);
    if (!s || !S_Present(s->k)) return TRUE;
    KeyStroke k;
    if (!S_GdkStroke(e, &k)) return TRUE;
    KitObject* window = S_KeyWindow(s->k);
    if (int title = kitcore::MenuKeyTitle(window, k.code, k.character, k.mods); title >= 0) {
        kitdraw::Box box{0, 0, 1, 1};
        for (const kitdraw::MenuTitle& t : kitdraw::Layout(window).menuTitles)
            if (t.position == title) box = t.box;
        std::string chosen = S_DropMenu({window, window, "menu", "", true, title, box, "", nullptr});
        if (!chosen.empty()) g_pending.push_back({window, window, "", "", true, -1, kitdraw::Box{}, chosen, nullptr});
        return TRUE;
    }
    Pending p;
    p.window = p.target = window;
    p.key = true;
    p.code = k.code;
    p.character = k.character;
    p.mods = k.mods;
    g_pending.push_back(std::move(p));
    return TRUE;
}

// The keyboard reached a window of ours: the window is up. Another window reaching it once a
// newer one is on the screen means the person (or a window manager) chose it over the newer one,
// which then has no more claim on keys typed ahead.
gboolean S_OnFocusIn(GtkWidget* widget, GdkEvent*, gpointer) {
    for (Shown& s : g_shown)
        if (s.window == widget || s.mapped) s.comingUp = false;
    return FALSE;
}

gboolean S_OnMap(GtkWidget* widget, GdkEvent*, gpointer) {
    if (Shown* s = S_ByWidget(widget)) s->mapped = true;
    return FALSE;
}

// The kit window's place on the screen and its size as drawn (its resource's size, else the
// renderer's default).
kitdraw::Box S_KitPlace(KitObject* k) {
    kitdraw::Box size = kitdraw::WindowSize(k);
    return kitdraw::Box{k->rect.left, k->rect.top, size.w, size.h};
}

// A person sized the window (the toolkit tells its new place and size): the script's "place" for
// the window, so it takes the size and gets its size event as the program expects. The toolkit's
// own echoes of the kit's sizes are no news; a later size while one is pending replaces it.
gboolean S_OnConfigure(GtkWidget* widget, GdkEventConfigure* e, gpointer) {
    Shown* s = S_ByWidget(widget);
    if (!s || !s->sizable || !S_Present(s->k)) return FALSE;
    if (e->width == s->seen.w && e->height == s->seen.h) return FALSE;
    std::string args = std::to_string(e->x) + " " + std::to_string(e->y) + " " + std::to_string(e->width) + " " +
                       std::to_string(e->height);
    if (!g_pending.empty() && g_pending.back().window == s->k && g_pending.back().verb == "place" && g_pending.back().bare)
        g_pending.back().args = args;
    else
        S_PushPending(s->k, s->k, "place", args, true);
    return FALSE;
}

gboolean S_OnDelete(GtkWidget* widget, GdkEvent*, gpointer) {
    if (Shown* s = S_ByWidget(widget); s && S_Present(s->k)) S_PushPending(s->k, s->k, "close", "", true);
    return TRUE;   // the program decides; the window goes when the kit closes it
}

gboolean S_OnDraw(GtkWidget* widget, cairo_t* cr, gpointer) {
    Shown* s = S_ByWidget(widget);
    if (!s || !S_Present(s->k)) return TRUE;
    ++g_draws;
    // The cells' drawing procedures run while the window is painted: that changes nothing to draw.
    const unsigned long deliveries = kitcore::Deliveries();
    kitdraw::WindowLayout layout = kitdraw::Layout(s->k);
    kitdraw::PaintWindow(cr, s->k, layout);
    kitcore::Deliveries() = deliveries;
    if (g_frameDrag.child && g_frameDrag.top == s->k) {   // the outline of a child window being dragged
        double dash = 4;
        cairo_set_dash(cr, &dash, 1, 0);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_rectangle(cr, g_frameDrag.now.x + 0.5, g_frameDrag.now.y + 0.5, g_frameDrag.now.w - 1, g_frameDrag.now.h - 1);
        cairo_stroke(cr);
    }
    return TRUE;
}

// ---- Which windows take a person's input ---------------------------------------------------------

// Modality is the kit's, never the toolkit's (a toolkit grab would shut out windows the kit lets
// in): while an alert is up only the alert takes input; else the innermost running modal window
// and the windows that came on the screen after it (opened during its run: its pages, its
// choosers) take it. Input into any other window beeps and brings the window that takes it to the
// front.
int g_alertsUp = 0;
GtkWidget* g_alertWindow = nullptr;   // the alert that is up

const Shown* S_ModalShown() {
    for (auto it = g_shown.rbegin(); it != g_shown.rend(); ++it)
        if (S_Present(it->k) && it->k->modalRunning) return &*it;
    return nullptr;
}

bool S_ShownTakesInput(const Shown& s) {
    if (g_alertsUp) return false;
    const Shown* modal = S_ModalShown();
    return !modal || &s >= modal;
}

gboolean S_OnAnyEvent(GtkWidget* widget, GdkEvent* e, gpointer) {
    bool asks = false;   // a press or a close: the person is told it goes nowhere
    switch (e->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_KEY_PRESS:
    case GDK_DELETE: asks = true; break;
    case GDK_BUTTON_RELEASE:
    case GDK_KEY_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL: break;
    default: return FALSE;
    }
    Shown* s = S_ByWidget(widget);
    if (!s || S_ShownTakesInput(*s)) return FALSE;
    GtkWidget* takes = g_alertWindow ? g_alertWindow : g_shown.back().window;
    if (e->type == GDK_KEY_PRESS && widget == s->window && takes != s->window) {
        // A key typed while the keyboard has not yet followed a window that just came up (a
        // window manager that keeps it on the window behind for a moment): the key is the new
        // window's, where the person sees the caret, and it is handed on with the keyboard.
        kitcore::GiveKeyboard(takes);
        gtk_widget_event(takes, e);
        return TRUE;
    }
    if (asks) {
        EVT_Beep();
        gdk_display_beep(gtk_widget_get_display(widget));
        // The window that takes input comes to the front with the keyboard: the alert, else the
        // newest window.
        gtk_window_present(GTK_WINDOW(takes));
    }
    return TRUE;
}

// ---- Windows ------------------------------------------------------------------------------------

// A menu's check mark drawn from the theme's bitmap, not its vector picture: the default theme
// gives it as a vector picture first, which the toolkit renders afresh for every menu item made
// (every time a menu with a checked item drops down, most of the cost of showing it).
void S_CheapCheckMarks() {
    gchar* theme = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-theme-name", &theme, nullptr);
    bool standard = theme && std::string(theme) == "Adwaita";
    g_free(theme);
    if (!standard) return;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    "menu menuitem check:checked { -gtk-icon-source: -gtk-recolor(url("
                                    "\"resource:///org/gtk/libgtk/theme/Adwaita/assets/check-symbolic.symbolic.png\")); }",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

bool S_Open() {
    if (g_state) return g_state > 0;
    g_state = -1;
    if (!S_Asked()) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        STR_Printf("HL_KIT_DISPLAY: no display (DISPLAY is not set); running without windows\n");
        return false;
    }
    // The kit draws with cairo alone. Offered GLX, the toolkit would make its windows of a visual
    // other than the screen's own, and a virtual X server does not put such a window on the screen
    // once it opens over another (its own contents hold the drawing; the screen shows black).
    setenv("GDK_GL", "disable", 0);
    // The kit's windows are pictures the renderer paints: the toolkit's accessibility bridge has no
    // widgets of ours to offer, and would only open a session bus connection at every start (which
    // its libraries keep to the end, unreleased).
    setenv("NO_AT_BRIDGE", "1", 0);
    // Numbers the host, the files and the wire hold are read and written the same in every
    // locale: the toolkit would set the process's whole locale from the environment, and under a
    // decimal comma every strtod and "%f" after that would read "4.50" as 4 and write 4.5 as
    // "4,50". Only the character type follows the environment (the toolkit's text input in UTF-8).
    gtk_disable_setlocale();
    setlocale(LC_CTYPE, "");
    // A loaded X server may turn a connection away for a moment: asked again a few times.
    bool opened = false;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        if (attempt) g_usleep(200000 * attempt);
        opened = gtk_init_check(nullptr, nullptr);
    }
    if (!opened) {
        STR_Printf("HL_KIT_DISPLAY: the display %s cannot be opened; running without windows\n", x11 ? x11 : wayland);
        return false;
    }
    kitdraw::SharedWithToolkit();
    S_CheapCheckMarks();
    kitcore::SetPostWaker([] { g_main_context_wakeup(nullptr); });   // a post ends the display's wait
    g_state = 1;
    kit::JournalLine("display open");
    return true;
}

GtkWindow* S_Parent(KitObject* k) {
    for (auto it = g_shown.rbegin(); it != g_shown.rend(); ++it)
        if (it->k != k) return GTK_WINDOW(it->window);
    return nullptr;
}

// The window an alert belongs to: the program's active window (the top-level one that holds an
// active child window), else the window shown last.
const Shown* S_AlertOwner() {
    for (KitObject* k = kitcore::ActiveWindow(); k; k = k->parent)
        for (const Shown& s : g_shown)
            if (s.k == k) return &s;
    return g_shown.empty() ? nullptr : &g_shown.back();
}

// A place the program gave, kept on the screen: a window placed past the screen's right or
// lower edge (a resource laid out for a larger screen) is moved in as far as its size allows.
kitdraw::Box S_OnScreen(GtkWindow* window, kitdraw::Box at) {
    GdkScreen* screen = gtk_window_get_screen(window);
    GdkRectangle area{0, 0, 0, 0};
    GdkDisplay* display = screen ? gdk_screen_get_display(screen) : nullptr;
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return at;
    gdk_monitor_get_geometry(monitor, &area);
    at.x = std::max(area.x, std::min(at.x, area.x + area.width - at.w));
    at.y = std::max(area.y, std::min(at.y, area.y + area.height - at.h));
    return at;
}

void S_Create(KitObject* k) {
    Shown s;
    s.k = k;
    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    s.area = gtk_drawing_area_new();
    s.seen = S_KitPlace(k);
    s.sizable = !k->modalRunning && !k->modalStyle;
    // A window a person may size takes any size from a small one up; a modal one keeps its own.
    if (s.sizable) gtk_widget_set_size_request(s.area, 60, 40);
    else gtk_widget_set_size_request(s.area, s.seen.w, s.seen.h);
    gtk_window_set_default_size(GTK_WINDOW(s.window), s.seen.w, s.seen.h);
    gtk_widget_set_can_focus(s.area, TRUE);
    gtk_widget_add_events(s.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK |
                                      GDK_KEY_PRESS_MASK | GDK_SCROLL_MASK);
    gtk_container_add(GTK_CONTAINER(s.window), s.area);
    gtk_window_set_title(GTK_WINDOW(s.window), k->text.c_str());
    gtk_window_set_resizable(GTK_WINDOW(s.window), s.sizable);
    // A window the program placed (by a call, or its resource's position) opens there.
    if (k->placed || k->attrs.count("x") || k->attrs.count("y")) {
        kitdraw::Box at = S_OnScreen(GTK_WINDOW(s.window), s.seen);
        gtk_window_move(GTK_WINDOW(s.window), at.x, at.y);
    }
    // A modal window stays above the window it was opened over, and a window opened during a
    // modal run (a page of an editor) above the running one; which windows take input is the
    // kit's to say (S_ShownTakesInput), so the toolkit is not told it is modal.
    if (!s.sizable) {
        if (GtkWindow* parent = S_Parent(k)) gtk_window_set_transient_for(GTK_WINDOW(s.window), parent);
        gtk_window_set_type_hint(GTK_WINDOW(s.window), GDK_WINDOW_TYPE_HINT_DIALOG);
    } else if (const Shown* modal = S_ModalShown()) {
        gtk_window_set_transient_for(GTK_WINDOW(s.window), GTK_WINDOW(modal->window));
    }
    g_signal_connect(s.area, "event", G_CALLBACK(S_OnAnyEvent), nullptr);
    g_signal_connect(s.window, "event", G_CALLBACK(S_OnAnyEvent), nullptr);
    g_signal_connect(s.area, "draw", G_CALLBACK(S_OnDraw), nullptr);
    g_signal_connect(s.area, "button-press-event", G_CALLBACK(S_OnPress), nullptr);
    g_signal_connect(s.area, "scroll-event", G_CALLBACK(S_OnScroll), nullptr);
    g_signal_connect(s.area, "motion-notify-event", G_CALLBACK(S_OnMotion), nullptr);
    g_signal_connect(s.area, "button-release-event", G_CALLBACK(S_OnRelease), nullptr);
    g_signal_connect(s.window, "key-press-event", G_CALLBACK(S_OnKey), nullptr);
    g_signal_connect(s.window, "delete-event", G_CALLBACK(S_OnDelete), nullptr);
    g_signal_connect(s.window, "configure-event", G_CALLBACK(S_OnConfigure), nullptr);
    g_signal_connect(s.window, "focus-in-event", G_CALLBACK(S_OnFocusIn), nullptr);
    g_signal_connect(s.window, "map-event", G_CALLBACK(S_OnMap), nullptr);
    gtk_widget_show_all(s.window);
    gtk_widget_grab_focus(s.area);
    gtk_window_present(GTK_WINDOW(s.window));   // on top, with the keyboard focus
    g_shown.push_back(s);
}

// The toolkit's window takes the kit window's new place and size when the program changed them
// (a program's move, a size from its resource or a call, or a person's size the kit took).
void S_FollowPlace(Shown& s) {
    kitdraw::Box now = S_KitPlace(s.k);
    GtkWindow* window = GTK_WINDOW(s.window);
    if (now.w != s.seen.w || now.h != s.seen.h) {
        if (s.sizable) gtk_window_resize(window, now.w, now.h);
        else gtk_widget_set_size_request(s.area, now.w, now.h);
    }
    if (s.k->placed && (now.x != s.seen.x || now.y != s.seen.y)) gtk_window_move(window, now.x, now.y);
    s.seen = now;
}

// A window closes: the window now active takes the keyboard, as the one under a closed window
// does on a desktop; without a window manager nobody else would give it the focus. Called before
// the closed window goes, so the keyboard passes from one window to the other and never falls to
// the screen's root (or to the window manager) meanwhile.
void S_PresentActive() {
    if (g_shown.empty()) return;
    const Shown* at = &g_shown.back();
    for (const Shown& s : g_shown)
        if (s.k == kitcore::ActiveWindow() && S_ShownTakesInput(s)) at = &s;
    kitcore::GiveKeyboard(at->window);
}

// Makes the toolkit's windows follow the kit's: one per shown top-level window, with its title,
// place and size; gone with it. The windows are drawn again when the kit delivered anything since
// they were last drawn (a person's event, a command, a timer, a post), or when asked.
void S_Sync(bool redraw = false) {
    if (kitcore::Deliveries() != g_drawnAfter) redraw = true;
    std::vector<KitObject*> wanted;
    for (KitObject* k : kitcore::TopWindows())
        if (kitcore::WindowOnScreen(k)) wanted.push_back(k);
    std::vector<GtkWidget*> closed;   // destroyed once the keyboard has passed to the window under them
    for (auto it = g_shown.begin(); it != g_shown.end();) {
        if (std::find(wanted.begin(), wanted.end(), it->k) == wanted.end()) {
            closed.push_back(it->window);
            it = g_shown.erase(it);
        } else {
            ++it;
        }
    }
    bool opened = false;
    if (!wanted.empty() && S_Open()) {
        for (KitObject* k : wanted) {
            auto found = std::find_if(g_shown.begin(), g_shown.end(), [&](const Shown& s) { return s.k == k; });
            if (found == g_shown.end()) {
                S_Create(k);   // it takes the keyboard itself
                opened = true;
                continue;
            }
            const char* title = gtk_window_get_title(GTK_WINDOW(found->window));
            if (k->text != (title ? title : "")) gtk_window_set_title(GTK_WINDOW(found->window), k->text.c_str());
            S_FollowPlace(*found);
        }
        if (!closed.empty() && !opened) S_PresentActive();
    }
    for (GtkWidget* window : closed) gtk_widget_destroy(window);
    if (wanted.empty() || g_state <= 0) return;
    if (redraw) S_Redraw();
    g_drawnAfter = kitcore::Deliveries();
}

// Inside a delivery (an alert shown, a busy program's WIN_DrawNow): the windows drawn as they
// stand now, and again at the loop's next turn, since the program goes on changing them after
// this returns without another delivery.
void S_SyncInside() {
    S_Sync(true);
    g_drawnAfter = ~0ul;
}

// The window a person's key typed into a window goes to: that window, unless the program has
// since made another of its real windows active that is still coming up (the server has not yet
// given it the keyboard): the person typed ahead into the window that opened, as on a desktop,
// where a key goes to the window that has the keyboard when the program reads it.
KitObject* S_KeyWindow(KitObject* typedInto) {
    KitObject* active = kitcore::ActiveWindow();
    if (!active || active == typedInto || !S_Present(active)) return typedInto;
    for (const Shown& s : g_shown)
        if (s.k == active && s.comingUp && S_ShownTakesInput(s)) return active;
    return typedInto;
}

// The command of a pending action, once its window is active; "" when it can no longer be named.
std::string S_PendingCommand(const Pending& p) {
    if (!S_Present(p.window) || !S_Present(p.target)) return "";
    if (kitcore::ActiveWindow() != p.window && !p.window->modalRunning)
        kitcore::Guarded("display", [&] { WIN_Show(p.window->self); });
    if (!S_Present(p.window) || !S_Present(p.target)) return "";
    std::string path = S_Path(p.window, p.bare ? p.window : p.target);
    if (path.empty()) return "";
    std::string line = p.verb + " " + path;
    if (!p.args.empty()) line += " " + p.args;
    return line;
}

// Sends the drop-down event (158) to a menu and then to its cascades, as each would get it when
// it opens: the owner fills and enables them before a person sees them.
void S_PrepareMenu(void* menu, int depth) {
    if (!kitcore::IsLive(menu) || depth > 8) return;
    RES_Notify(menu, KEV_MENU_DROP);
    for (int i = 0; kitcore::IsLive(menu) && i < MENU_GetCount(menu); ++i)
        if (void* sub = MENU_GetSubMenuAt(menu, i)) S_PrepareMenu(sub, depth + 1);
}

// A menu bar title a person clicked: the window is made active, the bar and the title's menu are
// prepared (158) as the script's "choose" prepares them, then the menu drops down as it now
// stands; the person's choice is the command "choose W id" ("" for none).
std::string S_DropMenu(const Pending& p) {
    if (!S_Present(p.window)) return "";
    if (kitcore::ActiveWindow() != p.window && !p.window->modalRunning)
        kitcore::Guarded("display", [&] { WIN_Show(p.window->self); });
    void* sub = nullptr;
    kitcore::Guarded("display", [&] {
        void* bar = S_Present(p.window) ? p.window->menuBar : nullptr;
        if (!bar) return;
        RES_Notify(bar, KEV_MENU_DROP);
        bar = S_Present(p.window) ? p.window->menuBar : nullptr;
        if (!bar || p.menuTitle >= MENU_GetCount(bar)) return;
        sub = MENU_GetSubMenuAt(bar, p.menuTitle);
        if (sub) S_PrepareMenu(sub, 0);
    });
    if (!S_Present(p.window) || !p.window->menuBar || p.menuTitle >= MENU_GetCount(p.window->menuBar)) return "";
    sub = MENU_GetSubMenuAt(p.window->menuBar, p.menuTitle);
    int id = 0, nth = 1;
    if (sub) {
        auto at = std::find_if(g_shown.begin(), g_shown.end(), [&](const Shown& s) { return s.k == p.window; });
        if (at == g_shown.end()) return "";
        MenuChoice choice;
        id = S_RunMenu(sub, &*at, p.box, &choice);
        int seen = 0;
        if (id && S_Present(p.window) && p.window->menuBar) nth = std::max(1, S_Ordinal(p.window->menuBar, id, choice, &seen));
    } else {
        id = MENU_GetItemId(p.window->menuBar, p.menuTitle);
    }
    if (!id || !S_Present(p.window)) return "";
    std::string path = S_Path(p.window, p.window);
    if (path.empty()) return "";
    // Items that share an id (a window list) are told apart by their count.
    return "choose " + path + " " + std::to_string(id) + (nth > 1 ? " " + std::to_string(nth) : "");
}

}  // namespace

namespace kitdraw {

Box ScreenArea() {
    Box smallest{0, 0, 1024, 768};
    if (!kitcore::DisplayPresent()) return smallest;
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return smallest;
    GdkRectangle area{0, 0, 0, 0};
    gdk_monitor_get_workarea(monitor, &area);
    return area.width > 0 && area.height > 0 ? Box{area.x, area.y, area.width, area.height} : smallest;
}

}  // namespace kitdraw

namespace kitcore {

std::string ScriptPath(KitObject* window, KitObject* target) { return S_Path(window, target); }

int DisplayNextCommand(std::string* line, int64_t waitMs) {
    if (g_state < 0 || !S_Asked()) return -1;
    S_Sync();
    if (g_state <= 0 || g_shown.empty()) return -1;
    if (g_pending.empty()) S_Wait(waitMs);
    while (!g_pending.empty()) {
        Pending p = g_pending.front();
        g_pending.pop_front();
        if (p.key) p.window = S_KeyWindow(p.window);
        if (p.event || p.key) {
            // A person's event runs here, in its window made active, as a command would.
            if (!S_Present(p.window)) continue;
            if (kitcore::ActiveWindow() != p.window && !p.window->modalRunning)
                kitcore::Guarded("display", [&] { WIN_Show(p.window->self); });
            if (S_Present(p.window) && p.key) {
                KitObject* window = p.window;
                kitcore::Guarded("display", [&] { kitcore::PersonKey(window, p.code, p.character, p.mods); });
            } else if (S_Present(p.window)) {
                kitcore::Guarded("display", p.event);
            }
            return 0;
        }
        *line = !p.ready.empty() ? p.ready : S_PendingCommand(p);
        if (!line->empty()) return 1;
    }
    return 0;
}

int DisplayAlert(const AlertShown& alert) {
    if (g_state <= 0) return 0;
    S_SyncInside();   // the screen as the program left it: panels it closed are gone, its windows shown
    kitdraw::AlertView view{alert.kind, alert.text, alert.labels, alert.answers, alert.defaultAnswer, alert.focused,
                            alert.title};
    struct Answer {
        kitdraw::AlertView* view;
        AlertShown keys;   // where the keyboard focus is
        GtkWidget* area = nullptr;
        int value = 0;
    } answer{&view, alert};
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, kitdraw::AlertWidth(view), kitdraw::AlertHeight(view));
    gtk_widget_set_can_focus(area, TRUE);
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK);
    gtk_container_add(GTK_CONTAINER(window), area);
    gtk_window_set_title(GTK_WINDOW(window), kitdraw::AlertTitle(view).c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    // Centred on the window that asks, whatever window came on the screen last.
    if (const Shown* owner = S_AlertOwner()) {
        gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(owner->window));
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER_ON_PARENT);
    }
    g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer data) -> gboolean {
                         kitdraw::PaintAlert(cr, *static_cast<Answer*>(data)->view);
                         return TRUE;
                     }),
                     &answer);
    g_signal_connect(area, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer data) -> gboolean {
                         auto* a = static_cast<Answer*>(data);
                         std::vector<kitdraw::Box> buttons = kitdraw::AlertButtons(*a->view);
                         for (size_t i = 0; i < buttons.size(); ++i)
                             if (buttons[i].Contains(static_cast<int>(e->x), static_cast<int>(e->y)))
                                 a->value = a->view->answers[i];
                         return TRUE;
                     }),
                     &answer);
    answer.area = area;
    g_signal_connect(window, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer data) -> gboolean {
                         auto* a = static_cast<Answer*>(data);
                         struct KeyStroke k;
                         if (!S_GdkStroke(e, &k)) return TRUE;
                         kit::JournalLine("> keys alert " + kitcore::AlertKeyWord(k.code, k.character, k.mods));
                         a->value = kitcore::AlertKey(a->keys, k.code, k.character, k.mods);
                         if (a->view->focused != a->keys.focused) {
                             a->view->focused = a->keys.focused;
                             gtk_widget_queue_draw(a->area);
                         }
                         return TRUE;
                     }),
                     &answer);
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         auto* a = static_cast<Answer*>(data);
                         a->value = a->view->defaultAnswer;
                         for (int offered : a->view->answers)
                             if (offered == ALRTW_CANCEL) a->value = offered;
                         return TRUE;
                     }),
                     &answer);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(area);
    gtk_window_present(GTK_WINDOW(window));
    ++g_alertsUp;   // the program's other windows take no input while it waits for the answer
    GtkWidget* outer = g_alertWindow;
    g_alertWindow = window;
    while (!answer.value) g_main_context_iteration(nullptr, TRUE);
    g_alertWindow = outer;
    --g_alertsUp;
    if (outer) kitcore::GiveKeyboard(outer);
    else S_PresentActive();
    gtk_widget_destroy(window);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return answer.value;
}

bool DisplayPresent() { return g_state > 0 && S_Asked(); }

void DisplayNotePopupSpot(KitObject* window, int x, int y) {
    if (g_state <= 0) return;
    g_lastWindow = window;
    g_lastX = x;
    g_lastY = y;
}

bool DisplayClipboardPut(const std::string& text) {
    if (!DisplayPresent()) return false;
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.data(), static_cast<gint>(text.size()));
    return true;
}

bool DisplayClipboardGet(std::string* text) {
    if (!DisplayPresent()) return false;
    gchar* held = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    *text = held ? held : "";
    g_free(held);
    return true;
}

bool DisplayPopup(void* menu, int* id) {
    if (g_state <= 0 || g_shown.empty()) return false;
    Shown* at = &g_shown.back();
    for (Shown& s : g_shown)
        if (s.k == g_lastWindow) at = &s;
    kitdraw::Box box = at->k == g_lastWindow ? kitdraw::Box{g_lastX, g_lastY, 1, 1} : kitdraw::Box{20, 20, 1, 1};
    // The menu starts from the person's press that opened it, so the release of that press (a
    // quick click) does not close it: it runs until a choice or a click elsewhere.
    *id = S_RunMenu(menu, at, box, nullptr, g_trigger);
    return true;
}

bool DisplayTrackMouse(KitObject* window, int* x, int* y, bool* held) {
    if (g_state <= 0) return false;
    for (;;) {
        for (auto it = g_pending.begin(); it != g_pending.end(); ++it) {
            // What is not the mouse (a key, a window's new size) waits for its turn after the press.
            bool mouse = it->event && (it->verb == "press" || it->verb == "release" || it->verb == "motion" || it->verb == "scroll");
            if (!mouse) continue;
            if (it->window != window || (it->verb != "motion" && it->verb != "release")) return false;
            *x = it->box.x;
            *y = it->box.y;
            *held = it->verb == "motion";
            // The release stays queued: it is delivered as the release once the press is done.
            if (*held) g_pending.erase(it);
            return true;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
}

bool DisplayChoice(KitObject* window, void* cbox, int x, int y, int w, int h, int* index) {
    *index = -1;
    if (g_state <= 0) return false;
    auto at = std::find_if(g_shown.begin(), g_shown.end(), [&](const Shown& s) { return s.k == window; });
    if (at == g_shown.end()) return false;
    std::vector<std::string> texts;
    int saved = CBOX_GetCurIndex(cbox);
    for (int i = 0; i < CBOX_GetCount(cbox); ++i) {
        CBOX_GoToIndex(cbox, i);
        texts.push_back(CBOX_GetCurText(cbox));
    }
    CBOX_GoToIndex(cbox, saved);
    void* menu = MENU_Create();
    for (size_t i = 0; i < texts.size(); ++i) MENU_AppendItem(menu, static_cast<int>(i) + 1, texts[i].c_str(), 0);
    int picked = S_RunMenu(menu, &*at, kitdraw::Box{x, y, w, h}, nullptr, g_trigger);
    MENU_Dispose(menu);
    *index = picked - 1;
    return true;
}

}  // namespace kitcore

// A program busy inside one event (a progress window) shows its windows as they stand now: the
// display follows the kit's windows and draws them once (waiting at most 100 ms for the toolkit).
int WIN_DrawNow() {
    if (g_state < 0 || !S_Asked()) return 0;
    const unsigned drawn = g_draws;
    S_SyncInside();
    if (g_state <= 0 || g_shown.empty()) return 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    for (auto now = std::chrono::steady_clock::now(); g_draws == drawn && now < until; now = std::chrono::steady_clock::now())
        S_Wait(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count());
    return 1;
}

unsigned long kit::DisplayWakeups() { return g_wakeups; }

unsigned long kit::DisplayPaints() { return g_draws; }

namespace kitcore {

bool KeyboardMakes(int code) {
    if (code == KEY_CODE_CHAR || code == KEY_CODE_CTRL_CHAR) return true;
    if (code >= KEY_CODE_F1 && code <= KEY_CODE_F1 + 11) return true;   // F1 to F12
    for (const auto& entry : kCodes)
        if (entry.second == code) return true;
    return false;
}

}  // namespace kitcore
