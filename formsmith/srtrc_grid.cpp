// The layout grid: header controls, their labels and the list panel are placed row by row, left
// to right, on the rows their definition asks for (with or without positioning, so controls never
// pile up on one spot), and the window, scroll panel and receive window are sized from the result.
#include <algorithm>

#include "formsmith/errlog.h"
#include "formsmith/motb.h"
#include "formsmith/srtrc.h"

namespace {

constexpr int kLastRow = kGridRows - 1;

LayoutGrid& S_Grid() { return SRTRC_State().grid; }

int S_Row(int coordY) { return std::clamp(coordY, 0, kLastRow); }

// Marks the rows below r that an item of height h covers, and moves their extent past the item
// (x to right) so nothing placed later on those rows starts under it; the grid's last row is the
// limit, the item's lower edge is kept for the panel's height.
void S_CoverRowsBelow(int r, long long h, int right) {
    SRTRC_NoteBottom(static_cast<long long>(r) * kGridRowHeight + h);
    for (long long y = kGridRowHeight; y < h && r < kLastRow; y += kGridRowHeight) {
        S_Grid().occupied[++r] = true;
        S_Grid().extent[r] = std::max(S_Grid().extent[r], right);
    }
}

// Whether an item of height h standing on row r from x leaves alone what the rows below it
// already hold: something placed there earlier reaching past x would lie under the item.
bool S_RowsBelowFree(int r, long long x, long long h) {
    for (long long y = kGridRowHeight; y < h && r < kLastRow; y += kGridRowHeight) {
        if (S_Grid().extent[++r] > x) return false;
    }
    return true;
}

// Whether row r takes an item of width w and height h at its extent.
bool S_RowTakes(int r, long long w, long long h) {
    const LayoutGrid& g = S_Grid();
    return g.extent[r] + w + 10 <= kGridWidth && !g.occupied[r] && S_RowsBelowFree(r, g.extent[r], h);
}

// Moves down from row r until a row takes width w and height h (plus the gap); the coordinate
// follows. A row that did not take the item is closed.
int S_FindRow(BuildModel* m, int n, int r, long long w, long long h) {
    LayoutGrid& g = S_Grid();
    while (!S_RowTakes(r, w, h) && r < kLastRow) {
        g.occupied[r] = true;
        ++r;
        MDL_SetCoordY(m, n, r);
    }
    return r;
}

// Takes width w and height h at the extent of row r for the item called name; returns its X.
int S_Take(const std::string& name, int r, long long w, long long h) {
    LayoutGrid& g = S_Grid();
    int x = g.extent[r];
    g.extent[r] = SRTRC_Int(x + w + 10);
    S_CoverRowsBelow(r, h, g.extent[r]);
    g.boxes.push_back({name, x, static_cast<long long>(r) * kGridRowHeight, w,
                       std::max<long long>(h, kGridRowHeight)});
    return x;
}

std::string S_Name(const BuildModel* m, int n) { return SRTRC_Text(MDL_GetControlField(m, n)); }

bool S_Meet(const GridBox& a, const GridBox& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

void SRTRC_ResetGrid() {
    LayoutGrid& g = S_Grid();
    for (int r = 0; r < kGridRows; ++r) {
        g.extent[r] = 10;
        g.occupied[r] = false;
    }
    g.bottom = 0;
    g.boxes.clear();
}

void SRTRC_NoteBottom(long long y) { S_Grid().bottom = std::max(S_Grid().bottom, y); }

int SRTRC_PlaceControl(BuildModel* m, int n) {
    int r = S_Row(MDL_GetCoordY(m, n));
    if (r != MDL_GetCoordY(m, n)) MDL_SetCoordY(m, n, r);
    long long w = MDL_GetPosX(m, n), h = MDL_GetPosY(m, n);
    r = S_FindRow(m, n, r, w, h);
    return S_Take(S_Name(m, n), r, w, h);
}

int SRTRC_PlaceLabel(BuildModel* m, int n, long long fieldWidth) {
    int r = S_Row(MDL_GetCoordY(m, n));
    if (r != MDL_GetCoordY(m, n)) MDL_SetCoordY(m, n, r);
    long long w = MDL_GetPosX(m, n), h = MDL_GetPosY(m, n);
    long long e = fieldWidth + 10;
    if (w + e + 20 > kGridWidth) e = 0;
    r = S_FindRow(m, n, r, w + e, h);
    return S_Take(S_Name(m, n) + "Label", r, w, h);
}

int SRTRC_PlaceListPanel(BuildModel* m) {
    LayoutGrid& g = S_Grid();
    bool controls = MDL_ControlCount(m) != 0;
    long long w = MDL_GetPosX(m, 0), h = MDL_GetPosY(m, 0);
    if (!controls) return S_Take("Lines", 0, w, h);
    for (;;) {
        int r = S_Row(MDL_GetCoordY(m, 0));
        if (!S_RowTakes(r, w, h) && r < kLastRow) {
            g.occupied[r] = true;
            MDL_SetCoordY(m, 0, r + 1);
            continue;
        }
        return S_Take("Lines", r, w, h);
    }
}

std::string SRTRC_OverlapOf() {
    const std::vector<GridBox>& boxes = S_Grid().boxes;
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (S_Meet(boxes[i], boxes[j])) return boxes[j].name + " and " + boxes[i].name;
        }
    }
    return {};
}

