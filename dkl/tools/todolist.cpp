// The to-do list: rows of a done mark, a date and a task text, kept per user in "<user id>.tdl",
// a sequence of 100-byte records (row, mark, date, text) without header. A task whose bytes do
// not fit its record's text field goes on in records of its own (the row number negated, its text
// field only), so a task of 80 characters is kept whole in any script. The rows live in the
// window's list; they are read once when it opens and written (whole, through a temporary file)
// by the save button or a yes to the question when the window closes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/tools/todolist.h"
#include "platform/os/os.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

using dkl_bits::ListOf;

constexpr size_t kRecord = 100, kMarkAt = 4, kDateAt = 6, kTextAt = 16;
constexpr size_t kMarkWidth = 2, kDateWidth = 10, kTextWidth = 84;
constexpr size_t kTaskChars = 80;

struct TodoPath {
    std::string path;
};

std::string S_Path(void* window) {
    auto* holder = static_cast<TodoPath*>(RES_GetClient(window));
    return holder ? holder->path : "";
}

std::string S_RecordField(const unsigned char* record, size_t at, size_t width) {
    const char* p = reinterpret_cast<const char*>(record + at);
    return std::string(p, strnlen(p, width));
}

void S_ReadFile(void* window) {
    std::string bytes;
    if (!os::ReadWholeFile(S_Path(window), bytes)) return;   // none yet: an empty list
    void* list = ListOf(window);
    int last = 0;   // the row a record of more text goes on
    for (size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
        auto* r = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        int32_t row = static_cast<int32_t>(r[0] | (r[1] << 8) | (r[2] << 16) | (static_cast<uint32_t>(r[3]) << 24));
        if (row < 0 && -row == last) {
            std::string text = LBOX_GetText(list, last, 3) ? LBOX_GetText(list, last, 3) : "";
            LBOX_SetText(list, last, 3, (text + S_RecordField(r, kTextAt, kTextWidth)).c_str());
            continue;
        }
        last = 0;
        if (row < 1 || row > LBOX_MAX_ROWS) continue;
        last = row;
        LBOX_SetText(list, row, 1, S_RecordField(r, kMarkAt, kMarkWidth).c_str());
        LBOX_SetText(list, row, 2, S_RecordField(r, kDateAt, kDateWidth).c_str());
        LBOX_SetText(list, row, 3, S_RecordField(r, kTextAt, kTextWidth).c_str());
    }
}

// How many bytes of the text, at most the width, end on a whole UTF-8 character.
size_t S_WholeCharacters(const std::string& text, size_t from, size_t width) {
    size_t end = std::min(text.size(), from + width);
    if (end < text.size())
        while (end > from && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end - from;
}

// The row's record (a field filled to its width keeps no terminator; the reader stops at the
// width), then as many records of more text as the task needs.
std::string S_BuildRecords(int row, const char* mark, const char* date, const std::string& text) {
    auto record = [](int number, const char* markText, const char* dateText, const std::string& part) {
        std::string r(kRecord, '\0');
        for (int i = 0; i < 4; ++i)
            r[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(number) >> (8 * i)) & 0xFF);
        std::memcpy(&r[kMarkAt], markText, strnlen(markText, kMarkWidth));
        std::memcpy(&r[kDateAt], dateText, strnlen(dateText, kDateWidth));
        std::memcpy(&r[kTextAt], part.data(), part.size());
        return r;
    };
    size_t first = S_WholeCharacters(text, 0, kTextWidth);
    std::string out = record(row, mark, date, text.substr(0, first));
    for (size_t at = first; at < text.size();) {
        size_t n = S_WholeCharacters(text, at, kTextWidth);
        if (n == 0) break;   // not UTF-8 at all: the bytes that fitted are kept
        out += record(-row, "", "", text.substr(at, n));
        at += n;
    }
    return out;
}

bool S_WriteFile(void* window) {
    void* list = ListOf(window);
    std::string bytes;
    for (int row = 1; row <= LBOX_GetNRows(list); ++row)
        if (LBOX_HasText(list, row, 1)) {
            const char* text = LBOX_GetText(list, row, 3);
            bytes += S_BuildRecords(row, LBOX_GetText(list, row, 1), LBOX_GetText(list, row, 2), text ? text : "");
        }
    if (os::WriteWholeFile(S_Path(window), bytes)) return true;
    std::string text = "Error opening file " + S_Path(window);
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text.c_str());
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    return false;
}

bool S_SaveWithWait(void* window) {
    void* mainWin = WMGR_GetMainWin();
    if (LBOX_IsEditing(ListOf(window))) LBOX_EndEditing(ListOf(window));
    WMGR_SetWaitState(mainWin, 1);
    bool saved = S_WriteFile(window);
    WMGR_SetWaitState(mainWin, 0);
    return saved;
}

void S_Unregister() { CWIN_SetTodoListWin(WMGR_GetMainWin(), nullptr); }

