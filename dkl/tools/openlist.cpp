// The open-window list: a modal list of the desktop's open windows, from which the user brings one
// forward or closes several at once. The navigator and the error box are never closed from here,
// and the error box is only brought forward when it holds messages.
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/shell/nmbar.h"
#include "dkl/tools/openlist.h"
#include "wkres/wkres_access.h"

namespace {

using dkl_bits::FindNamed;

// List cells hold bare window pointers that may outlive their windows. This compares the address
// with the main window's children, counted from 1, without touching the candidate, so it must come
// before any other use of such a pointer.
bool S_IsChildOfMain(void* candidate) {
    void* mainWin = WMGR_GetMainWin();
    for (int i = 1; mainWin && i <= WIN_GetChildCount(mainWin); ++i)
        if (WIN_GetChild(mainWin, i) == candidate) return true;
    return false;
}

// Writes one window pointer per row from row 1 down, in child order. It moves the current cell as
// it goes, so callers set it back to row 1 afterwards.
void S_FillOpenList(void* lbox) {
    void* mainWin = WMGR_GetMainWin();
    LBOX_SetCurCell(lbox, 1, 1);
    for (int i = 1; mainWin && i <= WIN_GetChildCount(mainWin); ++i) {
        LBOX_SetValue(lbox, reinterpret_cast<intptr_t>(WIN_GetChild(mainWin, i)));
        LBOX_GoDown(lbox);
    }
}

std::string S_Title(void* window) { return WIN_GetTitle(window) ? WIN_GetTitle(window) : ""; }

void S_OpenListMessage(void* window, const std::string& text) {
    void* field = FindNamed(window, "STEd1");
    TED_SetText(field, text.c_str());
    // An empty text only clears the field; a message is also selected.
    if (!text.empty()) TED_SelectAll(field);
}

std::vector<int> S_SelectedRows(void* lbox) {
    std::vector<int> rows;
    for (int row = 1; row <= LBOX_GetNRows(lbox); ++row)
        if (LBOX_IsSelected(lbox, row, 1)) rows.push_back(row);
    return rows;
}

bool S_NoErrorMessages() {
    auto* content = static_cast<EBoxContent*>(CWIN_GetEBoxContent(WMGR_GetMainWin()));
    return ARR_Count(content) <= 1;   // the heading row only
}

int S_Activate(void* button, int) {
    void* window = VOBJ_GetWindow(button);
    void* lbox = FindNamed(window, "LBox1");
    S_OpenListMessage(window, "");
    // With nothing selected, the current row is selected and used instead.
    if (S_SelectedRows(lbox).empty() && LBOX_GetCurRow(lbox) > 0) LBOX_SelectCur(lbox);
    if (S_SelectedRows(lbox).size() > 1) {
        S_OpenListMessage(window, " Cannot activate multiple windows. Please select one. ");
        return 1;
    }
    int row = LBOX_GetCurRow(lbox);
    void* chosen = row > 0 ? reinterpret_cast<void*>(LBOX_GetCellValue(lbox, row, 1)) : nullptr;
    // An empty row, or a window closed in the meantime, leaves the list open without a message.
    if (!chosen || !S_IsChildOfMain(chosen)) return 1;
    if (S_Title(chosen) == "Messages" && S_NoErrorMessages()) {
        S_OpenListMessage(window, " No error messages. Cannot open messages window. ");
        return 1;
    }
    // The window pointer itself is the modal result; S_CloseList ends with 0, which OPEN_LoadShow
    // reads as no choice.
    WIN_EndModal(window, reinterpret_cast<intptr_t>(chosen));
    return 1;
}

int S_CloseList(void* button, int) {
    WIN_EndModal(VOBJ_GetWindow(button), 0);
    return 1;
}

int S_CloseWindows(void* button, int) {
    void* window = VOBJ_GetWindow(button);
    void* lbox = FindNamed(window, "LBox1");
    std::string message = "  ";
    S_OpenListMessage(window, "");
    bool navigatorMet = false, messagesMet = false;
    // The row numbers are collected before the first close and stay valid, because the cells are
    // not rewritten until the loop is over.
    for (int row : S_SelectedRows(lbox)) {
        void* target = reinterpret_cast<void*>(LBOX_GetCellValue(lbox, row, 1));
        // Checked again for each row, since closing an earlier window may have removed this one
        // too.
        if (!target || !S_IsChildOfMain(target)) continue;
        std::string title = S_Title(target);
        if (title == "Navigator" || title == "Messages") {
            // Taken before the flag is set: the first refused window is named alone, and once both
            // have been met the joint message replaces it.
            bool first = !navigatorMet && !messagesMet;
            (title == "Navigator" ? navigatorMet : messagesMet) = true;
            if (first) message = " " + title + " cannot be closed. ";
            else if (navigatorMet && messagesMet) message = " Messages and Navigator cannot be closed. ";
            continue;
        }
        NMBAR_CloseWindow(target);
    }
    S_OpenListMessage(window, message);
    // All rows are cleared because the refill covers only the windows that remain: if 2 of 5 were
    // closed, rows 4 and 5 would still hold old pointers.
    for (int row = 1; row <= LBOX_GetNRows(lbox); ++row) LBOX_SetCellValue(lbox, row, 1, 0);
    LBOX_UnselectAll(lbox);
    S_FillOpenList(lbox);
    VOBJ_Redraw(lbox, 0);
    LBOX_SetCurCell(lbox, 1, 1);
    LBOX_SelectCur(lbox);
    return 1;
}

int S_DrawRow(void* lbox, int) {
    LBOX_DrawInfo info{};
    if (!LBOX_GetCurDrawInfo(lbox, &info)) return 1;
    void* shown = reinterpret_cast<void*>(LBOX_GetCellValue(lbox, info.row, info.col));
    // The title is read at drawing time, and a row whose window is gone is drawn blank. The
    // temporary string lives until the call ends, so its c_str() is valid throughout.
    LBOX_DrawText(lbox, shown && S_IsChildOfMain(shown) ? S_Title(shown).c_str() : "");
    return 1;
}

// The kit handles the key first; selecting afterwards makes the selection follow the current cell,
// which is the row that S_Activate reads.
int S_KeyNfy(void* lbox, int event) {
    int result = LBOX_DefNfy(lbox, event);
    LBOX_SelectCur(lbox);
    return result;
}

}  // namespace

void* OPEN_LoadShow() {
    RES_LoadModule("Open", "Open.DAT");   // nothing to do once loaded
    void* window = WIN_Load("Open", "Win1");
    if (!window) return nullptr;
    WIN_AddNfyHandler(window, "PBut1", 150, S_Activate);
    WIN_AddNfyHandler(window, "PBut2", 150, S_CloseList);
    WIN_AddNfyHandler(window, "PBut3", 150, S_CloseWindows);
    WIN_AddNfyHandler(window, "LBox1", 212, S_DrawRow);
    WIN_AddNfyHandler(window, "LBox1", 106, S_KeyNfy);
    WIN_Init(window);
    S_FillOpenList(FindNamed(window, "LBox1"));
    LBOX_SetCurCell(FindNamed(window, "LBox1"), 1, 1);
    void* chosen = reinterpret_cast<void*>(WIN_RunModal(window));
    // The list is closed before the chosen window is selected; the result is a plain pointer and
    // does not depend on the list.
    WIN_Close(window);
    if (chosen) {
        WIN_Select(chosen);
        if (void* active = WPNL_GetActive(WMGR_GetMainPanel()); active && active != chosen) WIN_Show(active);
    }
    return chosen;
}