int SRTRC_ControlRow(const BuildModel* m, int n) {
    return S_Row(MDL_GetCoordY(m, n)) * kGridRowHeight;
}

int SRTRC_ListPanelRow(const BuildModel* m) {
    if (MDL_ControlCount(m) == 0) return 10;
    return S_Row(MDL_GetCoordY(m, 0)) * kGridRowHeight;
}

int SRTRC_PanelHeight() {
    const LayoutGrid& g = S_Grid();
    int last = 0;
    for (int r = 0; r < kGridRows; ++r) {
        if (g.extent[r] > 10 || g.occupied[r]) last = r;
    }
    return SRTRC_Int(std::max(static_cast<long long>(last + 1) * kGridRowHeight, g.bottom));
}

int SRTRC_PanelWidth() {
    const LayoutGrid& g = S_Grid();
    return *std::max_element(g.extent, g.extent + kGridRows);
}

// The window is the size the layout needs (a 24-line host screen shows whole, its error line
// included), up to the screen's: beyond that its scroll panel scrolls to the rest.
int SRTRC_WindowHeight(const BuildModel* m) {
    long long used = SRTRC_PanelHeight();
    return SRTRC_Int(std::min<long long>(used + (MDL_ControlCount(m) != 0 ? 20 : 10), kScreenHeight));
}

int SRTRC_WindowWidth(const BuildModel* m) {
    long long widest = SRTRC_PanelWidth();
    if (MDL_ControlCount(m) != 0) return SRTRC_Int(std::min<long long>(widest + 20, kScreenWidth));
    return SRTRC_Int(std::min<long long>(widest <= 600 ? widest : widest + 10, kScreenWidth));
}

int SRTRC_WarnBeyondWindow(int width, int height) {
    int warned = 0;
    for (const GridBox& b : S_Grid().boxes) {
        if (b.x + b.width <= width && b.y + b.height <= height) continue;
        motbkit::Trace("WARNING - %s lies beyond what the window shows (%dx%d) and is reached by scrolling.\n", b.name.c_str(),
                       width, height);
        UTIL_ErrorLog("a", 1, "SRTRC", "WARNING - %s lies beyond what the window shows (%dx%d) and is reached by scrolling",
                      b.name.c_str(), width, height);
        MOTB_IncrWarnCount();
        ++warned;
    }
    return warned;
}

long long SRTRC_FitRow(long long width) { return std::min<long long>(width, kGridWidth - 20); }

long long SRTRC_FitRowWarned(const std::string& field, long long width) {
    long long fitted = SRTRC_FitRow(width);
    if (fitted < width) {
        motbkit::Trace("WARNING - %s is %lld pixels wide, more than a row holds: %lld written.\n", field.c_str(), width,
                       fitted);
        UTIL_ErrorLog("a", 1, "SRTRC", "WARNING - %s is %lld pixels wide, more than a row holds: %lld written",
                      field.c_str(), width, fitted);
        MOTB_IncrWarnCount();
    }
    return fitted;
}

namespace {

motbkit::Font S_ColumnFont(AtkRecord* atk, const BuildModel* m, int i) {
    return MDL_GetColumnKey(m, i) == 1 ? ATK_GetKeyFont(atk) : ATK_GetDataFont(atk);
}

long long S_CeilHalf(long long v) { return v >= 0 ? (v + 1) / 2 : v / 2; }

}  // namespace

int SRTRC_RecvWinWidth(AtkRecord* atk, const BuildModel* m) {
    SrtrcState& st = SRTRC_State();
    long long labels = 0, edits = 0;
    for (int i = 1; i <= MDL_ColumnCount(m); ++i) {
        motbkit::Font f = S_ColumnFont(atk, m, i);
        labels = std::max<long long>(labels, ATK_TextWidth(SRTRC_Text(MDL_GetColumnLabel(m, i)), f));
        edits = std::max<long long>(edits, static_cast<long long>(MDL_GetColumnWidth(m, i)) * ATK_FontMetric(f) + 8);
    }
    long long w = std::max(labels + edits + 47, 260LL);
    st.labelX = SRTRC_Int(S_CeilHalf(w - labels - edits));
    st.buttonBaseX = SRTRC_Int(S_CeilHalf(w - 230));
    st.widestLabel = SRTRC_Int(labels);
    st.recvWidth = SRTRC_Int(w);
    return st.recvWidth;
}

int SRTRC_RecvWinHeight(AtkRecord* atk, const BuildModel* m) {
    SrtrcState& st = SRTRC_State();
    long long h = 15 + 2 * (static_cast<long long>(ATK_FontHeight(ATK_GetDefFont(atk))) + 10) + 25 + 15;
    for (int i = 1; i <= MDL_ColumnCount(m); ++i) h += ATK_FontHeight(S_ColumnFont(atk, m, i)) + 5;
    st.recvHeight = SRTRC_Int(h);
    return st.recvHeight;
}
