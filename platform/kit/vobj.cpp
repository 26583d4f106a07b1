// Visual objects: flags, focus, geometry, colours and timers of every widget, the kit attributes
// that resource scripts set on them, and the plain containers (panels, scroll panels, panel
// lists, notebooks).
#include "platform/kit/internal.h"
#include "platform/kit/person.h"
#include "platform/kit/kittest.h"
#include "platform/kit/render.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_map>

using kitcore::K;

namespace {

void* g_focus = nullptr;

// The most cells a list box's rows and cols attributes may ask for.
constexpr long kMaxResourceCells = 1L << 20;

int S_Int(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 0)); }

}  // namespace

namespace kitcore {

void*& FocusObject() { return g_focus; }

bool OnHiddenPage(const KitObject* k) {
    const KitObject* notebook = k->parent;
    if (!notebook || notebook->destroyed || !CLASS_IsSubclass(notebook->cls, NBOOK_Class())) return false;
    int current = NBOOK_GetCurPage(notebook->self);
    return current < 0 || current >= static_cast<int>(notebook->children.size()) ||
           notebook->children[static_cast<size_t>(current)] != k;
}

bool ReachesInput(const KitObject* k) {
    if (!k || k->destroyed || k->hidden) return false;
    for (const KitObject* up = k; up; up = up->parent) {
        if (up->destroyed || !up->enabled) return false;
        if (CLASS_IsSubclass(up->cls, WIN_Class())) break;
    }
    return true;
}

bool EqualNoCase(const std::string& a, const std::string& b) { return STR_CompareNoCase(a.c_str(), b.c_str()) == 0; }

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

void ApplyAttr(void* object, const std::string& name, const std::string& value) {
    KitObject* k = K(object);
    if (!k) return;
    k->attrs[name] = value;
    auto is = [&](const char* word) { return EqualNoCase(name, word); };
    if (is("title") || is("text") || is("label")) {
        k->text = value;
    } else if (is("style")) {
        k->style = static_cast<unsigned>(S_Int(value));
    } else if (is("x")) {
        int w = k->rect.right - k->rect.left;
        k->rect.left = S_Int(value);
        k->rect.right = k->rect.left + w;
    } else if (is("y")) {
        int h = k->rect.bottom - k->rect.top;
        k->rect.top = S_Int(value);
        k->rect.bottom = k->rect.top + h;
    } else if (is("width")) {
        k->rect.right = k->rect.left + S_Int(value);
    } else if (is("height")) {
        k->rect.bottom = k->rect.top + S_Int(value);
    } else if (is("hidden")) {
        k->hidden = S_Int(value) != 0;
    } else if (is("disabled")) {
        k->enabled = S_Int(value) == 0;
    } else if (is("readonly")) {
        k->editable = S_Int(value) == 0;
    } else if (is("checked")) {
        if (IsA(object, BUT_ClassB())) SetButtonChecked(object, S_Int(value) != 0);
    } else if (is("default")) {
        if (IsA(object, BUT_ClassB())) SetButtonDefault(object, S_Int(value) != 0);
    } else if (is("maxchars")) {
        if (IsA(object, TED_Class())) TED_SetMaxChars(object, std::max(0, S_Int(value)));
    } else if (is("font")) {
        k->fontSize = std::max(1, S_Int(value));
    } else if (is("resize")) {
        k->resizeMode = S_Int(value);
    } else if (is("kind")) {
        k->kind = S_Int(value);
    } else if (is("mode")) {
        k->mode = S_Int(value);
    } else if ((is("rows") || is("cols")) && IsA(object, LBOX_Class())) {
        // A list box's grid is allocated whole: a size no screen could show is refused.
        long rows = is("rows") ? std::strtol(value.c_str(), nullptr, 0) : LBOX_GetNRows(object);
        long cols = is("cols") ? std::strtol(value.c_str(), nullptr, 0) : LBOX_GetNCols(object);
        if (rows >= 0 && cols >= 0 && rows <= 32767 && cols <= 32767 && rows * cols <= kMaxResourceCells)
            LBOX_SetSize(object, static_cast<int>(rows), static_cast<int>(cols));
        else
            STR_Printf("List box %s: %ld x %ld cells is too large\n", k->name.c_str(), rows, cols);
    } else if (is("options")) {
        k->options = static_cast<unsigned>(S_Int(value));
    }
}

}  // namespace kitcore

