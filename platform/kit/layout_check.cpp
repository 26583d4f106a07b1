// The layout check: walks a window's layout (as the renderer places it) and names what a person
// would find wrong: a widget outside its parent's area or without room, an input widget or button
// on top of a sibling's drawing, a label, button text or group caption wider than its box by the
// kit's fixed metric, and a text field or choice box a person types into with no readable label
// (one beside it on the left, one just above it, a group box around it, or the window's title when
// it is the window's only field), and a list column outside its list (lists do not scroll
// sideways). The script verb `layout W` journals W's findings; pictures journal each finding of
// every window they draw once per process.
#include "platform/kit/layout_check.h"

#include "platform/kit/kittest.h"
#include "platform/kit/scriptcmd.h"

#include <algorithm>
#include <map>
#include <set>

using kitcore::IsA;

namespace kitdraw {
namespace {

constexpr int kTextInset = 4;          // the renderer's left inset of a text in its box
constexpr int kCheckTextStart = 21;    // a check or radio button's text after its mark
constexpr int kGroupCaptionInset = 16; // a group box's caption strip is 8 pixels in on each side
constexpr int kGroupCaptionHeight = 14;
constexpr int kBesideGap = 40;         // at most this far left of a field, a label names it
constexpr int kAboveGap = 24;          // at most this far above
constexpr int kColumnSeen = 16;        // pixels of a list column inside the list: two characters

struct Solid {
    KitObject* object;
    Box box;
};

bool S_IsInput(KitObject* k) {
    void* o = k->self;
    return IsA(o, TED_Class()) || IsA(o, CBOX_Class()) || IsA(o, BUT_ClassB()) || IsA(o, PBUT_Class()) ||
           IsA(o, IBUT_Class()) || IsA(o, BUT_ClassD()) || IsA(o, CBUT_Class()) || IsA(o, RBUT_Class()) ||
           IsA(o, LBOX_Class()) || IsA(o, TVIEW_Class());
}

// A field a person types into beside a label; a tree's label editor is named by the node it lies on.
bool S_IsTextField(KitObject* k) {
    if (k->parent && IsA(k->parent->self, TVIEW_Class())) return false;
    return (IsA(k->self, TED_Class()) && !IsA(k->self, TED_TableClass())) || IsA(k->self, CBOX_Class());
}

bool S_NotebookPage(KitObject* k) { return k->parent && IsA(k->parent->self, NBOOK_Class()); }

std::string S_ShownLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    line.erase(std::remove(line.begin(), line.end(), '&'), line.end());
    return line;
}

bool S_GroupBox(KitObject* k) {
    return IsA(k->self, PANEL_Class()) && !IsA(k->self, WIN_Class()) && !S_NotebookPage(k) && !S_ShownLine(k->text).empty();
}

// Characters, not bytes: a UTF-8 text is as wide as the characters it shows.
int S_Chars(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

int S_LabelWidth(KitObject* k, const std::string& text) {
    int size = k->fontSize > 0 ? k->fontSize : FONT_DEFAULT_SIZE;
    return S_Chars(text) * ((size * 6 + 5) / 10);
}

bool S_Intersect(const Box& a, const Box& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}

bool S_BoxInside(const Box& inner, const Box& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

std::string S_BoxText(const Box& b) {
    return "(" + std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.w) + "x" +
           std::to_string(b.h) + ")";
}

class Checker {
public:
    Checker(KitObject* window, const WindowLayout& layout) : window_(window), layout_(layout) {
        for (const Placed& p : layout.objects) box_[p.object] = p.box;
        for (const Placed& p : layout.objects)
            if (p.object != window && p.object->parent) kids_[Holder(p.object)].push_back(p.object);
    }

    std::vector<LayoutFinding> Run() {
        for (const Placed& p : layout_.objects) {
            if (p.object == window_) continue;
            CheckRoom(p.object, p.box);
            CheckCut(p.object, p.box);
            if (S_IsTextField(p.object)) CheckLabelled(p.object, p.box);
            if (IsA(p.object->self, LBOX_Class())) CheckColumns(p.object, p.box);
        }
        for (auto& [holder, kids] : kids_) CheckOverlaps(kids);
        return std::move(findings_);
    }

private:
    // The nearest placed ancestor.
    KitObject* Holder(KitObject* k) const {
        KitObject* up = k->parent;
        while (up && !box_.count(up)) up = up->parent;
        return up;
    }

    // Where a container's children may lie: a window's client area (below its menu and tool bar,
    // above its help line), a child window below its caption strip, a notebook below its tabs.
    Box Area(KitObject* holder) const {
        Box b = box_.at(holder);
        if (holder == window_) {
            int top = std::max(layout_.menuBar.y + layout_.menuBar.h, layout_.toolBar.y + layout_.toolBar.h);
            int bottom = layout_.statusBar.w > 0 ? layout_.statusBar.y : layout_.height;
            return Box{0, top, layout_.width, bottom - top};
        }
        if (IsA(holder->self, WIN_Class())) return Box{b.x, b.y + kRowHeight, b.w, b.h - kRowHeight};
        if (IsA(holder->self, NBOOK_Class())) return Box{b.x, b.y + kTabHeight, b.w, b.h - kTabHeight};
        return b;
    }

    // The window a widget belongs to: the nearest window above it.
    KitObject* OwnWindow(KitObject* k) const {
        KitObject* up = k->parent;
        while (up && up != window_ && !IsA(up->self, WIN_Class())) up = up->parent;
        return up ? up : window_;
    }

    std::string Path(KitObject* k) const {
        std::string path;
        KitObject* own = OwnWindow(k);
        for (KitObject* at = k; at && at != own; at = at->parent) {
            std::string part = at->name.empty() ? std::string(at->cls && at->cls->name ? at->cls->name : "?") : at->name;
            path = path.empty() ? part : part + "." + path;
        }
        return path;
    }

    void Add(KitObject* k, const char* kind, const std::string& detail) {
        findings_.push_back({OwnWindow(k), Path(k), kind, detail});
    }

    void CheckRoom(KitObject* k, const Box& b) {
        KitObject* holder = Holder(k);
        if (!holder) return;
        if (b.w <= 0 || b.h <= 0) {
            Add(k, "outside", "has no room " + S_BoxText(b));
            return;
        }
        Box area = Area(holder);
        if (!S_BoxInside(b, area))
            Add(k, "outside", S_BoxText(b) + " of " + (IsA(holder->self, WIN_Class()) ? std::string("the window") : Path(holder)) + " " +
                                   S_BoxText(area));
    }

    void Cut(KitObject* k, const std::string& text, int need, int room) {
        if (need > room)
            Add(k, "cut", kitcore::Quote(text) + " needs " + std::to_string(need) + " of " + std::to_string(room) + " pixels");
    }

    void CheckCut(KitObject* k, const Box& b) {
        void* o = k->self;
        if (IsA(o, LABEL_Class())) {
            std::string text = S_ShownLine(k->text);
            if (text.empty()) return;
            Cut(k, text, S_LabelWidth(k, text) + kTextInset, b.w);
            int line = FONT_LineHeight(k->fontSize);
            if (line > b.h)
                Add(k, "cut", kitcore::Quote(text) + " needs " + std::to_string(line) + " of " + std::to_string(b.h) +
                                  " pixels high");
        } else if (IsA(o, BUT_ClassB()) || IsA(o, PBUT_Class()) || IsA(o, IBUT_Class()) || IsA(o, BUT_ClassD()) ||
                   IsA(o, CBUT_Class()) || IsA(o, RBUT_Class())) {
            std::string text = S_ShownLine(BUT_GetText(o));
            if (text.empty()) return;
            if (BUT_GetKind(o) == 0) Cut(k, text, S_LabelWidth(k, text) + 2 * kTextInset, b.w);
            else Cut(k, text, S_LabelWidth(k, text) + kCheckTextStart, b.w);
        } else if (S_GroupBox(k)) {
            std::string text = S_ShownLine(k->text);
            Cut(k, text, S_LabelWidth(k, text) + kTextInset, b.w - kGroupCaptionInset);
        }
    }

    // A list draws its columns side by side from its left edge and has no horizontal scroll bar:
    // a column that lies outside the list (less than two characters of it inside) is never seen.
    // A column partly inside shows its text cut, as a program fits it; a width of 1 hides a column.
    void CheckColumns(KitObject* k, const Box& b) {
        void* o = k->self;
        int x = 0;
        for (int c = kitcore::LboxColHasContent(o, 0) ? 0 : 1; c <= LBOX_GetNCols(o); ++c) {
            int w = c == 0 ? 60 : LBOX_GetDrawnColWidth(o, c);   // as the renderer draws them
            int inside = std::max(0, std::min(x + w, b.w - 2) - x);
            if (w > 1 && inside < std::min(w, kColumnSeen))
                Add(k, "outside", "column " + std::to_string(c) + " " + kitcore::Quote(LBOX_GetText(o, 0, c)) + " at " +
                                      std::to_string(x) + ".." + std::to_string(x + w) + " of the list's " +
                                      std::to_string(b.w) + " pixels, with no horizontal scroll bar");
            x += w;
        }
    }

    bool InGroupBox(KitObject* k) const {
        for (KitObject* up = k->parent; up && up != window_; up = up->parent)
            if (S_GroupBox(up) && box_.count(up)) return true;
        return false;
    }

    bool NamesField(const Box& label, const Box& field) const {
        bool sameRow = label.y < field.y + field.h && field.y < label.y + label.h;
        int leftGap = field.x - (label.x + label.w);
        if (sameRow && label.x < field.x && leftGap >= -kTextInset && leftGap <= kBesideGap) return true;
        bool sameColumn = label.x < field.x + field.w && field.x < label.x + label.w;
        int aboveGap = field.y - (label.y + label.h);
        return sameColumn && aboveGap >= -kTextInset && aboveGap <= kAboveGap;
    }

    bool OnlyField(KitObject* field) const {
        if (S_ShownLine(window_->text).empty()) return false;
        for (const Placed& p : layout_.objects)
            if (p.object != field && S_IsTextField(p.object)) return false;
        return true;
    }

    // A read-only field is shown text (a heading, a status), not a question: it needs no label.
    void CheckLabelled(KitObject* k, const Box& b) {
        if (!k->editable || InGroupBox(k) || OnlyField(k)) return;
        for (const Placed& p : layout_.objects) {
            void* o = p.object->self;
            std::string text;
            if (IsA(o, LABEL_Class())) text = S_ShownLine(p.object->text);
            else if (IsA(o, CBUT_Class()) || IsA(o, RBUT_Class())) text = S_ShownLine(BUT_GetText(o));
            if (!text.empty() && NamesField(p.box, b)) return;
        }
        Add(k, "unlabelled", "no label beside or above it");
    }

    // What an object paints where: a plain widget its box; a panel its group caption and the
    // widgets inside it.
    void Solids(KitObject* k, std::vector<Solid>& out) const {
        const Box& b = box_.at(k);
        if (!IsA(k->self, PANEL_Class()) || IsA(k->self, WIN_Class())) {
            out.push_back({k, b});
            return;
        }
        if (S_GroupBox(k)) out.push_back({k, Box{b.x + kGroupCaptionInset / 2, b.y, b.w - kGroupCaptionInset, kGroupCaptionHeight}});
        auto it = kids_.find(k);
        if (it != kids_.end())
            for (KitObject* c : it->second) Solids(c, out);
    }

    void CheckOverlaps(const std::vector<KitObject*>& kids) {
        std::vector<std::vector<Solid>> solids(kids.size());
        for (size_t i = 0; i < kids.size(); ++i)
            if (!IsA(kids[i]->self, WIN_Class())) Solids(kids[i], solids[i]);
        for (size_t i = 0; i < kids.size(); ++i)
            for (size_t j = i + 1; j < kids.size(); ++j)
                for (const Solid& under : solids[i])
                    for (const Solid& over : solids[j]) {
                        if (!S_Intersect(under.box, over.box)) continue;
                        bool overInput = S_IsInput(over.object);
                        if (!overInput && !S_IsInput(under.object)) continue;
                        KitObject* named = overInput ? over.object : under.object;
                        KitObject* other = overInput ? under.object : over.object;
                        Add(named, "overlaps", S_GroupBox(other) ? Path(other) + " (its caption)" : Path(other));
                    }
    }

    KitObject* window_;
    const WindowLayout& layout_;
    std::map<KitObject*, Box> box_;
    std::map<KitObject*, std::vector<KitObject*>> kids_;
    std::vector<LayoutFinding> findings_;
};

}  // namespace

std::vector<LayoutFinding> CheckLayout(KitObject* window, const WindowLayout& layout) {
    return Checker(window, layout).Run();
}

namespace {
std::string S_Word(const std::string& name) { return name.find(' ') == std::string::npos ? name : kitcore::Quote(name); }
}  // namespace

std::string LayoutWindowName(const KitObject* window) {
    std::string name = window->name.empty() ? "?" : window->name;
    return S_Word(window->module.empty() ? name : window->module + "." + name);
}

std::string LayoutLine(const LayoutFinding& f) {
    return "layout " + LayoutWindowName(f.window) + " " + S_Word(f.widget) + ": " + f.kind + " " + f.detail;
}

}  // namespace kitdraw

namespace kitcore {
namespace {

std::set<std::string> g_journaled;

bool C_Layout(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!CLASS_IsSubclass(k->cls, WIN_Class())) return c.Fail(c.words[1] + " is not a window");
    std::vector<kitdraw::LayoutFinding> found = kitdraw::CheckLayout(k, kitdraw::Layout(k));
    for (const kitdraw::LayoutFinding& f : found) kit::JournalLine(kitdraw::LayoutLine(f));
    kit::JournalLine("layout " + kitdraw::LayoutWindowName(k) + ": " +
                     (found.empty() ? std::string("clean") : std::to_string(found.size()) + " finding(s)"));
    return true;
}

const ScriptCommandRegistrar kLayout("layout", &C_Layout, "layout W");

}  // namespace

void JournalLayoutOnce(KitObject* window) {
    for (const kitdraw::LayoutFinding& f : kitdraw::CheckLayout(window, kitdraw::Layout(window))) {
        std::string line = kitdraw::LayoutLine(f);
        if (g_journaled.insert(line).second) kit::JournalLine(line);
    }
}

}  // namespace kitcore
