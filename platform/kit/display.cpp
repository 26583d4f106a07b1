// The display: with HL_KIT_DISPLAY=1 and a display present, each shown top-level window of the
// kit is a real toolkit window drawn by the renderer, modal windows and alerts are modal, and a
// person's clicks, keys, menu choices and closes become the script's own commands (click,
// dclick, rclick, type, tab, enter, select, choose, pick, page, toolbar, close), run by the
// kit's loops as if the script held them. The display opens with the first shown window, so a
// program that never shows one (a service, a scheduled run) never opens it.
#include "platform/kit/display.h"
#include "platform/kit/kittest.h"
#include "platform/kit/render.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

using kitcore::IsA;
using kitcore::K;

namespace {

struct Shown {
    KitObject* k = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
};

// A person's action, made into a command once its window is active (names resolve there).
struct Pending {
    KitObject* window = nullptr;
    KitObject* target = nullptr;
    std::string verb;
    std::string args;    // after the object's path
    bool bare = false;   // the command names only the window ("close W", "choose W id")
};

// A grid cell a person is typing into: the text is kept here and typed into the cell at Enter,
// Tab or a click elsewhere.
struct CellEdit {
    KitObject* window = nullptr;
    KitObject* lbox = nullptr;
    std::string text;
};

int g_state = 0;   // 0 not tried, 1 open, -1 not available
std::vector<Shown> g_shown;
std::deque<Pending> g_pending;
CellEdit g_edit;
guint g_tick = 0;
KitObject* g_lastWindow = nullptr;   // where the person clicked last (popups open there)
int g_lastX = 0, g_lastY = 0;

bool S_Asked() {
    const char* on = std::getenv("HL_KIT_DISPLAY");
    return on && *on && std::string(on) != "0";
}

bool S_Live(KitObject* k) {
    if (!k) return false;
    for (KitObject* live : kitcore::LiveObjects())
        if (live == k) return !k->destroyed;
    return false;
}

bool S_IsShown(const KitObject* k) {
    return !k->destroyed && !k->hidden && (k->showState == WIN_SHOW_NORMAL || k->showState == WIN_SHOW_MAXIMIZED);
}

Shown* S_ByWidget(GtkWidget* widget) {
    for (Shown& s : g_shown)
        if (s.window == widget || s.area == widget) return &s;
    return nullptr;
}

void S_Push(KitObject* window, KitObject* target, const std::string& verb, const std::string& args, bool bare = false) {
    g_pending.push_back({window, target, verb, args, bare});
}

std::string S_Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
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
        if (k->name.empty()) return "";
        path = k->name + (path.empty() ? "" : "." + path);
    }
    path = window->name + "." + path;
    return kit::Find(path) == target->self ? path : "";
}

// ---- Menus as toolkit menus ---------------------------------------------------------------------

struct MenuChoice {
    int id = 0;
    bool done = false;
};

void S_OnItem(GtkMenuItem* item, gpointer data) {
    auto* choice = static_cast<MenuChoice*>(data);
    choice->id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "kit-id"));
}

void S_OnMenuDone(GtkMenuShell*, gpointer data) { static_cast<MenuChoice*>(data)->done = true; }

std::string S_Mnemonic(const std::string& text) {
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
        GtkWidget* item = MENU_IsItemCheckedAt(menu, i) ? gtk_check_menu_item_new_with_mnemonic(S_Mnemonic(text).c_str())
                                                         : gtk_menu_item_new_with_mnemonic(S_Mnemonic(text).c_str());
        if (GTK_IS_CHECK_MENU_ITEM(item)) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
        if (void* sub = MENU_GetSubMenuAt(menu, i)) {
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), S_Menu(sub, choice));
        } else {
            g_object_set_data(G_OBJECT(item), "kit-id", GINT_TO_POINTER(id));
            g_signal_connect(item, "activate", G_CALLBACK(S_OnItem), choice);
            gtk_widget_set_sensitive(item, MENU_IsItemEnabled(menu, id) != 0);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
    }
    gtk_widget_show_all(shell);
    return shell;
}