void VOBJ_Enable(void* object) {
    if (KitObject* k = K(object)) k->enabled = true;
}

void VOBJ_Disable(void* object) {
    if (KitObject* k = K(object)) k->enabled = false;
}

int VOBJ_IsEnabled(const void* object) {
    KitObject* k = K(object);
    return k && k->enabled ? 1 : 0;
}

void VOBJ_SetEditable(void* object, int flag) {
    if (KitObject* k = K(object)) k->editable = flag != 0;
}

int VOBJ_IsEditable(const void* object) {
    KitObject* k = K(object);
    return k && k->editable ? 1 : 0;
}

void VOBJ_Hide(void* object) {
    if (KitObject* k = K(object)) k->hidden = true;
}

void VOBJ_Show(void* object) {
    if (KitObject* k = K(object)) k->hidden = false;
}

int VOBJ_IsHidden(const void* object) {
    KitObject* k = K(object);
    return k && k->hidden ? 1 : 0;
}

void VOBJ_SetFocus(void* object) {
    kitcore::Pin pin;
    if (void* view = kitcore::DetailListOwner(object)) object = view;   // a detail view's rows are the view's
    if (g_focus == object) return;
    // The field left reports its change first, while it still has the focus.
    if (kitcore::ReportFieldChange(g_focus) && (g_focus == object || (object && !kitcore::IsLive(object)))) return;
    kitcore::ForgetFieldChange(nullptr);   // only the focused field holds a person's change
    void* old = g_focus;
    if (old && kitcore::IsLive(old)) kitcore::NoteFocusLeaving(K(old), K(object));   // its window gives it back later
    g_focus = object;
    if (old) RES_Notify(old, KEV_FOCUS_OUT);
    if (object && g_focus == object) RES_Notify(object, KEV_FOCUS_IN);
    if (object && g_focus == object) RES_Notify(object, KEV_FIELD_FOCUS);
    // The window learns which of its widgets has the focus.
    void* window = object && g_focus == object ? VOBJ_GetWindow(object) : nullptr;
    if (window && window != object && g_focus == object) RES_Notify(window, KEV_FIELD_FOCUS);
}

int VOBJ_HasFocus(const void* object, int inside) {
    if (!object || !g_focus) return 0;
    if (g_focus == object) return 1;
    if (!inside) return 0;
    for (KitObject* up = K(g_focus)->parent; up; up = up->parent)
        if (up->self == object) return 1;
    return 0;
}

void* VOBJ_GetFocus() { return g_focus; }

void VOBJ_Redraw(void* /*object*/, int /*now*/) {}

void VOBJ_SetResizeMode(void* object, int mode) {
    if (KitObject* k = K(object)) k->resizeMode = mode;
}

int VOBJ_GetResizeMode(const void* object) {
    KitObject* k = K(object);
    return k ? k->resizeMode : 0;
}

void* VOBJ_GetWindow(const void* object) {
    for (KitObject* k = K(object); k; k = k->parent)
        if (CLASS_IsSubclass(k->cls, WIN_Class())) return k->self;
    return nullptr;
}

void VOBJ_GetRect(const void* object, VOBJ_Rect* rect) {
    KitObject* k = K(object);
    if (rect) *rect = k ? k->rect : VOBJ_Rect{0, 0, 0, 0};
}

