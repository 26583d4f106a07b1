// Multi-line text fields: their own keys and presses before the text edit's. Up and Down move the
// caret a line, Page Up and Page Down a field's height of lines, Ctrl+Home and Ctrl+End to the
// start and end of the text (with Shift the selection follows); the drawing keeps the caret's line
// in view. A press on the scroll bar scrolls a field's height up or down, the wheel three lines.
#include "platform/kit/internal.h"
#include "platform/kit/render.h"
#include "platform/kit/utf8.h"

#include <algorithm>

using kitcore::K;

namespace {

// The caret's new place for a key, or -1 for a key that is not the field's.
int S_Target(KitObject* k, const kitdraw::Box& box, int key, unsigned mods) {
    const std::string& text = k->text;
    int cursor = std::clamp(TED_GetCursor(k->self), 0, static_cast<int>(text.size()));
    bool ctrl = (mods & EVT_MOD_CTRL) != 0;
    if (ctrl && key == KEY_CODE_HOME) return 0;
    if (ctrl && key == KEY_CODE_END) return static_cast<int>(text.size());
    if (ctrl) return -1;
    int step = key == KEY_CODE_UP ? -1 : key == KEY_CODE_DOWN ? 1 : 0;
    int page = std::max(1, kitdraw::FieldRowsShown(box) - 1);
    if (key == KEY_CODE_PAGE_UP) step = -page;
    if (key == KEY_CODE_PAGE_DOWN) step = page;
    if (!step) return -1;
    std::vector<kitdraw::TextSpan> lines = kitdraw::FieldLines(k, box);
    int line = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].start <= static_cast<size_t>(cursor)) line = static_cast<int>(i);
    int to = std::clamp(line + step, 0, static_cast<int>(lines.size()) - 1);
    if (to == line) return step < 0 ? 0 : static_cast<int>(text.size());   // past the first or last line
    // The same column of bytes on the line reached, at a character's start.
    size_t column = static_cast<size_t>(cursor) - lines[static_cast<size_t>(line)].start;
    const kitdraw::TextSpan& target = lines[static_cast<size_t>(to)];
    size_t at = std::min(target.start + column, target.end);
    return static_cast<int>(kitcore::Utf8Boundary(text, at));
}

bool S_Key(void* field) {
    KitObject* k = K(field);
    kitdraw::Box box;
    if (!kitdraw::DrawnBox(k, &box)) return false;
    unsigned mods = EVT_GetModifiers();
    int to = S_Target(k, box, EVT_GetKey(), mods);
    if (to < 0) return false;
    VOBJ_ConsumeKey(field);
    if (!(mods & EVT_MOD_SHIFT)) {
        TED_SetCursor(field, to);
        return true;
    }
    int start = 0, end = 0;
    TED_GetSel(field, &start, &end);
    int cursor = TED_GetCursor(field);
    int anchor = end <= start ? cursor : (cursor == start ? end : start);
    TED_SetSel(field, anchor, to);
    return true;
}

// A press on the scroll bar (drawn when the lines do not all fit): above its middle a field's
// height up, below it down.
bool S_ScrollBarPress(void* field) {
    KitObject* k = K(field);
    kitdraw::Box box;
    if (!kitdraw::DrawnBox(k, &box)) return false;
    int rows = kitdraw::FieldRowsShown(box);
    int total = static_cast<int>(kitdraw::FieldLines(k, box).size());
    VOBJ_Point p{0, 0};
    VOBJ_GetMousePos(field, &p);
    if (total <= rows || p.x < box.w - 17 || p.x >= box.w || p.y < 0 || p.y >= box.h) return false;
    int& first = kitdraw::FirstRow(k);
    first = std::clamp(p.y < box.h / 2 ? first - rows : first + rows, 1, std::max(1, total - rows + 1));
    VOBJ_ConsumeMouse(field);
    return true;
}

}  // namespace

int MTED_DefNfy(void* field, int event) {
    if (event == KEV_KEY && S_Key(field)) return 1;
    if (event == KEV_MOUSE_DOWN && EVT_GetButton() == 1 && S_ScrollBarPress(field)) return 1;
    return TED_DefNfy(field, event);
}

namespace kitdraw {

void ScrollField(KitObject* field, int lines) {
    Box box;
    if (!DrawnBox(field, &box)) return;
    int rows = FieldRowsShown(box);
    int total = static_cast<int>(FieldLines(field, box).size());
    int& first = FirstRow(field);
    first = std::clamp(first + lines, 1, std::max(1, total - rows + 1));
}

}  // namespace kitdraw
