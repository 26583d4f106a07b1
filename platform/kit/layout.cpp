// Where the objects of a window lie. An object with a size from its resource (or from the
// program) keeps it, relative to its parent; the others are placed by a flow: small widgets
// (labels, fields, buttons) side by side in rows, panels of small widgets on rows of their own,
// and lists, trees, notebooks and panels holding them share the height that is left (a tree
// first among several takes a column on the left, as a navigator's does).
#include "platform/kit/follow_size.h"
#include "platform/kit/later.h"
#include "platform/kit/render.h"
#include "platform/kit/tview_input.h"

#include <algorithm>
#include <cstdlib>
#include <map>

using kitcore::IsA;

namespace kitdraw {

KitObject* K_Page(KitObject* notebook, int page);

namespace {

constexpr int kMargin = 6;
constexpr int kGap = 6;
constexpr int kCharWidth = 7;

bool S_Visual(KitObject* k) {
    if (!k || k->destroyed || k->hidden) return false;
    if (!CLASS_IsSubclass(k->cls, VOBJ_Class())) return false;
    if (IsA(k->self, SBAR_Class())) return false;
    // A window's own tool bar is drawn in its frame, not among its children.
    if (IsA(k->self, TBAR_Class()) && k->parent && kitcore::ToolBarOf(k->parent) == k->self) return false;
    return true;
}

// A toolbar inside a panel or window lies where its resource or program put it when that gives a
// position; otherwise it is a strip across its parent: along the bottom when the program measured
// its place up from the parent's bottom edge (its top lies above the parent's), else along the top.
bool S_Strip(const KitObject* k) {
    if (!IsA(k->self, TBAR_Class())) return false;
    return k->rect.left <= 0 && k->rect.top <= 0 && !k->attrs.count("x") && !k->attrs.count("y");
}

// An object placed by its resource or program: a position, or a whole size.
bool S_Sized(const KitObject* k) {
    if (k->rect.right > k->rect.left && k->rect.bottom > k->rect.top) return true;
    return k->rect.left != 0 || k->rect.top != 0 || k->attrs.count("x") || k->attrs.count("y");
}
int S_RectWidth(const KitObject* k) { return k->rect.right - k->rect.left; }
int S_Height(const KitObject* k) { return k->rect.bottom - k->rect.top; }

// Containers whose children the layout places; the parts of choice boxes, lists and trees are
// their owners' business.
bool S_Container(KitObject* k) { return IsA(k->self, PANEL_Class()) || IsA(k->self, WIN_Class()); }

bool S_Stretches(KitObject* k);

bool S_HasStretchChild(KitObject* k) {
    for (KitObject* c : k->children)
        if (S_Visual(c) && !IsA(c->self, WIN_Class()) && S_Stretches(c)) return true;
    return false;
}

// Lists, trees, multi-line fields, notebooks, window panels and panels holding any of them take
// what height is left.
bool S_Stretches(KitObject* k) {
    void* o = k->self;
    if (IsA(o, LBOX_Class()) || IsA(o, TVIEW_Class()) || IsA(o, TED_MTEdClass()) || IsA(o, NBOOK_Class()) ||
        IsA(o, WPNL_Class()) || IsA(o, SPNL_Class()) || IsA(o, PLIST_Class()) || IsA(o, CHART_Class()))
        return true;
    if (IsA(o, PANEL_Class())) return S_HasStretchChild(k);
    return false;
}

int S_TextWidth(const std::string& text) { return static_cast<int>(text.size()) * kCharWidth; }

struct Item {
    KitObject* k = nullptr;
    int w = 0, h = 0;
    bool stretch = false;
    bool ownRow = false;
};

int S_FlowHeight(KitObject* parent, int width);

Item S_Natural(KitObject* k, int width) {
    Item item;
    item.k = k;
    void* o = k->self;
    std::string text = k->text;
    if (IsA(o, LABEL_Class())) {
        item.w = std::max(40, S_TextWidth(text) + 8);
        item.h = 22;
    } else if (IsA(o, TED_Class())) {
        long long chars = 0;   // a resource may ask for any number of characters
        if (auto it = k->attrs.find("maxchars"); it != k->attrs.end()) chars = std::strtoll(it->second.c_str(), nullptr, 10);
        item.w = chars > 0 ? static_cast<int>(std::clamp(std::min(chars, 1000LL) * kCharWidth + 12, 60LL, 260LL)) : 180;
        item.h = 24;
    } else if (IsA(o, RBUT_Class()) || IsA(o, CBUT_Class())) {
        item.w = S_TextWidth(text) + 30;
        item.h = 22;
    } else if (IsA(o, BUT_ClassB())) {
        item.w = std::max(80, S_TextWidth(text) + 24);
        item.h = 26;
    } else if (IsA(o, CBOX_Class())) {
        item.w = 180;
        item.h = 24;
    } else if (S_Stretches(k)) {
        item.stretch = true;
        item.ownRow = true;
        item.w = width;
        item.h = 60;
    } else if (IsA(o, PANEL_Class())) {
        item.ownRow = true;
        item.w = width;
        item.h = S_FlowHeight(k, width);
    } else {
        item.w = 100;
        item.h = 24;
    }
    if (S_RectWidth(k) > 0) item.w = S_RectWidth(k);
    if (S_Height(k) > 0) item.h = S_Height(k);
    item.w = std::min(item.w, std::max(width, 10));
    return item;
}

std::vector<KitObject*> S_Unsized(KitObject* parent) {
    std::vector<KitObject*> out;
    for (KitObject* c : parent->children)
        if (S_Visual(c) && !S_Sized(c) && !S_Strip(c) && !IsA(c->self, WIN_Class())) out.push_back(c);
    return out;
}

int S_StripHeight(KitObject* k) {
    if (S_Height(k) > 0) return S_Height(k);
    TBAR_Info info{};
    TBAR_GetInfo(k->self, &info);
    return std::max<int>(1, info.rows) * kToolBarHeight;
}

// Places the toolbar strips of a container (top ones downwards, bottom ones upwards) and answers
// the area they leave.
Box S_Strips(KitObject* k, const Box& box, WindowLayout* out) {
    Box left = box;
    for (KitObject* c : k->children) {
        if (!S_Visual(c) || !S_Strip(c)) continue;
        int h = std::min(S_StripHeight(c), left.h);
        int w = S_RectWidth(c) > 0 ? std::min(S_RectWidth(c), box.w) : box.w;
        bool bottom = c->rect.top < 0;
        if (out) out->objects.push_back({c, Box{box.x, bottom ? left.y + left.h - h : left.y, w, h}});
        if (!bottom) left.y += h;
        left.h -= h;
    }
    return left;
}

// Rows of items: each stretching or own-row item alone, small ones side by side.
std::vector<std::vector<Item>> S_Rows(const std::vector<KitObject*>& kids, int width) {
    std::vector<std::vector<Item>> rows;
    int x = 0;
    for (KitObject* c : kids) {
        Item item = S_Natural(c, width);
        if (item.ownRow) {
            rows.push_back({item});
            x = width + 1;
            continue;
        }
        if (rows.empty() || x + item.w > width || rows.back().front().ownRow) {
            rows.push_back({});
            x = 0;
        }
        rows.back().push_back(item);
        x += item.w + kGap;
    }
    return rows;
}

int S_RowHeight(const std::vector<Item>& row) {
    int h = 0;
    for (const Item& item : row) h = std::max(h, item.h);
    return h;
}

int S_FlowHeight(KitObject* parent, int width) {
    int inner = width - 2 * kMargin;
    int h = 2 * kMargin;
    for (KitObject* c : parent->children)
        if (S_Visual(c) && S_Strip(c)) h += S_StripHeight(c);
    auto rows = S_Rows(S_Unsized(parent), inner);
    for (const auto& row : rows) h += S_RowHeight(row) + kGap;
    for (KitObject* c : parent->children)
        if (S_Visual(c) && S_Sized(c)) h = std::max(h, c->rect.bottom + kMargin);
    return rows.empty() ? std::max(h, 24) : h - kGap;
}

bool S_TreeFirst(KitObject* k) {
    if (IsA(k->self, TVIEW_Class())) return true;
    if (!IsA(k->self, PANEL_Class())) return false;
    for (KitObject* c : k->children)
        if (S_Visual(c)) return IsA(c->self, TVIEW_Class());
    return false;
}

void S_Place(KitObject* k, const Box& box, WindowLayout& out);
void S_Windows(KitObject* k, const std::vector<KitObject*>& windows, const Box& box, WindowLayout& out);
void S_IconRow(KitObject* k, const Box& box, WindowLayout& out);

void S_Flow(const std::vector<KitObject*>& kids, const Box& area, WindowLayout& out) {
    if (kids.empty() || area.w <= 0 || area.h <= 0) return;
    Box inner{area.x + kMargin, area.y + kMargin, area.w - 2 * kMargin, area.h - 2 * kMargin};
    int stretching = 0;
    KitObject* first = nullptr;
    for (KitObject* c : kids)
        if (S_Stretches(c)) {
            if (!first) first = c;
            ++stretching;
        }
    // A tree leading several stretching parts is a navigation column on the left.
    if (stretching >= 2 && first == kids.front() && S_TreeFirst(first) && inner.w > 300) {
        int left = std::max(150, inner.w * 3 / 10);
        S_Place(first, Box{inner.x, inner.y, left, inner.h}, out);
        std::vector<KitObject*> rest(kids.begin() + 1, kids.end());
        S_Flow(rest, Box{inner.x + left + kGap - kMargin, area.y, inner.w - left - kGap + 2 * kMargin, area.h}, out);
        return;
    }
    auto rows = S_Rows(kids, inner.w);
    int fixed = 0;
    for (const auto& row : rows)
        if (!row.front().stretch) fixed += S_RowHeight(row);
    fixed += kGap * (static_cast<int>(rows.size()) - 1);
    int share = stretching ? std::max(40, (inner.h - fixed) / stretching) : 0;
    int y = inner.y;
    for (const auto& row : rows) {
        int h = row.front().stretch ? share : S_RowHeight(row);
        int x = inner.x;
        for (const Item& item : row) {
            int w = item.ownRow ? inner.w : item.w;
            S_Place(item.k, Box{x, y, w, row.front().stretch ? h : item.h}, out);
            x += w + kGap;
        }
        y += h + kGap;
    }
}

void S_Children(KitObject* k, const Box& box, WindowLayout& out) {
    if (IsA(k->self, NBOOK_Class())) {
        int page = NBOOK_GetCurPage(k->self);
        KitObject* shown = K_Page(k, page);
        if (shown && S_Visual(shown))
            S_Place(shown, Box{box.x, box.y + kTabHeight, box.w, std::max(0, box.h - kTabHeight)}, out);
        return;
    }
    Box flow = S_Strips(k, box, &out);
    int flowBottom = flow.y + flow.h;
    for (KitObject* c : k->children)
        if (S_Visual(c) && S_Sized(c) && !S_Strip(c) && !IsA(c->self, WIN_Class())) {
            Item natural = S_Natural(c, std::max(10, box.w - c->rect.left));
            int w = S_RectWidth(c) > 0 ? S_RectWidth(c) : natural.w;
            int y = box.y + c->rect.top;
            int h = S_Height(c) > 0 ? S_Height(c) : natural.stretch ? flowBottom - y - kMargin : natural.h;
            if (IsA(c->self, SPNL_Class())) {   // larger than what holds it: it shows what fits, and scrolls
                w = std::max(std::min(w, box.w - c->rect.left), std::min(w, 40));
                h = std::max(std::min(h, box.y + box.h - y), std::min(h, 40));
            }
            S_Place(c, Box{box.x + c->rect.left, y, w, std::max(h, 0)}, out);
        }
    S_Flow(S_Unsized(k), flow, out);
    // Child windows (a window panel's documents) cascade inside their parent at their own size,
    // the active one on top.
    std::vector<KitObject*> windows;
    for (KitObject* c : k->children)
        if (S_Visual(c) && IsA(c->self, WIN_Class()) && c->showState != WIN_SHOW_NOT_OPEN &&
            c->showState != WIN_SHOW_MINIMIZED && c->showState != WIN_SHOW_HIDDEN)
            windows.push_back(c);
    std::stable_partition(windows.begin(), windows.end(), [&](KitObject* c) { return c != k->activeChild; });
    // They share the area the toolbar strips leave. A window placed by a call (or its resource's
    // position) lies there, kept inside the area; the others cascade.
    S_Windows(k, windows, flow, out);
    S_IconRow(k, flow, out);
}

bool S_IsIcon(KitObject* c) {
    return S_Visual(c) && IsA(c->self, WIN_Class()) && c->showState == WIN_SHOW_MINIMIZED && c->iconSlot >= 0;
}

// Where a window's own minimised children lie: along the bottom of its (first) window panel when it
// has one (the area its documents share), after the panel's own icons and beneath the panel's
// windows, so that they never cover what lies below the panel (a status bar) nor a document; else
// along the bottom of the area, on top. *at is where their entries go among the objects.
Box S_IconArea(KitObject* k, const Box& area, const WindowLayout& out, int* firstSlot, size_t* at) {
    *at = out.objects.size();
    if (!IsA(k->self, WIN_Class())) return area;
    auto ownWindow = [](KitObject* o) {
        for (o = o->parent; o && !IsA(o->self, WIN_Class()); o = o->parent) {}
        return o;
    };
    for (size_t i = 0; i < out.objects.size(); ++i) {
        KitObject* panel = out.objects[i].object;
        if (!IsA(panel->self, WPNL_Class()) || ownWindow(panel) != k) continue;
        *at = i + 1;
        for (KitObject* c : panel->children)
            if (S_IsIcon(c)) *firstSlot = std::max(*firstSlot, c->iconSlot + 1);
        for (const auto& [holder, box] : out.windowAreas)   // the panel's own, inside its strips
            if (holder == panel) return box;
        return out.objects[i].box;
    }
    return area;
}

// Minimised child windows: their caption strips in rows along the bottom of the area, by slot.
void S_IconRow(KitObject* k, const Box& area, WindowLayout& out) {
    int first = 0;
    size_t at = 0;
    Box box = S_IconArea(k, area, out, &first, &at);
    int perRow = std::max(1, box.w / kIconWidth);
    std::vector<Placed> icons;
    for (KitObject* c : k->children) {
        if (!S_IsIcon(c)) continue;
        int slot = first + c->iconSlot;
        int x = box.x + (slot % perRow) * kIconWidth;
        int y = box.y + box.h - (slot / perRow + 1) * kRowHeight;
        icons.push_back({c, Box{x, std::max(box.y, y), std::min(kIconWidth, box.w), kRowHeight}});
    }
    out.objects.insert(out.objects.begin() + static_cast<std::ptrdiff_t>(at), icons.begin(), icons.end());
    if (!icons.empty() && std::none_of(out.windowAreas.begin(), out.windowAreas.end(), [&](const auto& a) { return a.first == k; }))
        out.windowAreas.push_back({k, area});
}

bool S_Cascades(KitObject* c) {
    bool fill = c->showState == WIN_SHOW_MAXIMIZED || S_RectWidth(c) <= 0 || S_Height(c) <= 0;
    return !fill && !(c->placed || c->attrs.count("x") || c->attrs.count("y"));
}

// A window that cascades keeps the step it first took (the first one free among the windows
// shown), so making another window active, or raising it, never moves it.
int S_CascadeSlot(KitObject* c, const std::vector<KitObject*>& windows) {
    if (c->cascadeSlot >= 0) return c->cascadeSlot;
    int slot = 0;
    while (std::any_of(windows.begin(), windows.end(), [&](KitObject* o) { return o != c && S_Cascades(o) && o->cascadeSlot == slot; }))
        ++slot;
    return c->cascadeSlot = slot;
}

void S_Windows(KitObject* k, const std::vector<KitObject*>& windows, const Box& box, WindowLayout& out) {
    if (!windows.empty()) out.windowAreas.push_back({k, box});
    for (KitObject* c : k->children)   // in the order they were opened
        if (S_Cascades(c) && std::find(windows.begin(), windows.end(), c) != windows.end()) S_CascadeSlot(c, windows);
    for (KitObject* c : windows) {
        bool fill = c->showState == WIN_SHOW_MAXIMIZED || S_RectWidth(c) <= 0 || S_Height(c) <= 0;
        bool placed = !fill && !S_Cascades(c);
        int step = placed || fill ? 0 : S_CascadeSlot(c, windows);
        int x = fill ? 0 : placed ? c->rect.left : step * 24;
        int y = fill ? 0 : placed ? c->rect.top : step * 24;
        x = std::clamp(x, 0, std::max(0, box.w - S_RectWidth(c)));
        y = std::clamp(y, 0, std::max(0, box.h - S_Height(c) - kRowHeight));
        int w = fill ? box.w : std::min(S_RectWidth(c), box.w - x);
        int h = fill ? box.h : std::min(S_Height(c) + kRowHeight, box.h - y);
        S_Place(c, Box{box.x + x, box.y + y, w, h}, out);
    }
}

// A tree's label editor a person types into lies over the label of the node it renames.
void S_LabelEditor(KitObject* k, const Box& box, WindowLayout& out) {
    void* editor = TVIEW_GetLabelEditor(k->self);
    TVIEW_Node* node = kitcore::TviewLabelNode(k->self);
    Box label;
    if (editor && node && S_Visual(kitcore::K(editor)) && NodeLabelBox(k, box, node, &label))
        out.objects.push_back({kitcore::K(editor), label});
}

// A scroll panel's contents: its area, and what its children's places reach.
void S_PanelContent(KitObject* k, int* w, int* h) {
    *w = k->area.right - k->area.left;
    *h = k->area.bottom - k->area.top;
    for (KitObject* c : k->children)
        if (S_Visual(c) && S_Sized(c) && !IsA(c->self, WIN_Class())) {
            *w = std::max(*w, c->rect.left + std::max(S_RectWidth(c), 0) + kMargin);
            *h = std::max(*h, c->rect.top + std::max(S_Height(c), 0) + kMargin);
        }
}

// Lays out k's children over contents of cw by ch pixels, of which the box shows what its bars
// leave, from where k is scrolled to. A new focus (Tab, a click, the program) on what lies out
// of view is scrolled into view, the least that shows it whole.
void S_Scrolled(KitObject* k, const Box& box, int cw, int ch, WindowLayout& out) {
    bool vertical = ch > box.h;
    bool horizontal = cw > box.w - (vertical ? kPanelBar : 0);
    if (horizontal && !vertical) vertical = ch > box.h - kPanelBar;
    Box view{box.x, box.y, std::max(0, box.w - (vertical ? kPanelBar : 0)), std::max(0, box.h - (horizontal ? kPanelBar : 0))};
    int sx = std::clamp(k->scrollX, 0, std::max(0, cw - view.w));
    int sy = std::clamp(k->scrollY, 0, std::max(0, ch - view.h));
    size_t objects = out.objects.size(), areas = out.windowAreas.size(), scrollers = out.scrollers.size();
    for (int pass = 0;; ++pass) {
        k->scrollX = sx;
        k->scrollY = sy;
        out.scrollers.push_back({k, box, view, cw, ch, horizontal, vertical});
        S_Children(k, Box{view.x - sx, view.y - sy, std::max(cw, view.w), std::max(ch, view.h)}, out);
        void* focus = kitcore::FocusObject();
        RES_ObjHandle seen = focus && kitcore::IsLive(focus) ? RES_GetObjHandle(focus) : 0;
        if (pass > 0 || seen == k->scrollFocus) return;
        k->scrollFocus = seen;
        auto shown = std::find_if(out.objects.begin() + static_cast<std::ptrdiff_t>(objects), out.objects.end(),
                                  [&](const Placed& p) { return p.object->self == focus; });
        if (shown == out.objects.end()) return;
        const Box& f = shown->box;
        int nx = sx, ny = sy;
        if (f.x + f.w > view.x + view.w) nx += f.x + f.w - (view.x + view.w);
        if (f.x - (nx - sx) < view.x) nx -= view.x - (f.x - (nx - sx));
        if (f.y + f.h > view.y + view.h) ny += f.y + f.h - (view.y + view.h);
        if (f.y - (ny - sy) < view.y) ny -= view.y - (f.y - (ny - sy));
        nx = std::clamp(nx, 0, std::max(0, cw - view.w));
        ny = std::clamp(ny, 0, std::max(0, ch - view.h));
        if (nx == sx && ny == sy) return;
        sx = nx;
        sy = ny;
        out.objects.resize(objects);
        out.windowAreas.resize(areas);
        out.scrollers.resize(scrollers);
    }
}

void S_Place(KitObject* k, const Box& box, WindowLayout& out) {
    out.objects.push_back({k, box});
    if (IsA(k->self, TVIEW_Class())) S_LabelEditor(k, box, out);
    if (!S_Container(k)) return;
    if (IsA(k->self, SPNL_Class())) {
        int cw = 0, ch = 0;
        S_PanelContent(k, &cw, &ch);
        S_Scrolled(k, box, cw, ch, out);
        return;
    }
    Box inner = box;
    if (IsA(k->self, WIN_Class())) {   // a child window: its caption strip
        inner.y += kRowHeight;
        inner.h = std::max(0, inner.h - kRowHeight);
    }
    S_Children(k, inner, out);
}

}  // namespace

Box WindowSize(const KitObject* window) {
    Box size{0, 0, S_RectWidth(window) > 0 ? S_RectWidth(window) : 640, S_Height(window) > 0 ? S_Height(window) : 440};
    if (window->parent) return size;
    Box screen = ScreenArea();   // never larger than the screen, with its title bar
    size.w = std::min(size.w, screen.w);
    size.h = std::min(size.h, screen.h - kTitleHeight);
    return size;
}

Thumb ThumbOf(int track, int value, int page, int max) {
    Thumb t;
    if (track <= 0 || max <= 0) return t;
    t.length = std::min(track, std::max(16, static_cast<int>(static_cast<long long>(track) * std::min(page, max) / max)));
    t.at = static_cast<int>(static_cast<long long>(track - t.length) * std::clamp(value, 0, std::max(0, max - page)) /
                            std::max(1, max - page));
    return t;
}

int ValueAtThumb(int track, int page, int max, int at) {
    Thumb t = ThumbOf(track, 0, page, max);
    if (track <= t.length) return 0;
    long long value = static_cast<long long>(std::clamp(at, 0, track - t.length)) * std::max(0, max - page) / (track - t.length);
    return static_cast<int>(value);
}

void ScrollBy(KitObject* scroller, int dx, int dy) {
    if (!scroller) return;
    scroller->scrollX = std::max(0, scroller->scrollX + dx);   // the next layout keeps it within the contents
    scroller->scrollY = std::max(0, scroller->scrollY + dy);
    KitObject* top = scroller;
    while (top->parent) top = top->parent;
    WindowLayout layout = Layout(top);
    (void)layout;
}

WindowLayout Layout(KitObject* window) {
    WindowLayout out;
    Box size = WindowSize(window);
    out.width = size.w;
    out.height = size.h;
    int top = 0;
    if (window->menuBar && MENU_GetCount(window->menuBar) > 0) {
        out.menuBar = Box{0, 0, out.width, kMenuBarHeight};
        int x = 4;
        for (int i = 0; i < MENU_GetCount(window->menuBar); ++i) {
            const char* text = MENU_GetItemTextAt(window->menuBar, i);
            std::string shown = text ? text : "";
            shown.erase(std::remove(shown.begin(), shown.end(), '&'), shown.end());
            int w = S_TextWidth(shown) + 16;
            out.menuTitles.push_back({Box{x, 0, w, kMenuBarHeight}, i});
            x += w;
        }
        top += kMenuBarHeight;
    }
    if (void* toolBar = kitcore::ToolBarOf(window); toolBar && TBAR_GetNButtons(toolBar) > 0) {
        out.toolBar = Box{0, top, out.width, kToolBarHeight};
        out.toolButtons = ToolButtons(toolBar, out.toolBar);
        top += kToolBarHeight;
    }
    int bottom = out.height;
    if (const char* help = WIN_GetHelpLine(window->self); help && *help) {
        out.statusBar = Box{0, out.height - kStatusBarHeight, out.width, kStatusBarHeight};
        bottom -= kStatusBarHeight;
    }
    out.objects.push_back({window, Box{0, 0, out.width, out.height}});
    Box client{0, top, out.width, std::max(0, bottom - top)};
    S_Children(window, client, out);
    // A window larger than the screen was made the screen's size: what lies beyond is scrolled to.
    int cw = client.w, ch = client.h;
    for (size_t i = 1; i < out.objects.size(); ++i)
        if (out.objects[i].object->parent == window) {
            const Box& b = out.objects[i].box;
            cw = std::max(cw, b.x + b.w + kMargin - client.x);
            ch = std::max(ch, b.y + b.h + kMargin - client.y);
        }
    bool cut = !window->parent && (S_RectWidth(window) > out.width || S_Height(window) > out.height);
    if (cut && (cw > client.w + kMargin || ch > client.h + kMargin)) {
        out.objects.resize(1);
        out.windowAreas.clear();
        out.scrollers.clear();
        S_Scrolled(window, client, cw, ch, out);
    }
    return out;
}

std::vector<Box> ToolButtons(void* toolbar, const Box& strip) {
    std::vector<Box> boxes;
    int x = strip.x + 4, y = strip.y + 2;
    int cursor = TBAR_GetCurIndex(toolbar);
    for (int i = 0; i < TBAR_GetNButtons(toolbar); ++i) {
        TBAR_ButInfo info{};
        std::string text;
        if (TBAR_GoTo(toolbar, i) && TBAR_GetButInfo(toolbar, &info))
            text = info.textA && *info.textA ? info.textA : (info.label ? info.label : "");
        kitcore::ToolbarRole role = kitcore::ToolButtonRole(toolbar, i);
        boxes.push_back(Box{});
        if (role == kitcore::ToolbarRole::RowBreak) {
            x = strip.x + 4;
            y += kToolBarHeight;
        } else if (role == kitcore::ToolbarRole::Separator) {
            x += 8;
        } else {
            int w = std::max(28, S_TextWidth(text) + 20);
            boxes.back() = Box{x, y, w, kToolBarHeight - 4};
            x += w + 2;
        }
    }
    TBAR_GoTo(toolbar, cursor);
    return boxes;
}

namespace {
int S_LayoutAttr(const KitObject* k, const char* name, int otherwise) {
    auto it = k->attrs.find(name);
    int value = it == k->attrs.end() ? 0 : std::atoi(it->second.c_str());
    return value > 0 ? value : otherwise;
}
}  // namespace

bool ChildWindowArea(KitObject* container, Box* area) {
    KitObject* top = container;
    while (top && top->parent) top = top->parent;
    if (!top || !CLASS_IsSubclass(top->cls, WIN_Class())) return false;
    WindowLayout layout = Layout(top);
    for (const auto& [holder, box] : layout.windowAreas)
        if (holder == container) {
            *area = box;
            return true;
        }
    for (const Placed& p : layout.objects)   // drawn, but with no child window shown yet
        if (p.object == container) {
            *area = p.box;
            return true;
        }
    return false;
}

void ArrangeChildWindows(KitObject* container, bool tile) {
    if (!container) return;
    Box area;
    if (!ChildWindowArea(container, &area)) return;
    std::vector<KitObject*> windows;
    for (KitObject* c : container->children)
        if (!c->destroyed && !c->hidden && CLASS_IsSubclass(c->cls, WIN_Class()) &&
            (c->showState == WIN_SHOW_NORMAL || c->showState == WIN_SHOW_MAXIMIZED))
            windows.push_back(c);
    std::stable_partition(windows.begin(), windows.end(), [&](KitObject* c) { return c != container->activeChild; });
    std::vector<KitObject*> sized;
    int n = static_cast<int>(windows.size());
    int cols = 1;
    while (cols * cols < n) ++cols;
    int rows = n > 0 ? (n + cols - 1) / cols : 1;
    for (int i = 0; i < n; ++i) {
        KitObject* c = windows[static_cast<size_t>(i)];
        if (c->showState == WIN_SHOW_MAXIMIZED) c->showState = WIN_SHOW_NORMAL;
        int x, y, w, h;
        if (tile) {
            w = area.w / cols;
            h = area.h / rows;
            x = (i % cols) * w;
            y = (i / cols) * h;
            h -= kRowHeight;   // the caption strip
        } else {
            // Each at the size its resource gives it (else its own), cut to fit.
            x = i * 24;
            y = i * 24;
            w = S_LayoutAttr(c, "width", S_RectWidth(c) > 0 ? S_RectWidth(c) : area.w * 2 / 3);
            h = S_LayoutAttr(c, "height", S_Height(c) > 0 ? S_Height(c) : area.h * 2 / 3);
            w = std::min(w, area.w - x);
            h = std::min(h, area.h - y - kRowHeight);
        }
        int w0 = S_RectWidth(c), h0 = S_Height(c);
        w = std::max(w, 40);
        h = std::max(h, 20);
        if (w0 > 0 && h0 > 0 && (w0 != w || h0 != h)) kitcore::NoteSizeBefore(c, w0, h0);
        VOBJ_SetBounds(c->self, x, y, w, h);
        if (w0 != w || h0 != h) sized.push_back(c);
    }
    // A window given another size hears it (111), and its content follows.
    for (KitObject* c : sized)
        if (kitcore::IsLive(c->self)) RES_Notify(c->self, KEV_RESIZE);
}

namespace {
std::vector<KitObject*> S_Icons(KitObject* container) {
    std::vector<KitObject*> icons;
    for (KitObject* c : container->children)
        if (!c->destroyed && !c->hidden && CLASS_IsSubclass(c->cls, WIN_Class()) && c->showState == WIN_SHOW_MINIMIZED &&
            c->iconSlot >= 0)
            icons.push_back(c);
    std::stable_sort(icons.begin(), icons.end(), [](KitObject* a, KitObject* b) { return a->iconSlot < b->iconSlot; });
    return icons;
}
}  // namespace

int FreeIconSlot(KitObject* container) {
    int slot = 0;
    for (KitObject* icon : S_Icons(container))   // in slot order: the first number not taken
        if (icon->iconSlot == slot) ++slot;
    return slot;
}

void ArrangeIcons(KitObject* container) {
    if (!container) return;
    int slot = 0;
    for (KitObject* icon : S_Icons(container)) icon->iconSlot = slot++;
}

KitObject* K_Page(KitObject* notebook, int page) {
    void* panel = NBOOK_GetPage(notebook->self, page);
    return panel ? kitcore::K(panel) : nullptr;
}

bool DrawnBox(KitObject* object, Box* box) {
    KitObject* top = object;
    while (top && top->parent) top = top->parent;
    if (!top || !CLASS_IsSubclass(top->cls, WIN_Class())) return false;
    WindowLayout layout = Layout(top);
    for (const Placed& p : layout.objects)
        if (p.object == object) {
            *box = p.box;
            return true;
        }
    return false;
}

const Placed* HitObject(const WindowLayout& layout, int x, int y) {
    // Later entries lie on top of earlier ones (children after parents).
    for (auto it = layout.objects.rbegin(); it != layout.objects.rend(); ++it)
        if (it->box.Contains(x, y)) return &*it;
    return nullptr;
}

namespace {
std::map<KitObject*, int> g_firstRow;
}

int& FirstRow(KitObject* object) {
    int& row = g_firstRow[object];
    if (row < 1) row = 1;
    return row;
}

void ForgetFirstRow(KitObject* object) { g_firstRow.erase(object); }

}  // namespace kitdraw