void VOBJ_SetRect(void* object, const VOBJ_Rect* rect) {
    KitObject* k = K(object);
    if (!k || !rect) return;
    k->rect = *rect;
    if (CLASS_IsSubclass(k->cls, WIN_Class())) k->placed = true;
}

void VOBJ_SetBounds(void* object, int left, int top, int width, int height) {
    VOBJ_Rect rect{left, top, left + width, top + height};
    VOBJ_SetRect(object, &rect);
}

void VOBJ_SetBgColor(void* object, void* colour) {
    if (KitObject* k = K(object)) k->bg = colour;
}

void VOBJ_SetFgColor(void* object, void* colour) {
    if (KitObject* k = K(object)) k->fg = colour;
}

void* VOBJ_GetBgColor(const void* object) {
    KitObject* k = K(object);
    return k ? k->bg : nullptr;
}

void* VOBJ_GetFgColor(const void* object) {
    KitObject* k = K(object);
    return k ? k->fg : nullptr;
}

void VOBJ_SetTip(void* object, const char* text) { RES_SetAttr(object, "tip", text); }

int VOBJ_DefNfy(void* object, int event) {
    if (event == KEV_AUTO_TAB) {
        // A field's next-field request goes to its window, which moves the focus.
        void* window = VOBJ_GetWindow(object);
        if (window && window != object) return RES_NotifyData(window, KEV_AUTO_TAB, RES_GetNfyData(object));
        return 0;
    }
    return RES_DefNfy(object, event);
}

void* VOBJ_GetKeyList(const void* object) {
    KitObject* k = K(object);
    return k ? k->keyListWord : nullptr;
}

void VOBJ_SetKeyList(void* object, void* keyList) {
    if (KitObject* k = K(object)) k->keyListWord = keyList;
}

void* VOBJ_GetKey(const void* object) {
    KitObject* k = K(object);
    return k ? k->keyWord : nullptr;
}

void VOBJ_SetKey(void* object, void* key) {
    if (KitObject* k = K(object)) k->keyWord = key;
}

namespace {

// A tab stop: a shown, enabled field a person types into, or a read-only multi-line one (a log a
// person scrolls with its keys); a choice box, list or tree; a button that can be pressed (a
// read-only one is greyed and does nothing, so the focus never rests on it).
bool S_TakesInput(const KitObject* k) {
    if (!kitcore::ReachesInput(k)) return false;
    if (CLASS_IsSubclass(k->cls, TED_Class())) return k->editable || CLASS_IsSubclass(k->cls, TED_MTEdClass());
    if (CLASS_IsSubclass(k->cls, BUT_ClassB())) return k->editable;
    return CLASS_IsSubclass(k->cls, CBOX_Class()) || CLASS_IsSubclass(k->cls, LBOX_Class()) ||
           CLASS_IsSubclass(k->cls, TVIEW_Class()) || kitcore::ToolbarTakesTab(k);
}

// The focused control that had nowhere else to go when it stopped taking input: it keeps the
// focus, and is looked at again once it takes input again or the focus moves.
RES_ObjHandle g_settleStuck = 0;

// Where each object of the window is drawn, for the reading order; none when it is not drawn.
using S_FocusBoxes = std::unordered_map<const KitObject*, kitdraw::Box>;

const kitdraw::Box* S_FocusBoxOf(const S_FocusBoxes& boxes, const KitObject* k) {
    auto found = boxes.find(k);
    return found == boxes.end() ? nullptr : &found->second;
}

// A container's children in reading order: in rows from the top, a row holding every child whose
// top lies above the middle of the row's first (topmost) child, each row from the left. Children
// that are not drawn keep their place after the drawn ones, in the order they were made.
std::vector<KitObject*> S_ReadingOrder(const KitObject* k, const S_FocusBoxes& boxes) {
    std::vector<std::pair<KitObject*, kitdraw::Box>> drawn;
    std::vector<KitObject*> rest;
    for (KitObject* child : k->children) {
        if (child->hidden || child->destroyed || CLASS_IsSubclass(child->cls, WIN_Class())) continue;
        if (const kitdraw::Box* box = S_FocusBoxOf(boxes, child)) drawn.emplace_back(child, *box);
        else rest.push_back(child);
    }
    std::stable_sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a.second.y < b.second.y; });
    std::vector<KitObject*> out;
    for (size_t first = 0; first < drawn.size();) {
        const kitdraw::Box& top = drawn[first].second;
        size_t end = first + 1;
        while (end < drawn.size() && drawn[end].second.y < top.y + std::max(1, top.h / 2)) ++end;
        std::stable_sort(drawn.begin() + static_cast<long>(first), drawn.begin() + static_cast<long>(end),
                         [](const auto& a, const auto& b) { return a.second.x < b.second.x; });
        for (size_t i = first; i < end; ++i) out.push_back(drawn[i].first);
        first = end;
    }
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// The tab stops of a container, depth first, each container's children in reading order; `also`
// keeps its place among them whether it takes input or not.
void S_InputObjects(KitObject* k, const S_FocusBoxes& boxes, std::vector<KitObject*>& out, const KitObject* also = nullptr) {
    for (KitObject* child : S_ReadingOrder(k, boxes)) {
        if (kitcore::OnHiddenPage(child) && child != also) continue;
        if (S_TakesInput(child) || child == also) out.push_back(child);
        S_InputObjects(child, boxes, out, also);
    }
}

