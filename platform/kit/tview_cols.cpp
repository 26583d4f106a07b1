// Tree views' default pictures, column widths and header buffers, and showing a node: a second
// family record of the tree view, beside its nodes.
#include "platform/kit/family.h"
#include "platform/kit/internal.h"
#include "platform/kit/tview_detail.h"

#include <map>

namespace {

// Keeps what a tree view holds beside its nodes: four picture slots, and per column a width and a
// header buffer. The columns sit in a map ordered by number, and setting a width or a header makes
// the entry, while the getters only look one up. The record owns the header buffers and disposes
// of them when it goes. TVIEW_ShowNode uses none of this and works on the nodes alone.
struct S_Column {
    int width = 80;
    char* header = nullptr;
};

struct S_TviewCols : FamilyState {
    void* pictures[4] = {nullptr, nullptr, nullptr, nullptr};
    std::map<int, S_Column> columns;
    ~S_TviewCols() override {
        for (auto& [col, c] : columns) PTR_Dispose(c.header);
    }
};

S_TviewCols& S_Cols(const void* tview, const char* call) {
    return kitcore::State<S_TviewCols>(tview, TVIEW_Class(), call);
}

}  // namespace

void TVIEW_SetDefPicture(void* tview, int index, void* picture) {
    S_TviewCols& s = S_Cols(tview, "TVIEW_SetDefPicture");
    if (index >= 0 && index < 4) s.pictures[index] = picture;
}

void* TVIEW_GetDefPicture(const void* tview, int index) {
    S_TviewCols& s = S_Cols(tview, "TVIEW_GetDefPicture");
    return index >= 0 && index < 4 ? s.pictures[index] : nullptr;
}

void TVIEW_SetColWidth(void* tview, int col, int width) {
    if (col >= 1) S_Cols(tview, "TVIEW_SetColWidth").columns[col].width = width;
}

int TVIEW_GetColWidth(const void* tview, int col) {
    S_TviewCols& s = S_Cols(tview, "TVIEW_GetColWidth");
    auto found = s.columns.find(col);
    return found == s.columns.end() ? 80 : found->second.width;
}

// The highest column number, not the number of entries: with only columns 1 and 4 set it returns
// 4.
int TVIEW_GetColCount(const void* tview) {
    S_TviewCols& s = S_Cols(tview, "TVIEW_GetColCount");
    return s.columns.empty() ? 0 : s.columns.rbegin()->first;
}

void TVIEW_SetColHeader(void* tview, int col, char* buffer) {
    if (col < 1) return;
    S_Column& c = S_Cols(tview, "TVIEW_SetColHeader").columns[col];
    // The column takes over the buffer and disposes of the one it held. Setting the same pointer
    // again must keep it, or the column would be left with a freed buffer.
    if (c.header != buffer) PTR_Dispose(c.header);
    c.header = buffer;
}

char* TVIEW_GetColHeader(const void* tview, int col) {
    S_TviewCols& s = S_Cols(tview, "TVIEW_GetColHeader");
    auto found = s.columns.find(col);
    return found == s.columns.end() ? nullptr : found->second.header;
}

void TVIEW_ShowNode(void* tview, TVIEW_Node* node) {
    if (!node) return;
    // Opens the closed ancestors directly, sending no expansion request; the node itself stays as
    // it is.
    for (TVIEW_Node* up = TVIEW_GetRelative(tview, node, TVIEW_PARENT, 0); up && up != TVIEW_GetRoot(tview);
         up = TVIEW_GetRelative(tview, up, TVIEW_PARENT, 0))
        if (!TVIEW_IsExpanded(up)) TVIEW_Expand(tview, up, 1);
}
