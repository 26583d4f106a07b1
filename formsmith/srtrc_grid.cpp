// The layout grid: header controls, their labels and the list panel are placed row by row, left
// to right, on the rows their definition asks for (with or without positioning, so controls never
// pile up on one spot), and the window, scroll panel and receive window are sized from the result.
#include <algorithm>

#include "formsmith/srtrc.h"

namespace {

constexpr int kLastRow = kGridRows - 1;

LayoutGrid& S_Grid() { return SRTRC_State().grid; }

int S_Row(int coordY) { return std::clamp(coordY, 0, kLastRow); }

// Marks the rows below r that an item of height h covers; the grid's last row is the limit, the
// item's lower edge is kept for the panel's height.
void S_CoverRowsBelow(int r, long long h) {
    SRTRC_NoteBottom(static_cast<long long>(r) * kGridRowHeight + h);
    for (long long y = kGridRowHeight; y < h && r < kLastRow; y += kGridRowHeight) S_Grid().occupied[++r] = true;
}

// Moves down from row r until a row takes width w (plus the gap); the coordinate follows.
int S_FindRow(BuildModel* m, int n, int r, long long w) {
    LayoutGrid& g = S_Grid();
    while ((g.extent[r] + w + 10 > kGridWidth || g.occupied[r]) && r < kLastRow) {
        g.occupied[r] = true;
        ++r;
        MDL_SetCoordY(m, n, r);
    }
    return r;
}

}  // namespace

void SRTRC_ResetGrid() {
    LayoutGrid& g = S_Grid();
    for (int r = 0; r < kGridRows; ++r) {
        g.extent[r] = 10;
        g.occupied[r] = false;
    }
    g.bottom = 0;
}

void SRTRC_NoteBottom(long long y) { S_Grid().bottom = std::max(S_Grid().bottom, y); }

int SRTRC_PlaceControl(BuildModel* m, int n) {
    LayoutGrid& g = S_Grid();
    int r = S_Row(MDL_GetCoordY(m, n));
    if (r != MDL_GetCoordY(m, n)) MDL_SetCoordY(m, n, r);
    long long w = MDL_GetPosX(m, n);
    r = S_FindRow(m, n, r, w);
    int x = g.extent[r];
    g.extent[r] = SRTRC_Int(x + w + 10);
    S_CoverRowsBelow(r, MDL_GetPosY(m, n));
    return x;
}

int SRTRC_PlaceLabel(BuildModel* m, int n, long long fieldWidth) {
    LayoutGrid& g = S_Grid();
    int r = S_Row(MDL_GetCoordY(m, n));
    if (r != MDL_GetCoordY(m, n)) MDL_SetCoordY(m, n, r);
    long long w = MDL_GetPosX(m, n);
    long long e = fieldWidth + 10;
    if (w + e + 20 > kGridWidth) e = 0;
    r = S_FindRow(m, n, r, w + e);
    int x = g.extent[r];
    g.extent[r] = SRTRC_Int(x + w + 10);
    S_CoverRowsBelow(r, MDL_GetPosY(m, n));
    return x;
}

int SRTRC_PlaceListPanel(BuildModel* m) {
    LayoutGrid& g = S_Grid();
    bool controls = MDL_ControlCount(m) != 0;
    long long w = MDL_GetPosX(m, 0);
    for (;;) {
        int r = controls ? S_Row(MDL_GetCoordY(m, 0)) : 0;
        int x = controls ? g.extent[r] : 10;
        if ((x + w + 10 > kGridWidth || g.occupied[r]) && controls && r < kLastRow) {
            g.occupied[r] = true;
            MDL_SetCoordY(m, 0, r + 1);
            continue;
        }
        g.extent[r] = SRTRC_Int(x + w + 10);
        S_CoverRowsBelow(r, MDL_GetPosY(m, 0));
        return x;
    }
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

int SRTRC_WindowHeight(const BuildModel* m) {
    int used = SRTRC_PanelHeight();
    if (MDL_ControlCount(m) != 0) return used <= 380 ? used + 20 : 400;
    return used <= 380 ? used + 10 : 390;
}

int SRTRC_WindowWidth(const BuildModel* m) {
    int widest = SRTRC_PanelWidth();
    if (MDL_ControlCount(m) != 0) return widest <= 600 ? widest + 20 : 620;
    return widest <= 600 ? widest : 610;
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