// The window's tab stops in reading order, with `also` at its place.
std::vector<KitObject*> S_TabStopsWith(KitObject* window, const KitObject* also) {
    std::vector<KitObject*> order;
    if (!window || window->destroyed) return order;
    KitObject* top = window;
    while (top->parent) top = top->parent;
    S_FocusBoxes boxes;
    if (CLASS_IsSubclass(top->cls, WIN_Class()))
        for (const kitdraw::Placed& p : kitdraw::Layout(top).objects) boxes.emplace(p.object, p.box);
    S_InputObjects(window, boxes, order, also);
    return order;
}

}  // namespace

namespace kitcore {

std::vector<KitObject*> TabStops(KitObject* window) { return S_TabStopsWith(window, nullptr); }

void SettleFocus() {
    Pin pin;
    KitObject* focus = K(g_focus);
    if (!focus || focus->destroyed) return;
    bool unusable = !ReachesInput(focus) || (CLASS_IsSubclass(focus->cls, BUT_ClassB()) && !focus->editable);
    if (!unusable) g_settleStuck = 0;
    KitObject* window = unusable ? K(VOBJ_GetWindow(focus->self)) : nullptr;
    if (!window || window == focus || window->destroyed || !ReachesInput(window)) return;
    if (g_settleStuck && g_settleStuck == RES_GetObjHandle(focus->self)) return;
    std::vector<KitObject*> order = S_TabStopsWith(window, focus);
    auto at = std::find(order.begin(), order.end(), focus);
    size_t from = at == order.end() ? 0 : static_cast<size_t>(at - order.begin());
    for (size_t step = 1; at != order.end() && step < order.size(); ++step) {
        KitObject* next = order[(from + step) % order.size()];
        if (next == focus) continue;
        VOBJ_SetFocus(next->self);
        if (K(g_focus) == next) SelectOnEntry(next);
        return;
    }
    g_settleStuck = RES_GetObjHandle(focus->self);
}

}  // namespace kitcore

void* VOBJ_FocusNext(void* window, int backwards) {
    KitObject* k = K(window);
    if (!k) return nullptr;
    std::vector<KitObject*> order = kitcore::TabStops(k);
    if (order.empty()) return nullptr;
    auto at = std::find(order.begin(), order.end(), K(g_focus));
    long n = static_cast<long>(order.size());
    long i = at == order.end() ? (backwards ? n - 1 : 0)
                               : ((at - order.begin()) + (backwards ? n - 1 : 1)) % n;
    void* next = order[static_cast<size_t>(i)]->self;
    VOBJ_SetFocus(next);
    if (g_focus == next) kitcore::SelectOnEntry(K(next));   // entered by Tab: its text is selected
    return next;
}