// Shows a menu under a box of a window and waits for the person's choice (0 for none).
int S_RunMenu(void* menu, Shown* at, const kitdraw::Box& box) {
    MenuChoice choice;
    GtkWidget* shell = S_Menu(menu, &choice);
    g_signal_connect(shell, "deactivate", G_CALLBACK(S_OnMenuDone), &choice);
    GdkRectangle rect{box.x, box.y, std::max(1, box.w), std::max(1, box.h)};
    gtk_menu_popup_at_rect(GTK_MENU(shell), gtk_widget_get_window(at->area), &rect, GDK_GRAVITY_SOUTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
    // A menu that could not be shown (no pointer grab) is over at once.
    if (!gtk_widget_get_visible(shell)) choice.done = true;
    while (!choice.done) g_main_context_iteration(nullptr, TRUE);
    // The item's "activate" comes after the menu is gone.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    gtk_widget_destroy(shell);
    return choice.id;
}

// ---- A person's input -------------------------------------------------------------------------

void S_CommitCell() {
    if (!g_edit.lbox) return;
    CellEdit edit = g_edit;
    g_edit = CellEdit{};
    S_Push(edit.window, edit.lbox, "type", S_Quote(edit.text));
}

void S_Redraw() {
    for (Shown& s : g_shown) gtk_widget_queue_draw(s.area);
}

void S_ClickObject(Shown& s, const kitdraw::WindowLayout& layout, const kitdraw::Placed& hit, GdkEventButton* e) {
    KitObject* k = hit.object;
    void* o = k->self;
    int x = static_cast<int>(e->x), y = static_cast<int>(e->y);
    bool twice = e->type == GDK_2BUTTON_PRESS;
    const char* verb = e->button == 3 ? "rclick" : twice ? "dclick" : "click";
    if (!k->enabled) return;
    if (IsA(o, LBOX_Class())) {
        if (x >= hit.box.x + hit.box.w - 17 && LBOX_GetNRows(o) * kitdraw::kRowHeight > hit.box.h) {
            int& first = kitdraw::FirstRow(k);
            first = y < hit.box.y + hit.box.h / 2 ? std::max(1, first - 10) : std::min(LBOX_GetNRows(o), first + 10);
            S_Redraw();
            return;
        }
        int row = 0, col = 0;
        if (!kitdraw::CellAt(k, hit.box, x, y, &row, &col) || row == 0) {
            S_Push(s.k, k, "focus", "");
            return;
        }
        S_Push(s.k, k, verb, std::to_string(row) + " " + std::to_string(col));
        return;
    }
    if (IsA(o, TVIEW_Class())) {
        TVIEW_Node* node = kitdraw::NodeAt(k, hit.box, x, y);
        if (!node) {
            S_Push(s.k, k, "focus", "");
            return;
        }
        S_Push(s.k, k, verb, S_Quote(TVIEW_GetNodeText(node)));
        return;
    }
    if (IsA(o, CBOX_Class())) {
        std::vector<std::string> texts;
        int saved = CBOX_GetCurIndex(o);
        for (int i = 0; i < CBOX_GetCount(o); ++i) {
            CBOX_GoToIndex(o, i);
            texts.push_back(CBOX_GetCurText(o));
        }
        CBOX_GoToIndex(o, saved);
        void* menu = MENU_Create();
        for (size_t i = 0; i < texts.size(); ++i) MENU_AppendItem(menu, static_cast<int>(i) + 1, texts[i].c_str(), 0);
        int picked = S_RunMenu(menu, &s, hit.box);
        MENU_Dispose(menu);
        if (picked > 0) S_Push(s.k, k, "pick", std::to_string(picked - 1));
        return;
    }
    if (IsA(o, NBOOK_Class())) {
        int tab = kitdraw::TabAt(k, hit.box, x, y);
        if (tab >= 0 && tab != NBOOK_GetCurPage(o)) S_Push(s.k, k, "page", std::to_string(tab));
        return;
    }
    if (IsA(o, TED_Class()) || IsA(o, BUT_ClassB())) {
        if (e->button == 3) S_Push(s.k, k, "rclick", "");
        else if (!twice || !IsA(o, BUT_ClassB())) S_Push(s.k, k, twice ? "dclick" : "click", "");
        return;
    }
    (void)layout;
}

gboolean S_OnPress(GtkWidget* widget, GdkEventButton* e, gpointer) {
    Shown* s = S_ByWidget(widget);
    if (!s || !S_Live(s->k) || e->type == GDK_3BUTTON_PRESS) return TRUE;
    gtk_widget_grab_focus(s->area);
    kitdraw::WindowLayout layout = kitdraw::Layout(s->k);
    int x = static_cast<int>(e->x), y = static_cast<int>(e->y);
    g_lastWindow = s->k;
    g_lastX = x;
    g_lastY = y;
    for (const kitdraw::MenuTitle& title : layout.menuTitles)
        if (title.box.Contains(x, y)) {
            S_CommitCell();
            void* sub = MENU_GetSubMenuAt(s->k->menuBar, title.position);
            int id = 0;
            if (sub) {
                id = S_RunMenu(sub, s, title.box);
            }
            else id = MENU_GetItemId(s->k->menuBar, title.position);
            if (id) S_Push(s->k, s->k, "choose", std::to_string(id), true);
            return TRUE;
        }
    for (size_t i = 0; i < layout.toolButtons.size(); ++i)
        if (layout.toolButtons[i].w > 0 && layout.toolButtons[i].Contains(x, y)) {
            S_CommitCell();
            S_Push(s->k, K(s->k->toolBar), "toolbar", std::to_string(i));
            return TRUE;
        }
    const kitdraw::Placed* hit = kitdraw::HitObject(layout, x, y);
    if (!hit) return TRUE;
    S_CommitCell();
    S_ClickObject(*s, layout, *hit, e);
    return TRUE;
}

gboolean S_OnScroll(GtkWidget* widget, GdkEventScroll* e, gpointer) {
    Shown* s = S_ByWidget(widget);
    if (!s || !S_Live(s->k)) return TRUE;
    kitdraw::WindowLayout layout = kitdraw::Layout(s->k);
    const kitdraw::Placed* hit = kitdraw::HitObject(layout, static_cast<int>(e->x), static_cast<int>(e->y));
    if (!hit || !(IsA(hit->object->self, LBOX_Class()) || IsA(hit->object->self, TVIEW_Class()))) return TRUE;
    int& first = kitdraw::FirstRow(hit->object);
    if (e->direction == GDK_SCROLL_UP) first = std::max(1, first - 3);
    else if (e->direction == GDK_SCROLL_DOWN) first += 3;
    S_Redraw();
    return TRUE;
}

KitObject* S_FocusIn(KitObject* window) {
    KitObject* focus = K(kitcore::FocusObject());
    for (KitObject* k = focus; k; k = k->parent)
        if (k == window) return focus;
    return nullptr;
}

std::string S_Utf8(guint32 c) {
    char buffer[8] = {};
    int n = g_unichar_to_utf8(c, buffer);
    return std::string(buffer, static_cast<size_t>(n));
}

std::string S_DropLast(const std::string& text) {
    if (text.empty()) return text;
    size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

gboolean S_OnKey(GtkWidget* widget, GdkEventKey* e, gpointer) {
    Shown* s = S_ByWidget(widget);
    if (!s || !S_Live(s->k)) return TRUE;
    KitObject* focus = S_FocusIn(s->k);
    guint key = e->keyval;
    bool shift = (e->state & GDK_SHIFT_MASK) != 0;
    if (key == GDK_KEY_Escape) {
        if (g_edit.lbox) {
            g_edit = CellEdit{};
            S_Redraw();
        } else if (s->k->modalRunning) {
            S_Push(s->k, s->k, "close", "", true);
        }
        return TRUE;
    }
    if (!focus) return TRUE;
    void* o = focus->self;
    bool list = IsA(o, LBOX_Class());
    if (key == GDK_KEY_Tab || key == GDK_KEY_ISO_Left_Tab) {
        S_CommitCell();
        S_Push(s->k, focus, "tab", shift || key == GDK_KEY_ISO_Left_Tab ? "back" : "");
        return TRUE;
    }
    if (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter) {
        if (list && g_edit.lbox == focus) S_CommitCell();
        else S_Push(s->k, focus, "enter", "");
        return TRUE;
    }
    if (list && (key == GDK_KEY_Up || key == GDK_KEY_Down) && !g_edit.lbox) {
        LBOX_Cell cur = LBOX_GetCur(o);
        int row = std::clamp(cur.row + (key == GDK_KEY_Up ? -1 : 1), 1, std::max(1, LBOX_GetNRows(o)));
        int& first = kitdraw::FirstRow(focus);
        if (row < first) first = row;
        S_Push(s->k, focus, "select", std::to_string(row) + " " + std::to_string(std::max<int>(1, cur.col)));
        return TRUE;
    }
    guint32 c = gdk_keyval_to_unicode(key);
    if ((e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) return TRUE;
    if (list) {
        if (LBOX_GetCurRow(o) < 1 || !focus->editable) return TRUE;
        if (g_edit.lbox != focus) g_edit = CellEdit{s->k, focus, ""};
        if (key == GDK_KEY_BackSpace) g_edit.text = S_DropLast(g_edit.text);
        else if (c >= 32 && c != 127) g_edit.text += S_Utf8(c);
        S_Redraw();
        return TRUE;
    }
    if (!IsA(o, TED_Class()) && !IsA(o, CBOX_Class())) {
        if (c == ' ' && IsA(o, BUT_ClassB())) S_Push(s->k, focus, "press", "");
        return TRUE;
    }
    std::string text = IsA(o, CBOX_Class()) ? CBOX_GetText(o) : TED_GetText(o);
    if (key == GDK_KEY_BackSpace) text = S_DropLast(text);
    else if (c >= 32 && c != 127) text += S_Utf8(c);
    else return TRUE;
    S_Push(s->k, focus, "type", S_Quote(text));
    return TRUE;
}

gboolean S_OnDelete(GtkWidget* widget, GdkEvent*, gpointer) {
    if (Shown* s = S_ByWidget(widget); s && S_Live(s->k)) S_Push(s->k, s->k, "close", "", true);
    return TRUE;   // the program decides; the window goes when the kit closes it
}

gboolean S_OnDraw(GtkWidget* widget, cairo_t* cr, gpointer) {
    Shown* s = S_ByWidget(widget);
    if (!s || !S_Live(s->k)) return TRUE;
    kitdraw::WindowLayout layout = kitdraw::Layout(s->k);
    kitdraw::PaintWindow(cr, s->k, layout);
    if (g_edit.lbox && g_edit.window == s->k && S_Live(g_edit.lbox)) {
        for (const kitdraw::Placed& p : layout.objects) {
            if (p.object != g_edit.lbox) continue;
            LBOX_Cell cur = LBOX_GetCur(p.object->self);
            kitdraw::Box cell;
            if (!kitdraw::CellBox(p.object, p.box, cur.row, cur.col, &cell)) break;
            cairo_set_source_rgb(cr, 1, 1, 0.85);
            cairo_rectangle(cr, cell.x, cell.y, cell.w, cell.h);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.21, 0.46, 0.84);
            cairo_rectangle(cr, cell.x + 0.5, cell.y + 0.5, cell.w - 1, cell.h - 1);
            cairo_stroke(cr);
            PangoLayout* text = pango_cairo_create_layout(cr);
            PangoFontDescription* font = pango_font_description_from_string("Sans 9");
            pango_layout_set_font_description(text, font);
            pango_layout_set_text(text, (g_edit.text + "|").c_str(), -1);
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            cairo_move_to(cr, cell.x + 4, cell.y + 3);
            pango_cairo_show_layout(cr, text);
            pango_font_description_free(font);
            g_object_unref(text);
            break;
        }
    }
    return TRUE;
}

// ---- Windows ------------------------------------------------------------------------------------

gboolean S_Wake(gpointer) { return G_SOURCE_CONTINUE; }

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
    if (!gtk_init_check(nullptr, nullptr)) {
        STR_Printf("HL_KIT_DISPLAY: the display %s cannot be opened; running without windows\n", x11 ? x11 : wayland);
        return false;
    }
    kitdraw::SharedWithToolkit();
    g_tick = g_timeout_add(50, S_Wake, nullptr);
    g_state = 1;
    kit::JournalLine("display open");
    return true;
}

GtkWindow* S_Parent(KitObject* k) {
    for (auto it = g_shown.rbegin(); it != g_shown.rend(); ++it)
        if (it->k != k) return GTK_WINDOW(it->window);
    return nullptr;
}

void S_Create(KitObject* k) {
    Shown s;
    s.k = k;
    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    s.area = gtk_drawing_area_new();
    kitdraw::WindowLayout layout = kitdraw::Layout(k);
    gtk_widget_set_size_request(s.area, layout.width, layout.height);
    gtk_widget_set_can_focus(s.area, TRUE);
    gtk_widget_add_events(s.area, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK | GDK_SCROLL_MASK);
    gtk_container_add(GTK_CONTAINER(s.window), s.area);
    gtk_window_set_title(GTK_WINDOW(s.window), k->text.c_str());
    gtk_window_set_resizable(GTK_WINDOW(s.window), FALSE);
    if (k->modalRunning || k->modalStyle) {
        if (GtkWindow* parent = S_Parent(k)) gtk_window_set_transient_for(GTK_WINDOW(s.window), parent);
        gtk_window_set_modal(GTK_WINDOW(s.window), TRUE);
    }
    g_signal_connect(s.area, "draw", G_CALLBACK(S_OnDraw), nullptr);
    g_signal_connect(s.area, "button-press-event", G_CALLBACK(S_OnPress), nullptr);
    g_signal_connect(s.area, "scroll-event", G_CALLBACK(S_OnScroll), nullptr);
    g_signal_connect(s.window, "key-press-event", G_CALLBACK(S_OnKey), nullptr);
    g_signal_connect(s.window, "delete-event", G_CALLBACK(S_OnDelete), nullptr);
    gtk_widget_show_all(s.window);
    gtk_widget_grab_focus(s.area);
    g_shown.push_back(s);
}

// Makes the toolkit's windows follow the kit's: one per shown top-level window, with its title
// and size; gone with it.
void S_Sync() {
    std::vector<KitObject*> wanted;
    for (KitObject* k : kitcore::TopWindows())
        if (S_IsShown(k)) wanted.push_back(k);
    for (auto it = g_shown.begin(); it != g_shown.end();) {
        if (std::find(wanted.begin(), wanted.end(), it->k) == wanted.end()) {
            gtk_widget_destroy(it->window);
            it = g_shown.erase(it);
        } else {
            ++it;
        }
    }
    if (wanted.empty() || !S_Open()) return;
    for (KitObject* k : wanted) {
        auto found = std::find_if(g_shown.begin(), g_shown.end(), [&](const Shown& s) { return s.k == k; });
        if (found == g_shown.end()) {
            S_Create(k);
            continue;
        }
        const char* title = gtk_window_get_title(GTK_WINDOW(found->window));
        if (k->text != (title ? title : "")) gtk_window_set_title(GTK_WINDOW(found->window), k->text.c_str());
        kitdraw::WindowLayout layout = kitdraw::Layout(k);
        gtk_widget_set_size_request(found->area, layout.width, layout.height);
    }
    if (g_edit.lbox && !S_Live(g_edit.lbox)) g_edit = CellEdit{};
    S_Redraw();
}

// The command of a pending action, once its window is active; "" when it can no longer be named.
std::string S_Command(const Pending& p) {
    if (!S_Live(p.window) || !S_Live(p.target)) return "";
    if (kitcore::ActiveWindow() != p.window && !p.window->modalRunning)
        kitcore::Guarded("display", [&] { WIN_Show(p.window->self); });
    if (!S_Live(p.window) || !S_Live(p.target)) return "";
    std::string path = S_Path(p.window, p.bare ? p.window : p.target);
    if (path.empty()) return "";
    std::string line = p.verb + " " + path;
    if (!p.args.empty()) line += " " + p.args;
    return line;
}

}  // namespace

