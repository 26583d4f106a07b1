// A window's content follows its size: when a person sizes a window, or tiling and cascading give
// a child window another size, the window gets its size event (111), and the kit's default of it
// lays out anew the widgets that have a place of their own (the others flow anyway). Lists, trees,
// multi-line fields, notebooks and panels across the middle grow and shrink by the height's
// change, with what lines up with their bottom; what lies below them moves. Whatever reaches the
// right edge from the left half grows and shrinks by the width's change; what lies right of it,
// or reaches the right edge from the right half, moves. Each widget's way is decided once, on the
// layout it was given; panels that changed lay out their own content the same way.
#include "platform/kit/family.h"
#include "platform/kit/follow_size.h"
#include "platform/kit/internal.h"

#include <algorithm>
#include <vector>

using kitcore::IsA;
using kitcore::K;

namespace {

// The size a window's placed content was last laid out for.
struct FollowState : FamilyState {
    int width = 0, height = 0;
};

constexpr int kEdge = 8;       // this close to an edge, a widget reaches it
constexpr int kSmallest = 10;  // no widget shrinks below this

int S_W(const KitObject* k) { return k->rect.right - k->rect.left; }
int S_H(const KitObject* k) { return k->rect.bottom - k->rect.top; }

// A widget with a place of its own: a size, or a position (a missing size is its natural one).
bool S_Placed(const KitObject* k) {
    if (k->destroyed || !CLASS_IsSubclass(k->cls, VOBJ_Class()) || IsA(k->self, WIN_Class()) || IsA(k->self, SBAR_Class()))
        return false;
    return (S_W(k) > 0 && S_H(k) > 0) || k->rect.left != 0 || k->rect.top != 0 || k->attrs.count("x") || k->attrs.count("y");
}

bool S_Stretchy(KitObject* k) {
    void* o = k->self;
    if (IsA(o, LBOX_Class()) || IsA(o, TVIEW_Class()) || IsA(o, TED_MTEdClass()) || IsA(o, NBOOK_Class()) ||
        IsA(o, WPNL_Class()) || IsA(o, SPNL_Class()) || IsA(o, PLIST_Class()) || IsA(o, CHART_Class()))
        return true;
    if (!IsA(o, PANEL_Class())) return false;
    for (KitObject* c : k->children)
        if (!c->hidden && !c->destroyed && S_Stretchy(c)) return true;
    return k->children.empty();   // an empty panel (a splitter, a frame) goes with its neighbours
}

void S_Follow(KitObject* container, int w0, int h0, int w1, int h1);

// How a widget follows its container, decided once on the layout the resource or program gave:
// that layout (the widget's place and size, its container's size) and the share of the
// container's change of width and height that its left and top move by and its width and height
// grow by. Every layout is computed from the given one, so shrinking and growing again bring it
// back.
struct AnchorState : FamilyState {
    VOBJ_Rect given{0, 0, 0, 0};
    VOBJ_Rect laid{0, 0, 0, 0};   // where the last layout put it (the program moved it when it differs)
    int containerW = 0, containerH = 0;
    double growW = 0, moveX = 0, growH = 0, moveY = 0;
};

AnchorState* S_Anchor(KitObject* k) { return kitcore::Existing<AnchorState>(k); }

AnchorState& S_NewAnchor(KitObject* k) {
    auto& records = kitcore::FamilySlots(k);
    records.push_back(std::make_unique<AnchorState>());
    return static_cast<AnchorState&>(*records.back());
}

// Down the container: lists and their kind that span its middle stretch (with what lines up with
// their bottom) and what starts below them moves; with none, what reaches the bottom moves.
void S_Down(const std::vector<KitObject*>& kids, int size0, std::vector<double>& grow, std::vector<double>& move) {
    std::vector<bool> stretches(kids.size(), false);
    int firstEnd = -1;   // where the first stretching widget ends: what starts there or later moves
    for (size_t i = 0; i < kids.size(); ++i) {
        KitObject* c = kids[i];
        stretches[i] = S_Stretchy(c) && c->rect.bottom > size0 / 2 && c->rect.top < size0 / 2;
        if (stretches[i]) firstEnd = firstEnd < 0 ? c->rect.bottom : std::min(firstEnd, static_cast<int>(c->rect.bottom));
    }
    for (size_t i = 0; i < kids.size(); ++i) {
        KitObject* c = kids[i];
        bool lined = false;
        for (size_t j = 0; j < kids.size() && !lined; ++j)
            lined = stretches[j] && std::abs(kids[j]->rect.bottom - c->rect.bottom) <= 2 && c->rect.top < kids[j]->rect.bottom;
        if (stretches[i] || lined) grow[i] = 1;
        else if (firstEnd >= 0 && c->rect.top >= firstEnd - 2) move[i] = 1;
        else if (firstEnd < 0 && c->rect.bottom >= size0 - kEdge) move[i] = 1;
    }
}

// Across the container. Lists, trees and panels holding them that stand side by side, each
// spanning the middle of the height, are columns: they share the change of width in proportion
// to their widths, and what lies within a column follows it (grows with it when it reaches the
// column's right edge from its left half, else moves with what lies left of it). Without such
// columns, what reaches the right edge from the left half stretches, what reaches it from the
// right half or starts right of a stretching widget moves.
void S_Across(const std::vector<KitObject*>& kids, int w0, int h0, std::vector<double>& grow, std::vector<double>& move) {
    std::vector<KitObject*> cols;
    for (KitObject* c : kids)
        if (S_Stretchy(c) && S_W(c) > 0 && c->rect.bottom > h0 / 2 && c->rect.top < h0 / 2) cols.push_back(c);
    std::sort(cols.begin(), cols.end(), [](KitObject* a, KitObject* b) { return a->rect.left < b->rect.left; });
    bool sideBySide = cols.size() >= 2;
    for (size_t i = 1; i < cols.size(); ++i) sideBySide = sideBySide && cols[i]->rect.left >= cols[i - 1]->rect.right - 2;
    if (sideBySide) {
        double total = 0;
        for (KitObject* col : cols) total += S_W(col);
        for (size_t i = 0; i < kids.size(); ++i) {
            KitObject* c = kids[i];
            double left = 0;   // the shares of the columns left of it
            KitObject* within = nullptr;
            for (KitObject* col : cols) {
                if (col->rect.right <= c->rect.left + 2 && col != c) left += S_W(col) / total;
                else if (c->rect.left >= col->rect.left - 2 && std::max(c->rect.right, c->rect.left) <= col->rect.right + 2) within = col;
            }
            move[i] = left;
            if (!within) continue;
            double share = S_W(within) / total;
            bool reaches = c->rect.right >= within->rect.right - kEdge;
            if (c == within || (reaches && c->rect.left < (within->rect.left + within->rect.right) / 2)) grow[i] = share;
            else if (reaches) move[i] = left + share;
        }
        return;
    }
    int firstEnd = -1;
    std::vector<bool> stretches(kids.size(), false);
    for (size_t i = 0; i < kids.size(); ++i) {
        KitObject* c = kids[i];
        stretches[i] = c->rect.right >= w0 - kEdge && c->rect.left < w0 / 2;
        if (stretches[i]) firstEnd = firstEnd < 0 ? c->rect.right : std::min(firstEnd, static_cast<int>(c->rect.right));
    }
    for (size_t i = 0; i < kids.size(); ++i) {
        KitObject* c = kids[i];
        if (stretches[i]) grow[i] = 1;
        else if (firstEnd >= 0 && c->rect.left >= firstEnd - 2) move[i] = 1;
        else if (c->rect.right >= w0 - kEdge && c->rect.left >= w0 / 2) move[i] = 1;
    }
}

// Widgets met for the first time are anchored on the layout as it stands.
void S_AnchorNew(const std::vector<KitObject*>& kids, int w0, int h0) {
    if (std::all_of(kids.begin(), kids.end(), [](KitObject* c) { return S_Anchor(c) != nullptr; })) return;
    std::vector<double> growW(kids.size()), moveX(kids.size()), growH(kids.size()), moveY(kids.size());
    S_Across(kids, w0, h0, growW, moveX);
    S_Down(kids, h0, growH, moveY);
    for (size_t i = 0; i < kids.size(); ++i) {
        if (S_Anchor(kids[i])) continue;
        AnchorState& a = S_NewAnchor(kids[i]);
        a.given = kids[i]->rect;
        a.containerW = w0;
        a.containerH = h0;
        a.growW = growW[i];
        a.moveX = moveX[i];
        a.growH = growH[i];
        a.moveY = moveY[i];
    }
}

int S_Round(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

void S_Follow(KitObject* container, int w0, int h0, int w1, int h1) {
    if (w0 == w1 && h0 == h1) return;
    std::vector<KitObject*> kids;
    for (KitObject* c : container->children)
        if (S_Placed(c)) kids.push_back(c);
    S_AnchorNew(kids, w0, h0);
    for (KitObject* c : kids) {
        AnchorState& a = *S_Anchor(c);
        const VOBJ_Rect& r = c->rect;
        if (a.laid.right > a.laid.left &&
            (r.left != a.laid.left || r.top != a.laid.top || r.right != a.laid.right || r.bottom != a.laid.bottom)) {
            a.given = r;   // placed anew by the program: its new place is the given one
            a.containerW = w0;
            a.containerH = h0;
        }
        int dx = w1 - a.containerW, dy = h1 - a.containerH;
        int gw = a.given.right - a.given.left, gh = a.given.bottom - a.given.top;   // 0: the natural size
        int cw0 = S_W(c), ch0 = S_H(c);
        int cw1 = gw > 0 ? std::max(kSmallest, gw + S_Round(a.growW * dx)) : cw0;
        int ch1 = gh > 0 ? std::max(kSmallest, gh + S_Round(a.growH * dy)) : ch0;
        c->rect.left = a.given.left + S_Round(a.moveX * dx);
        c->rect.top = a.given.top + S_Round(a.moveY * dy);
        c->rect.right = c->rect.left + cw1;
        c->rect.bottom = c->rect.top + ch1;
        a.laid = c->rect;
        if (IsA(c->self, PANEL_Class()) && !IsA(c->self, WPNL_Class()) && cw0 > 0 && ch0 > 0) S_Follow(c, cw0, ch0, cw1, ch1);
    }
}

FollowState& S_FollowState(KitObject* k) {
    if (FollowState* s = kitcore::Existing<FollowState>(k)) return *s;
    auto& records = kitcore::FamilySlots(k);
    records.push_back(std::make_unique<FollowState>());
    return static_cast<FollowState&>(*records.back());
}

}  // namespace

namespace kitcore {

void NoteSizeBefore(KitObject* window, int width, int height) {
    FollowState& s = S_FollowState(window);
    if (s.width <= 0 || s.height <= 0) {
        s.width = width;
        s.height = height;
    }
}

void FollowSize(KitObject* window) {
    FollowState& s = S_FollowState(window);
    int w1 = S_W(window), h1 = S_H(window);
    if (s.width > 0 && s.height > 0 && w1 > 0 && h1 > 0) S_Follow(window, s.width, s.height, w1, h1);
    s.width = w1;
    s.height = h1;
}

}  // namespace kitcore