int VOBJ_TextWidth(const void* object, const char* text) {
    KitObject* k = K(object);
    return FONT_TextWidth(text, k ? k->fontSize : FONT_DEFAULT_SIZE);
}

// ---- Panels -----------------------------------------------------------------------------------

// A press on a panel's own face that nobody took is its window's: it goes up to the window (a
// lasso over the window's fields starts there), the position staying where it was pressed.
int PANEL_DefNfy(void* panel, int event) {
    if (event == KEV_MOUSE_DOWN && !VOBJ_IsConsumed() && !CLASS_IsSubclass(K(panel)->cls, WIN_Class())) {
        void* parent = RES_GetParent(panel);
        if (parent && kitcore::IsLive(parent) && (CLASS_IsSubclass(K(parent)->cls, PANEL_Class()) || CLASS_IsSubclass(K(parent)->cls, WIN_Class())))
            return RES_NotifyData(parent, KEV_MOUSE_DOWN, RES_GetNfyData(panel));
    }
    return VOBJ_DefNfy(panel, event);
}

void* PANEL_Create() { return CLASS_NewObject(PANEL_Class()); }

void PANEL_AddObject(void* panel, void* object) {
    RES_AddChild(panel, object);
    if (RES_IsInitialized(panel)) RES_Init(object);
}

void* PANEL_FindObject(const void* container, const char* name) {
    KitObject* k = K(container);
    if (!k || !name) return nullptr;
    for (KitObject* child : k->children) {
        if (child->name == name) return child->self;
        if (void* inner = PANEL_FindObject(child->self, name)) return inner;
    }
    return nullptr;
}

void PANEL_PropagateNfyArg(void* panel, int event, void* data) {
    kitcore::Pin pin;
    KitObject* k = K(panel);
    if (!k) return;
    std::vector<KitObject*> children = k->children;
    for (KitObject* child : children) {
        if (child->destroyed) continue;
        RES_NotifyData(child->self, event, data);
        if (!child->destroyed) PANEL_PropagateNfyArg(child->self, event, data);
    }
}

void PANEL_PropagateNfy(void* panel, int event) { PANEL_PropagateNfyArg(panel, event, nullptr); }

void PANEL_MoveObject(void* panel, void* object, int position) {
    KitObject* p = K(panel);
    KitObject* c = K(object);
    if (!p || !c || c->parent != p) return;
    auto& list = p->children;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    position = std::clamp(position, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + position, c);
}

void PANEL_SetLabel(void* panel, const char* label) {
    if (KitObject* k = K(panel)) k->text = label ? label : "";
}

int SPNL_DefNfy(void* panel, int event) { return PANEL_DefNfy(panel, event); }

void SPNL_SetOptions(void* panel, unsigned options) {
    if (KitObject* k = K(panel)) k->options = options;
}

unsigned SPNL_GetOptions(const void* panel) {
    KitObject* k = K(panel);
    return k ? k->options : 0;
}

void SPNL_SetArea(void* panel, int width, int height) {
    if (KitObject* k = K(panel)) k->area = {0, 0, width, height};
}

int PLIST_DefNfy(void* list, int event) { return PANEL_DefNfy(list, event); }

void PLIST_GetArea(const void* list, VOBJ_Rect* area) {
    KitObject* k = K(list);
    if (area) *area = k ? k->area : VOBJ_Rect{0, 0, 0, 0};
}

void PLIST_SetArea(void* list, const VOBJ_Rect* area) {
    KitObject* k = K(list);
    if (!k || !area) return;
    k->area = *area;
    if (k->area.bottom - k->area.top > 32767) k->area.bottom = k->area.top + 32767;
}