namespace kitcore {

int DisplayNextCommand(std::string* line) {
    if (g_state < 0 || !S_Asked()) return -1;
    S_Sync();
    if (g_state <= 0 || g_shown.empty()) return -1;
    if (g_pending.empty()) g_main_context_iteration(nullptr, TRUE);
    while (!g_pending.empty()) {
        Pending p = g_pending.front();
        g_pending.pop_front();
        *line = S_Command(p);
        if (!line->empty()) return 1;
    }
    return 0;
}

int DisplayAlert(const AlertShown& alert) {
    if (g_state <= 0) return 0;
    kitdraw::AlertView view{alert.kind, alert.text, alert.labels, alert.answers, alert.defaultAnswer};
    struct Answer {
        kitdraw::AlertView* view;
        int value = 0;
    } answer{&view};
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, kitdraw::AlertWidth(view), kitdraw::AlertHeight(view));
    gtk_widget_set_can_focus(area, TRUE);
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK);
    gtk_container_add(GTK_CONTAINER(window), area);
    std::string title = alert.kind;
    if (!title.empty()) title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    if (!g_shown.empty()) gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(g_shown.back().window));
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
    g_signal_connect(window, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer data) -> gboolean {
                         auto* a = static_cast<Answer*>(data);
                         if (e->keyval == GDK_KEY_Return || e->keyval == GDK_KEY_KP_Enter) a->value = a->view->defaultAnswer;
                         if (e->keyval == GDK_KEY_Escape)
                             for (int offered : a->view->answers)
                                 if (offered == ALRTW_CANCEL || (offered == ALRTW_NO && !a->value)) a->value = offered;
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
    while (!answer.value) g_main_context_iteration(nullptr, TRUE);
    gtk_widget_destroy(window);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return answer.value;
}

bool DisplayPopup(void* menu, int* id) {
    if (g_state <= 0 || g_shown.empty()) return false;
    Shown* at = &g_shown.back();
    for (Shown& s : g_shown)
        if (s.k == g_lastWindow) at = &s;
    kitdraw::Box box = at->k == g_lastWindow ? kitdraw::Box{g_lastX, g_lastY, 1, 1} : kitdraw::Box{20, 20, 1, 1};
    *id = S_RunMenu(menu, at, box);
    return true;
}

}  // namespace kitcore