int S_TodoWindowNfy(void* window, int event) {
    if (event == KEV_ACTIVATE) {
        int r = WIN_DefNfy(window, event);
        if (void* mainWin = WMGR_GetMainWin()) RES_NotifyData(mainWin, 10046, window);
        return r;
    }
    if (event == KEV_CLOSING) {
        if (CWIN_GetTodoListWin(WMGR_GetMainWin()) == window) {
            ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW("Save changes to Todo List?");
            int answer = ALRTW_Process(alert, nullptr);
            ALRTW_Release(alert);
            if (answer == ALRTW_CANCEL) return 1;   // Escape: neither, the list stays open with its changes
            if (answer == ALRTW_YES) S_SaveWithWait(window);
            S_Unregister();
        }
    }
    if (event == KEV_DESTROY) {   // however the window goes (closed, or destroyed with the desktop)
        if (CWIN_GetTodoListWin(WMGR_GetMainWin()) == window) S_Unregister();
        delete static_cast<TodoPath*>(RES_GetClient(window));
        RES_SetClient(window, nullptr);
    }
    return WIN_DefNfy(window, event);
}

// A typed date keeps what its field holds (bytes); a task keeps 80 characters. What is cut is
// cut between characters, and the status bar says so.
std::string S_Fitted(const std::string& typed, size_t limit, bool bytes) {
    size_t end = 0, count = 0;
    while (end < typed.size() && count < limit) {
        size_t next = end + 1;
        while (next < typed.size() && (static_cast<unsigned char>(typed[next]) & 0xC0) == 0x80) ++next;
        if (bytes && next > limit) break;
        end = next;
        count = bytes ? end : count + 1;
    }
    if (end == typed.size()) return typed;
    STBAR_SetMessage1(bytes ? "A date keeps at most 10 characters" : "A task keeps at most 80 characters");
    return typed.substr(0, end);
}

void S_ClearRow(void* list, int row) {
    if (row < 1) return;
    LBOX_SetText(list, row, 1, nullptr);
    LBOX_SetText(list, row, 2, "");
    LBOX_SetText(list, row, 3, nullptr);
}

// The cell after (or before) the current one, row by row, round the list.
void S_StepCell(void* list, bool back) {
    int rows = LBOX_GetNRows(list), cols = 3;
    int row = std::max(1, LBOX_GetCurRow(list)), col = std::max(1, LBOX_GetCurCol(list));
    if (!back) {
        if (col < cols) ++col;
        else {
            col = 1;
            row = row < rows ? row + 1 : 1;
        }
    } else if (col > 1) {
        --col;
    } else {
        col = cols;
        row = row > 1 ? row - 1 : rows;
    }
    LBOX_UnselectAll(list);
    LBOX_SetCurCell(list, row, col);
    LBOX_SelectCur(list);
    LBOX_InvalCur(list);
}

int S_TodoListKey(void* list) {
    int key = EVT_GetKey();
    bool editing = LBOX_IsEditing(list) != 0;
    int col = LBOX_GetCurCol(list), rows = LBOX_GetNRows(list);
    switch (key) {
    case 3: case 25: case 26:
        VOBJ_ConsumeKey(list);
        return 1;
    case 7:
        if (editing && col != 1) LBOX_EndEditing(list);
        // Ctrl+Tab (Ctrl+Shift+Tab) leaves the list for the window's next (previous) control: the
        // person's road to the buttons, as Tab itself steps through the cells.
        if (EVT_GetModifiers() & EVT_MOD_CTRL) return LBOX_DefNfy(list, KEV_KEY);
        S_StepCell(list, (EVT_GetModifiers() & EVT_MOD_SHIFT) != 0);
        if (LBOX_GetCurCol(list) != 1) LBOX_BeginEdit(list);
        VOBJ_ConsumeKey(list);
        return 1;
    case 8:
        if (col != 1 && editing) return LBOX_DefNfy(list, KEV_KEY);
        VOBJ_ConsumeKey(list);
        return RES_Notify(list, KEV_CELL_CLICK);
    case 21: case 22: {
        if (editing) LBOX_EndEditing(list);
        int row = LBOX_GetCurRow(list);
        if (key == 21) row = row > 1 ? row - 1 : rows;
        else row = row < rows ? row + 1 : 1;
        LBOX_UnselectAll(list);
        LBOX_SetCurCell(list, row, std::max(1, col));
        LBOX_SelectCur(list);
        VOBJ_ConsumeKey(list);
        return 1;
    }
    default:
        return LBOX_DefNfy(list, KEV_KEY);
    }
}

