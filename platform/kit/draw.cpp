// The drawing pass: 212 to each visible cell of a list box (headings when it has them) and each
// shown node of a tree view, with what the procedures draw (LBOX_DrawText, DRAW_) recorded and
// journaled one line per row or node; and the DRAW_ calls themselves.
#include "platform/kit/draw.h"
#include "platform/kit/kittest.h"

#include <algorithm>


using kitcore::K;

namespace {

kitcore::DrawTarget* g_target = nullptr;

std::string S_Rect(const VOBJ_Rect* r) {
    if (!r) return "-";
    return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
           std::to_string(r->bottom);
}

// Sends 212 for one target and answers what was drawn, items joined by blanks.
std::string S_DrawOne(kitcore::DrawTarget& target, void* data) {
    kitcore::DrawTarget* outer = g_target;
    g_target = &target;
    kitcore::Guarded("draw", [&] { RES_NotifyData(target.object, KEV_CELL_DRAW, data); });
    g_target = outer;
    std::string out;
    for (const std::string& item : target.items) out += (out.empty() ? "" : " ") + item;
    return out;
}

// The open cell editor is drawn over its cell: once the person typed into it, the cell shows the
// editor's text in place of the text the procedure drew there.
void S_OverEditedCell(void* lbox, kitcore::DrawTarget& target) {
    if (!LBOX_IsEditorOpen(lbox)) return;
    int row = 0, col = 0;
    LBOX_GetEditCell(lbox, &row, &col);
    if (row != target.row || col != target.col) return;
    const std::string typed = LBOX_GetEditText(lbox);
    if (typed == LBOX_GetText(lbox, row, col)) return;
    auto text = std::find_if(target.items.begin(), target.items.end(), [](const std::string& item) { return !item.empty() && item[0] == '"'; });
    if (text != target.items.end())
        *text = kitcore::Quote(typed);
    else
        target.items.insert(target.items.begin(), kitcore::Quote(typed));
}

void S_DrawList(void* lbox, const std::string& name, std::vector<std::string>& lines) {
    int firstRow = kitcore::LboxRowHasContent(lbox, 0) ? 0 : 1;
    int firstCol = kitcore::LboxColHasContent(lbox, 0) ? 0 : 1;
    for (int r = firstRow; r <= LBOX_GetNRows(lbox) && kitcore::IsLive(lbox); ++r) {
        std::string line = "draw " + name + " row " + std::to_string(r) + ":";
        for (int c = firstCol; c <= LBOX_GetNCols(lbox) && kitcore::IsLive(lbox); ++c) {
            kitcore::SetLboxEventCell(lbox, r, c);
            kitcore::DrawTarget target;
            target.object = lbox;
            target.row = r;
            target.col = c;
            std::string drawn = S_DrawOne(target, nullptr);
            if (kitcore::IsLive(lbox) && LBOX_IsEditorOpen(lbox)) {
                S_OverEditedCell(lbox, target);
                drawn.clear();
                for (const std::string& item : target.items) drawn += (drawn.empty() ? "" : " ") + item;
            }
            line += (c > firstCol ? " |" : "") + std::string(" ") + drawn;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
}

// The shown nodes (children of the root and of expanded nodes) in order, with their depth.

void S_DrawTree(void* tview, const std::string& name, std::vector<std::string>& lines) {
    std::vector<std::pair<TVIEW_Node*, int>> shown;
    kitcore::ExpandedNodes(tview, TVIEW_GetRoot(tview), 0, shown);
    for (size_t i = 0; i < shown.size(); ++i) {
        // A procedure may change the tree while it draws: only nodes still shown are drawn.
        if (i > 0) {
            std::vector<std::pair<TVIEW_Node*, int>> now;
            if (!kitcore::IsLive(tview)) return;
            kitcore::ExpandedNodes(tview, TVIEW_GetRoot(tview), 0, now);
            bool still = false;
            for (const auto& entry : now) still = still || entry.first == shown[i].first;
            if (!still) continue;
        }
        kitcore::DrawTarget target;
        target.object = tview;
        target.node = shown[i].first;
        std::string drawn = S_DrawOne(target, shown[i].first);
        lines.push_back("draw " + name + " " + std::string(static_cast<size_t>(shown[i].second) * 2, ' ') + drawn);
    }
}

}  // namespace

namespace kitcore {

DrawTarget* CurrentDraw() { return g_target; }

void ExpandedNodes(void* tview, TVIEW_Node* parent, int depth, std::vector<std::pair<TVIEW_Node*, int>>& out) {
    for (TVIEW_Node* node = TVIEW_GetRelative(tview, parent, TVIEW_FIRST_CHILD, 0); node;
         node = TVIEW_GetRelative(tview, node, TVIEW_NEXT, 0)) {
        out.emplace_back(node, depth);
        if (TVIEW_IsExpanded(node)) ExpandedNodes(tview, node, depth + 1, out);
    }
}

void DrawRecord(const std::string& item) {
    if (g_target) g_target->items.push_back(item);
}

void DrawTextItem(const std::string& text) {
    if (!g_target) return;
    g_target->items.push_back(Quote(text));
    g_target->texts.push_back(text);
}

bool DrawnCellText(void* lbox, int row, int col, std::string* text) {
    Pin pin;
    SetLboxEventCell(lbox, row, col);
    DrawTarget target;
    target.object = lbox;
    target.row = row;
    target.col = col;
    S_DrawOne(target, nullptr);
    if (target.texts.empty()) return false;
    std::string joined;
    for (const std::string& t : target.texts) joined += (joined.empty() ? "" : " ") + t;
    if (text) *text = joined;
    return true;
}

std::vector<std::string> DrawPass(void* object, const std::string& name) {
    Pin pin;
    std::vector<std::string> lines;
    if (IsA(object, LBOX_Class())) {
        S_DrawList(object, name, lines);
    } else if (IsA(object, TVIEW_Class())) {
        S_DrawTree(object, name, lines);
    } else {
        DrawTarget target;
        target.object = object;
        lines.push_back("draw " + name + ": " + S_DrawOne(target, nullptr));
    }
    for (const std::string& line : lines) kit::JournalLine(line);
    return lines;
}

std::vector<std::string> DrawItems(void* object, int row, int col, TVIEW_Node* node) {
    Pin pin;
    DrawTarget target;
    target.object = object;
    target.row = row;
    target.col = col;
    target.node = node;
    if (!node && IsA(object, LBOX_Class())) SetLboxEventCell(object, row, col);
    S_DrawOne(target, node);
    return target.items;
}

}  // namespace kitcore

int DRAW_Begin(void* /*object*/) { return 1; }
void DRAW_End(void* /*object*/) {}
void DRAW_Erase(void* /*object*/, const VOBJ_Rect* rect) { kitcore::DrawRecord("erase(" + S_Rect(rect) + ")"); }
void DRAW_FrameRect(void* /*object*/, const VOBJ_Rect* rect) { kitcore::DrawRecord("frame(" + S_Rect(rect) + ")"); }

void DRAW_Image(void* /*object*/, void* image, const VOBJ_Rect* rect) {
    std::string name = image ? RES_GetName(image) : "";
    kitcore::DrawRecord("image(" + (name.empty() ? std::string("?") : name) + " " + S_Rect(rect) + ")");
}

void DRAW_Text(void* /*object*/, const char* text) { kitcore::DrawTextItem(text ? text : ""); }

namespace kit {

std::vector<std::string> Draw(const std::string& dottedName) {
    void* object = Find(dottedName);
    if (!object) return {};
    return kitcore::DrawPass(object, dottedName);
}

}  // namespace kit