void PLIST_SetScrollPanel(void* list, void* panel) {
    if (KitObject* k = K(list)) k->scrollPanel = panel;
}

// Notebooks: each child panel is a page; only the current page is shown.
int NBOOK_DefNfy(void* notebook, int event) { return PANEL_DefNfy(notebook, event); }

int NBOOK_GetPageCount(const void* notebook) { return RES_GetChildCount(notebook); }

void* NBOOK_GetPagePanel(const void* notebook, int page) { return NBOOK_GetPage(notebook, page); }

void NBOOK_SetTabOrient(void* notebook, int orientation) {
    RES_SetAttr(kitcore::CheckClass(notebook, NBOOK_Class(), "NBOOK_SetTabOrient")->self, "tabOrient",
                std::to_string(orientation).c_str());
}

int NBOOK_GetTabOrient(const void* notebook) {
    kitcore::CheckClass(notebook, NBOOK_Class(), "NBOOK_GetTabOrient");
    const char* value = RES_GetAttr(notebook, "tabOrient");
    return value ? std::atoi(value) : 0;
}

int LABEL_DefNfy(void* label, int event) { return VOBJ_DefNfy(label, event); }

void LABEL_SetText(void* label, const char* text) {
    kitcore::CheckClass(label, LABEL_Class(), "LABEL_SetText")->text = text ? text : "";
}

const char* LABEL_GetText(const void* label) { return kitcore::CheckClass(label, LABEL_Class(), "LABEL_GetText")->text.c_str(); }

void VOBJ_SetFlags(void* object, unsigned flags) {
    if (KitObject* k = K(object)) k->flags = flags;
}

unsigned VOBJ_GetFlags(const void* object) {
    KitObject* k = K(object);
    return k ? k->flags : 0;
}

void VOBJ_ApplyFlags(void* object) {
    if (KitObject* k = K(object)) k->appliedFlags = k->flags;
}

unsigned VOBJ_GetAppliedFlags(const void* object) {
    KitObject* k = K(object);
    return k ? k->appliedFlags : 0;
}

void VOBJ_ShowCaret(void* object) {
    if (KitObject* k = K(object)) k->caretShown = true;
}

int VOBJ_IsCaretShown(const void* object) {
    KitObject* k = K(object);
    return k && k->caretShown ? 1 : 0;
}

void* NBOOK_GetPage(const void* notebook, int page) { return RES_GetChild(notebook, page); }

namespace {

// The notebook family's record.
struct NbookState : FamilyState {
    int curPage = 0;
};

NbookState& S_Nbook(const void* notebook, const char* call) {
    return kitcore::State<NbookState>(notebook, NBOOK_Class(), call);
}

}  // namespace

int NBOOK_GetCurPage(const void* notebook) { return S_Nbook(notebook, "NBOOK_GetCurPage").curPage; }

void NBOOK_SetCurPage(void* notebook, int page) {
    KitObject* k = kitcore::CheckClass(notebook, NBOOK_Class(), "NBOOK_SetCurPage");
    NbookState& s = S_Nbook(notebook, "NBOOK_SetCurPage");
    if (page < 0 || page >= static_cast<int>(k->children.size())) return;
    // A created notebook reports the turn: 174 before (data: the new page; a procedure that
    // consumes it keeps the page), 175 after.
    bool report = k->initialized && page != s.curPage;
    kitcore::Pin pin;
    if (report) {
        bool kept = kitcore::NotifyConsumed([&] {
            RES_NotifyData(notebook, KEV_PAGE_CHANGING, reinterpret_cast<void*>(static_cast<intptr_t>(page)));
        });
        if (k->destroyed || kept) return;
    }
    s.curPage = page;
    for (size_t i = 0; i < k->children.size(); ++i) k->children[i]->hidden = static_cast<int>(i) != page;
    if (report) RES_NotifyData(notebook, KEV_PAGE_CHANGED, reinterpret_cast<void*>(static_cast<intptr_t>(page)));
}