int S_TodoListNfy(void* list, int event) {
    switch (event) {
    case KEV_KEY:
        return S_TodoListKey(list);
    case KEV_CREATE: {
        int r = LBOX_DefNfy(list, event);
        S_ReadFile(VOBJ_GetWindow(list));
        return r;
    }
    case KEV_MOUSE_DOWN:
    case KEV_MOUSE_UP:
        LBOX_SelectCell(list, LBOX_GetCurRow(list), LBOX_GetCurCol(list), 0);
        return LBOX_DefNfy(list, event);
    case KEV_CELL_DRAW: {
        LBOX_DrawInfo info{};
        if (!LBOX_GetCurDrawInfo(list, &info) || !LBOX_HasText(list, info.row, info.col)) return LBOX_DefNfy(list, event);
        if (info.col != 1) {
            LBOX_DrawText(list, LBOX_GetText(list, info.row, info.col));
            return 1;
        }
        bool done = std::strcmp(LBOX_GetText(list, info.row, 1), "1") == 0;
        void* icon = RES_Load("Todo", done ? "DefCheckedIcon" : "DefUncheckedIcon");
        LBOX_DrawText(list, icon ? (done ? "[x]" : "[ ]") : "");   // the mark's picture, as text here
        if (icon) RES_Release(icon);
        return 1;
    }
    case KEV_CELL_CLICK: {
        int row = LBOX_GetCurRow(list), col = LBOX_GetCurCol(list);
        if (row < 1) return LBOX_DefNfy(list, event);
        if (col == 1) {
            bool done = LBOX_HasText(list, row, 1) && std::strcmp(LBOX_GetText(list, row, 1), "1") == 0;
            LBOX_SetText(list, row, 1, done ? "0" : "1");
            return 1;
        }
        LBOX_BeginEdit(list);
        VOBJ_ConsumeMouse(list);
        return 1;
    }
    case KEV_EDIT_END: {
        int row = LBOX_GetCurRow(list), col = LBOX_GetCurCol(list);
        const char* typed = LBOX_GetEditText(list);
        std::string text = S_Fitted(typed ? typed : "", col == 2 ? kDateWidth : kTaskChars, col == 2);
        int r = LBOX_DefNfy(list, event);
        LBOX_SetText(list, row, col, text.c_str());
        if (!LBOX_HasText(list, row, 1)) LBOX_SetText(list, row, 1, "0");
        return r;
    }
    default:
        return LBOX_DefNfy(list, event);
    }
}

int S_Button(void* button, int) {
    void* window = VOBJ_GetWindow(button);
    void* list = ListOf(window);
    std::string name = RES_GetName(button);
    int row = LBOX_GetCurRow(list);
    auto endEdit = [&] {
        if (LBOX_IsEditing(list)) LBOX_EndEditing(list);
    };
    if (name == "ClearRow") {
        endEdit();
        S_ClearRow(list, row);
    } else if (name == "Date") {
        endEdit();
        if (row >= 1) {
            void* date = STBAR_GetDateTEd();
            LBOX_SetText(list, row, 2, date && TED_GetText(date) ? TED_GetText(date) : "");
            if (!LBOX_HasText(list, row, 1)) LBOX_SetText(list, row, 1, "0");
        }
        VOBJ_SetFocus(list);
    } else if (name == "Close") {
        S_Unregister();
        WIN_Close(window);
    } else if (name == "SaveClose") {
        if (!S_SaveWithWait(window)) return 1;   // told; the list stays open to be saved again
        S_Unregister();
        WIN_Close(window);
    } else if (name == "Cut" || name == "Copy" || name == "Paste") {
        void* editor = LBOX_IsEditing(list) ? LBOX_GetEditor(list) : nullptr;
        if (!editor) return 1;
        if (name == "Cut") TED_Cut(editor);
        else if (name == "Paste") TED_Paste(editor);
        else {
            TED_Copy(editor);
            TED_Unselect(editor);
        }
    } else if (name == "ClearAll") {
        endEdit();
        for (int r = 1; r <= LBOX_GetNRows(list); ++r) S_ClearRow(list, r);
        LBOX_SetCurCell(list, 1, 1);
    }
    return 1;
}

}  // namespace

void* TODO_LoadShow(const char* userId) {
    void* mainWin = WMGR_GetMainWin();
    if (void* open = CWIN_GetTodoListWin(mainWin)) {
        WIN_Select(open);
        return open;
    }
    // The user id names a file: one plain name, no folder parts.
    if (!userId || !os::IsSafeName(userId, 8)) return nullptr;
    std::string name = std::string(userId) + ".tdl";
    std::string found = os::FileExists(name) ? name : os::FindFile(name, os::SearchPath("HL_PATH"));
    RES_LoadModule("Todo", "Todo.DAT");   // nothing to do once loaded
    void* window = WIN_Load("Todo", "Win1");
    if (!window) return nullptr;
    RES_SetClient(window, new TodoPath{found.empty() ? name : found});
    RES_SetNfy(window, S_TodoWindowNfy);
    for (int event : {KEV_CREATE, KEV_MOUSE_DOWN, KEV_MOUSE_UP, KEV_KEY, KEV_CELL_DRAW, KEV_CELL_CLICK, KEV_EDIT_END})
        WIN_AddNfyHandler(window, "List", event, S_TodoListNfy);
    for (const char* b : {"ClearRow", "Date", "Close", "SaveClose", "Cut", "Copy", "Paste", "ClearAll"})
        WIN_AddNfyHandler(window, b, KEV_PRESS, S_Button);
    if (mainWin) WMGR_SetParentWin(window, mainWin, WMGR_GetMainPanel(), 2);
    WIN_Init(window);
    WIN_Show(window);
    CWIN_SetTodoListWin(mainWin, window);
    return window;
}
