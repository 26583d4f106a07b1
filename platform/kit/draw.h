// The drawing pass inside the kit: while a pass sends 212 to a list box or tree view, the cell or
// node being drawn is the current draw target and DRAW_ and LBOX_DrawText record into it.
#pragma once

#include "platform/kit/internal.h"

#include <string>
#include <utility>
#include <vector>

namespace kitcore {

struct DrawTarget {
    void* object = nullptr;
    int row = 0, col = 0;                // list boxes
    TVIEW_Node* node = nullptr;          // tree views
    std::vector<std::string> items;      // what was drawn, in order
    std::vector<std::string> texts;      // the texts among them, as drawn (not quoted)
    bool defaultDrawn = false;           // the class default drew the cell's own content
};

DrawTarget* CurrentDraw();
// The nodes a tree view shows below parent, in order, each with its depth (depth for parent's
// children): the children of expanded nodes follow their parent.
void ExpandedNodes(void* tview, TVIEW_Node* parent, int depth, std::vector<std::pair<TVIEW_Node*, int>>& out);
// Records an item (a text is recorded quoted; other items as written) into the current target.
void DrawRecord(const std::string& item);
// Records a drawn text: quoted among the items, as it stands among the texts.
void DrawTextItem(const std::string& text);
// The texts a list box's procedure draws in one cell (one 212 for it), joined by blanks; false
// when it drew no text.
bool DrawnCellText(void* lbox, int row, int col, std::string* text);
// How a drawn text colour is recorded: "colour(r,g,b)".
std::string ColourItem(const void* colour);
// Runs the pass over a list box, a tree view or any other object (a single 212) and journals
// one line per row or node; answers the lines.
std::vector<std::string> DrawPass(void* object, const std::string& name);
// What one cell (list boxes: row and col) or node (tree views) draws, without a journal line:
// the renderer paints these items.
std::vector<std::string> DrawItems(void* object, int row, int col, TVIEW_Node* node);

}  // namespace kitcore
