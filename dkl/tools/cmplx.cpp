// The window clipboard of multi-field windows: copy, cut and paste of several named fields at
// once as one text of items (vertical tab, name, vertical tab, value, vertical tab), and the lasso
// rectangle dragged over a window to select the fields it encloses. The desktop keeps one
// CmplxHead; the window's procedure passes the events 10050 to 10056 on to its widgets.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/tools/cmplx.h"
#include "dkl/shell/dkl.h"
#include "wkres/widgets/widgets.h"
#include "platform/rlx/rlx.h"
#include "wkres/widgets/clbox.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres_access.h"

namespace {

// Moves field values between a window and the clipboard, and selects fields by a dragged
// rectangle, through one CmplxHead as shared state. Copy and cut start an empty buffer and notify
// the window; what CMPLX_AppendToEditString adds during that notification becomes the clipboard
// text. Paste sends the text back with an event, and CMPLX_PasteInTedWidget takes out the one
// value that carries the edit's name. CMPLX_TrackRect fills the lasso just for the length of its
// notification, so the lasso tests give a useful answer only while that runs.
constexpr char kTab = '\v';
constexpr int kStartCapacity = 100;
constexpr int kLassoMargin = 5;
constexpr int kClickSlack = 3;
constexpr unsigned kHiddenFlag = 2;

CmplxHead* S_Head(void* window) { return static_cast<CmplxHead*>(CWIN_GetCmplxHead(window)); }

// The capacity counts every byte of the block, while the length leaves out the closing zero. The
// length must therefore stay below the capacity.
void S_NewBuffer(CmplxHead* head) {
    PTR_Dispose(head->buffer);
    head->buffer = static_cast<char*>(PTR_New(kStartCapacity));
    head->buffer[0] = '\0';
    head->capacity = kStartCapacity;
    head->length = 0;
}

// The desktop's head, made on first use; copy and cut start a new empty buffer.
CmplxHead* S_StartCopy(void* window, bool newBuffer) {
    CmplxHead* head = S_Head(window);
    if (!head) {
        head = static_cast<CmplxHead*>(PTR_New(sizeof(CmplxHead)));
        // Must come before S_NewBuffer, which disposes of whatever pointer it finds in the head.
        std::memset(head, 0, sizeof *head);
        head->lasso = static_cast<CmplxRect*>(PTR_New(sizeof(CmplxRect)));
        std::memset(head->lasso, 0, sizeof *head->lasso);
        S_NewBuffer(head);
        CWIN_SetCmplxHead(window, head);
    } else if (newBuffer) {
        // Without newBuffer an existing head keeps its buffer as it is, which may be null after a
        // finished copy.
        S_NewBuffer(head);
    }
    return head;
}

int S_CopyOrCut(void* window, int event) {
    if (!window) return 0;
    CmplxHead* head = S_StartCopy(window, true);
    RES_NotifyData(window, event, nullptr);
    // When no field added itself, an empty text is handed to the clipboard. The buffer is then
    // dropped, and a later append makes a new one.
    CLIP_PutText(head->buffer ? head->buffer : "");
    PTR_Dispose(head->buffer);
    head->buffer = nullptr;
    head->length = head->capacity = 0;
    return 1;
}

// The point is relative to the window, and the right and bottom edges are outside: a window 200
// wide takes x from 0 to 199.
bool S_InContent(void* window, const VOBJ_Point& p) {
    VOBJ_Rect r{};
    VOBJ_GetRect(window, &r);
    return p.x >= 0 && p.y >= 0 && p.x < r.right - r.left && p.y < r.bottom - r.top;
}

int S_Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The widget's rectangle in its window's coordinates.
CmplxRect S_WindowRect(void* widget) {
    VOBJ_Rect own{};
    VOBJ_GetRect(widget, &own);
    CmplxRect r{static_cast<int16_t>(own.left), static_cast<int16_t>(own.top),
                static_cast<int16_t>(own.right - own.left), static_cast<int16_t>(own.bottom - own.top)};
    void* window = VOBJ_GetWindow(widget);
    // Each parent's rectangle is relative to its own parent, so the offsets add up: a widget at
    // (10, 5) in a panel at (20, 30) lies at (30, 35). The window itself is left out, as the
    // result is relative to it.
    for (void* c = RES_GetParent(widget); c && c != window; c = RES_GetParent(c)) {
        VOBJ_Rect cr{};
        VOBJ_GetRect(c, &cr);
        r.x = static_cast<int16_t>(r.x + cr.left);
        r.y = static_cast<int16_t>(r.y + cr.top);
    }
    return r;
}

// Rectangles that only touch do not overlap: one at x 0 with width 10 misses one at x 10. The
// cleared lasso, all zeros, misses any widget whose x or y is zero or more.
bool S_Overlap(const CmplxRect& a, const CmplxRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

int CMPLX_Copy(void* window) { return S_CopyOrCut(window, 10054); }

int CMPLX_Cut(void* window) { return S_CopyOrCut(window, 10053); }

// The result 1 means that a read-only document refused the paste. A paste that was passed on gives
// 0, as do an empty clipboard and a null window.
int CMPLX_Paste(void* window) {
    if (!window) return 0;
    if (RES_GetClass(window) == DWIN_Class()) {
        DTIDOC doc = DWIN_GetDoc(window);
        if (doc && DtiGetAccessMode(doc) == 'R') {
            STBAR_SetMessage1("Document is Read Only");
            STBAR_UnHighLightMsg();
            STBAR_HighLightMsg();
            return 1;
        }
    }
    const char* clip = CLIP_GetText();
    if (clip && *clip) {
        std::string text = clip;   // the widgets may change the text they are given
        RES_NotifyData(window, 10055, text.data());
    }
    return 0;
}

void CMPLX_AppendToEditString(void* window, const char* name, const char* value) {
    CmplxHead* head = S_Head(window);
    if (!head) return;
    if (!head->buffer) S_NewBuffer(head);
    std::string n = name ? name : "", v = value ? value : "";
    // The 3 stands for the item's three separators: name "QTY" with value "12" takes 8 bytes.
    int item = static_cast<int>(n.size() + v.size() + 3);
    int length = head->length + item;
    // Equality also grows the block, to keep a byte for the closing zero. With capacity 100 and
    // length 96, an item of 8 makes the length 104 and the capacity 108. Growing by the item's
    // size is always enough because the old length was below the old capacity.
    if (length >= head->capacity) {
        head->capacity += item;
        head->buffer = static_cast<char*>(PTR_SetSize(head->buffer, head->capacity));
    }
    std::string add = std::string(1, kTab) + n + kTab + v + kTab;
    std::memcpy(head->buffer + head->length, add.data(), add.size());
    head->buffer[length] = '\0';
    head->length = length;
}

int CMPLX_PasteInTedWidget(void* edit, const char* clip, const char* name) {
    if (!edit || !clip || !name) return 0;
    // The separators on both sides make the whole name match, so "NUM" is not found inside
    // "VEND_NUM".
    std::string pattern = std::string(1, kTab) + std::string(name).substr(0, 253) + kTab;
    std::string text = clip;
    size_t at = text.find(pattern);
    if (at == std::string::npos) return 0;
    if (text.back() != kTab) text.back() = kTab;
    // In an item with name "QTY" and value "12" at the start of the text, the separators stand at
    // 0, 4 and 7, and the value is the 2 characters from 5.
    size_t second = text.find(kTab, at + 1);
    size_t third = second == std::string::npos ? std::string::npos : text.find(kTab, second + 1);
    if (third == std::string::npos) return 0;
    TED_SetText(edit, text.substr(second + 1, third - second - 1).c_str());
    RES_NotifyData(edit, 10000, nullptr);
    return 1;
}

int CMPLX_TrackRect(void* window) {
    VOBJ_Point start{};
    VOBJ_GetMousePos(window, &start);
    // A press outside the window's content ends here, before a head is made or tracking begins.
    if (!S_InContent(window, start)) return 0;
    CmplxHead* head = S_StartCopy(window, false);
    VOBJ_Rect wr{};
    VOBJ_GetRect(window, &wr);
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    CmplxRect rect{static_cast<int16_t>(start.x), static_cast<int16_t>(start.y), 1, 1};
    EVT_BeginTrack(window);
    EVT_SetMouseMode(0);
    VOBJ_Point last = start, p{};
    while (EVT_TrackMouse(&p)) {
        if (p.x == last.x && p.y == last.y) continue;
        // Keeps the point as the mouse gave it, before clamping, so the test for movement compares
        // like with like.
        last = p;
        if (!S_InContent(window, p)) {
            p.x = S_Clamp(p.x, 1, width - 1);
            p.y = S_Clamp(p.y, 1, height - 1);
        }
        rect.x = static_cast<int16_t>(std::min(start.x, p.x));
        rect.y = static_cast<int16_t>(std::min(start.y, p.y));
        // Both end points belong to the rectangle, hence the 1: a drag from 10 to 14 is 5 wide,
        // and dragging leftwards gives the same.
        rect.width = static_cast<int16_t>(std::abs(p.x - start.x) + 1);
        rect.height = static_cast<int16_t>(std::abs(p.y - start.y) + 1);
    }
    EVT_EndTrack();
    // Widens the rectangle by 5 on every side, so x 10 with width 5 becomes x 5 with width 15. It
    // may start below zero.
    rect.x = static_cast<int16_t>(rect.x - kLassoMargin);
    rect.y = static_cast<int16_t>(rect.y - kLassoMargin);
    rect.width = static_cast<int16_t>(rect.width + 2 * kLassoMargin);
    rect.height = static_cast<int16_t>(rect.height + 2 * kLassoMargin);
    VOBJ_Redraw(window, 0);
    VOBJ_Point end{};
    VOBJ_GetMousePos(window, &end);
    if (end.x == start.x && end.y == start.y) end = last;   // the release point of the drag
    // Both directions must stay under 3 for a click. A move of 2 by 2 selects nothing, while 3 in
    // one direction alone is a lasso.
    if (std::abs(end.x - start.x) < kClickSlack && std::abs(end.y - start.y) < kClickSlack) {
        *head->lasso = CmplxRect{};
        return 0;
    }
    *head->lasso = rect;
    // The lasso tests compare against the head's rectangle while this runs; it is cleared straight
    // afterwards, so later calls do not match an old drag.
    RES_NotifyData(window, 10052, nullptr);
    *head->lasso = CmplxRect{};
    // The fields the lasso selected can now be copied or cut: the Edit menu learns it at once.
    if (void* main = WMGR_GetMainWin()) CWIN_UpdateDynED(main, 0x10);
    return 1;
}

void CMPLX_WinSelected(void* window, int flag) {
    // Only the low 16 bits count, so 0x10000 is taken as zero. Selecting also needs the mouse
    // inside the content, while deselecting is passed on wherever it is.
    if (static_cast<int16_t>(flag) != 0) {
        VOBJ_Point p{};
        VOBJ_GetMousePos(window, &p);
        if (S_InContent(window, p)) RES_NotifyData(window, 10051, nullptr);
    } else {
        RES_NotifyData(window, 10050, nullptr);
    }
}

void CMPLX_DestroyEditHead(void* window) {
    CmplxHead* head = S_Head(window);
    if (!head) return;
    PTR_Dispose(head->buffer);
    PTR_Dispose(head->lasso);
    PTR_Dispose(head);
    // The desktop must forget the freed head; the next copy, cut or lasso then makes a new one.
    CWIN_SetCmplxHead(window, nullptr);
}

// A widget may report a selection (a grid's selected rows) before the desktop's first copy, cut
// or lasso: the head is made then, without a buffer, so that the report is not lost.
void CMPLX_SetMenuEnableFlag(void* window, int flag) {
    CmplxHead* head = S_Head(window);
    if (!head && flag && window) {
        head = S_StartCopy(window, false);
        PTR_Dispose(head->buffer);
        head->buffer = nullptr;
        head->length = head->capacity = 0;
    }
    if (head) head->menuEnable = flag;
}

int CMPLX_GetMenuEnableFlag(void* window) {
    CmplxHead* head = S_Head(window);
    return head ? head->menuEnable : 0;
}

void CMPLX_SetGainFocusFlag(CmplxHead* head, int flag) {
    if (head) head->gainFocus = flag;
}

void CMPLX_TedSetSelection(void* edit, int on) {
    if (!edit) return;
    // With the focus, the edit's text selection alone carries the state. Without it, the selected
    // flag is set or cleared as well, and this is what CMPLX_IsTedSelected reads then.
    if (VOBJ_HasFocus(edit, 0)) {
        if (on) TED_SelectAll(edit);
        else TED_Unselect(edit);
    } else if (on) {
        CTED_SetSelected(edit, 1);
        TED_SelectAll(edit);
    } else {
        CTED_SetSelected(edit, 0);
        TED_Unselect(edit);
    }
    RES_Notify(edit, 109);
}

void CMPLX_TedToggleSelection(void* edit) {
    if (!edit) return;
    if (VOBJ_HasFocus(edit, 0)) {
        int start = 0, end = 0;
        TED_GetSel(edit, &start, &end);
        // Equal ends mean just a caret. A partial selection counts as selected, so toggling
        // removes it and does not extend it.
        if (start == end) TED_SelectAll(edit);
        else TED_Unselect(edit);
        RES_Notify(edit, 109);
    } else {
        // CMPLX_TedSetSelection sends event 109 itself, so it is not sent again here.
        CMPLX_TedSetSelection(edit, CTED_GetSelected(edit) ? 0 : 1);
    }
}

int CMPLX_IsTedSelected(void* edit) {
    if (!edit) return 0;
    if (CTED_GetSelected(edit)) return 1;
    if (!VOBJ_HasFocus(edit, 0)) return 0;
    int start = 0, end = 0;
    TED_GetSel(edit, &start, &end);
    return start != end ? 1 : 0;
}

int CMPLX_IsTedLassoed(void* widget) {
    CmplxHead* head = widget ? S_Head(VOBJ_GetWindow(widget)) : nullptr;
    if (!head || !head->lasso) return 0;
    return S_Overlap(S_WindowRect(widget), *head->lasso) ? 1 : 0;
}

// One hidden object on the way up, by either test, hides the widget. The window's own state is not
// looked at.
int CMPLX_IsWgtVisible(void* widget) {
    void* window = widget ? VOBJ_GetWindow(widget) : nullptr;
    for (void* o = widget; o && o != window; o = RES_GetParent(o))
        if (VOBJ_IsHidden(o) || (VOBJ_GetFlags(o) & kHiddenFlag)) return 0;
    return widget ? 1 : 0;
}

// Selects the view's lines whose cells the lasso meets. The result is 1 on every path, so it does
// not tell whether a cell was hit.
int CMPLX_IsCellLassoed(void* grid) {
    void* window = grid ? VOBJ_GetWindow(grid) : nullptr;
    CmplxHead* head = window ? S_Head(window) : nullptr;
    GTIVIEW view = window && TWIN_IsTWin(window) ? TWIN_GetTableView(window) : nullptr;
    if (!head || !head->lasso || !view) return 1;
    CmplxRect box = S_WindowRect(grid);
    bool visible = CMPLX_IsWgtVisible(grid);
    int rows = CLBOX_GetNumRow(grid), cols = CLBOX_GetNumCol(grid);
    int curRow = 0, curCol = 0;
    LBOX_GetCurCell(grid, &curRow, &curCol);
    bool changed = false;
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= cols; ++col) {
            // The rectangles can be asked for the current cell only, so the loop moves the current
            // cell along, and the user's own is put back at the end.
            LBOX_SetCurCell(grid, row, col);
            VOBJ_Rect cell{}, shown{};
            LBOX_GetCurRects(grid, &cell, &shown);
            CmplxRect r{static_cast<int16_t>(box.x + cell.left), static_cast<int16_t>(box.y + cell.top),
                        static_cast<int16_t>(cell.right - cell.left), static_cast<int16_t>(cell.bottom - cell.top)};
            if (visible && S_Overlap(r, *head->lasso) && GtiGetLineSelectStatus(view, row - 1) != 'S') {
                GtiSetLineSelectStatus(view, row - 1, 'S');
                changed = true;
            }
        }
    if (changed) VOBJ_Redraw(grid, 0);
    LBOX_SetCurCell(grid, curRow, curCol);
    return 1;
}
