// The scratch pad's setup window: the entries of "SPAD.INI" as loaded when it opened, made from
// the clipboard, renamed in place, moved, used and removed; nothing reaches the file before
// "Save and close".
#include <cstdlib>
#include <set>
#include <string>

#include "dkl/tools/cmplx.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/tools/spad.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace {

using dkl_bits::ListOf;

// Compared with os::Utf8Count, so the limit is in characters, not bytes.
constexpr int kNameChars = 255;

// The state of one setup window, kept as the window's client data. It owns the file record, and
// S_SetupWindowNfy frees both.
struct SetupRec {
    // An index into entries, where removed ones still count, so it can differ from the list row.
    int current = -1;               // position of the current entry, -1 for none
    ScratchPadFile* file = nullptr;
};

// Passes a null window through as null, which lets SPAD_GetIniFile be called when no setup window
// is open.
SetupRec* S_SetupOf(void* window) { return window ? static_cast<SetupRec*>(RES_GetClient(window)) : nullptr; }
void* S_SetupButton(void* window, const char* name) { return PANEL_FindObject(window, name); }

void S_ClearStatus() {
    STBAR_SetMessage1(" ");
    STBAR_UnHighLightMsg();
}

void S_EnableSetup(void* window, const char* name, bool on) {
    if (void* b = S_SetupButton(window, name)) {
        if (on) VOBJ_Enable(b);
        else VOBJ_Disable(b);
    }
}

// Cells store index + 1. With entry 0 removed, entry 1 stands in row 1 with the value 2, and this
// gives back 1; a value of 0 gives -1, none.
int S_EntryOfRow(void* list, int row) { return static_cast<int>(LBOX_GetCellValue(list, row, 1)) - 1; }

// Up and Down go by rows, not entry indexes, so removed entries at either end do not count. New is
// left alone when there is no current entry, since it needs none.
void S_UpdateButtons(void* window) {
    void* list = ListOf(window);
    SetupRec* rec = S_SetupOf(window);
    int row = LBOX_GetCurRow(list);
    if (row < 1) return;
    if (rec->current < 0) {
        for (const char* b : {"TakeRemove", "Take", "Up", "Down"}) S_EnableSetup(window, b, false);
        return;
    }
    for (const char* b : {"TakeRemove", "Take", "New"}) S_EnableSetup(window, b, true);
    S_EnableSetup(window, "Up", row != 1);
    S_EnableSetup(window, "Down", row != LBOX_GetNRows(list));
}

// Rebuilds the rows from the record, skipping removed entries. As a side effect it makes the first
// listed entry current when there was none, and resets current to -1 when no row is left.
void S_Fill(void* window) {
    void* list = ListOf(window);
    SetupRec* rec = S_SetupOf(window);
    LBOX_Reset(list);
    LBOX_SetText(list, 0, 1, "Field Name");
    LBOX_SetText(list, 0, 2, "Field Data");
    int row = 0;
    for (size_t i = 0; i < rec->file->entries.size(); ++i) {
        const ScratchPadEntry& e = rec->file->entries[i];
        if (e.removed) continue;
        ++row;
        LBOX_SetText(list, row, 1, e.name.c_str());
        LBOX_SetText(list, row, 2, e.data.c_str());
        LBOX_SetCellValue(list, row, 1, static_cast<intptr_t>(i) + 1);
        LBOX_SetCellValue(list, row, 2, static_cast<intptr_t>(i) + 1);
        if (rec->current == -1) rec->current = static_cast<int>(i);
    }
    if (row == 0) rec->current = -1;
}

// Refill: the row of the current entry becomes the current, selected cell.
void S_RefillSetup(void* window) {
    void* list = ListOf(window);
    // Comes before the search, because S_Fill may itself choose the current entry.
    S_Fill(window);
    for (int row = 1; row <= LBOX_GetNRows(list); ++row)
        if (S_EntryOfRow(list, row) == S_SetupOf(window)->current) {
            LBOX_SetCurCell(list, row, 1);
            LBOX_ShowCur(list);
            LBOX_SelectCur(list);
        }
    S_UpdateButtons(window);
}

// How a cell shows multi-field text: a pair of vertical tabs as ", ", any other one as "=".
std::string S_ShownText(const std::string& text) {
    // For example, "Name\vBob\v\vAge\v40" is shown as "Name=Bob, Age=40". Pairs are taken from the
    // left, so three tabs in a row give ", =".
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\v') out += text[i];
        else if (i + 1 < text.size() && text[i + 1] == '\v') {
            out += ", ";
            ++i;
        } else {
            out += "=";
        }
    }
    return out;
}

// Uses the current entry: its text goes to the clipboard and, if a field is remembered, is pasted
// there once. The recent list changes in the record alone and reaches the file with a save.
void S_Use(void* window) {
    SetupRec* rec = S_SetupOf(window);
    if (rec->current < 0) return;
    S_ClearStatus();
    const ScratchPadEntry& e = rec->file->entries[static_cast<size_t>(rec->current)];
    S_SpadAddRecent(rec->file, e.name.c_str(), 0);
    CLIP_PutText(e.data.c_str());
    void* mainWin = WMGR_GetMainWin();
    if (void* edit = CWIN_GetDataSelectTed(mainWin)) {
        CMPLX_Paste(VOBJ_GetWindow(edit));
        CWIN_SetDataSelectTed(mainWin, nullptr);
    }
    VOBJ_SetFocus(ListOf(window));
}

// The entry is marked, not erased, so the indexes of the others stay as they are; the writer and
// the list skip it.
void S_RemoveEntry(void* window) {
    SetupRec* rec = S_SetupOf(window);
    if (rec->current < 0) return;
    auto& entries = rec->file->entries;
    int at = rec->current;
    entries[static_cast<size_t>(at)].removed = 1;
    S_SpadRemoveRecent(rec->file, entries[static_cast<size_t>(at)].name.c_str());
    if (LBOX_IsEditing(ListOf(window))) LBOX_EndEditing(ListOf(window));
    int next = -1;
    if (at > 0) {
        next = at - 1;
        while (next > 0 && entries[static_cast<size_t>(next)].removed) --next;
    } else {
        // Nothing stands before position 0, so the first later entry that is not removed becomes
        // current. If there is none, next stays -1.
        for (size_t i = 1; i < entries.size(); ++i)
            if (!entries[i].removed) {
                next = static_cast<int>(i);
                break;
            }
    }
    rec->current = next;
    S_RefillSetup(window);
}

// Finds the smallest free positive number for a new "FieldName" entry: with "FieldName 1" and
// "FieldName 3" in use it gives 2. Numbers of removed entries are free again.
int S_NextFieldNumber(const ScratchPadFile* file) {
    std::set<long> used;
    for (const ScratchPadEntry& e : file->entries) {
        size_t at = e.removed ? std::string::npos : e.name.find("FieldName");
        if (at == std::string::npos) continue;
        // Searches from "FieldName" onward, so digits earlier in the name are ignored.
        size_t digit = e.name.find_first_of("0123456789", at);
        if (digit == std::string::npos) continue;
        long n = std::strtol(e.name.c_str() + digit, nullptr, 10);
        if (n != 0) used.insert(n);
    }
    long n = 1;
    while (used.count(n)) ++n;
    return static_cast<int>(n);
}

void S_NewFromClipboard(void* window) {
    SetupRec* rec = S_SetupOf(window);
    void* list = ListOf(window);
    S_ClearStatus();
    std::string clip = CLIP_GetText() ? CLIP_GetText() : "";
    // True for an empty clipboard as well as one holding nothing but spaces; no entry is made
    // then.
    if (clip.find_first_not_of(' ') == std::string::npos) {
        VOBJ_SetFocus(list);
        return;
    }
    std::string name = "FieldName " + std::to_string(S_NextFieldNumber(rec->file));
    S_SpadAddEntry(rec->file, S_SpadNewEntry(clip.c_str(), name.c_str()));
    // The end of an edit renames whichever entry is current, so an open edit must end before
    // current moves to the new entry.
    if (LBOX_IsEditing(list)) LBOX_EndEditing(list);
    // Counts on the new entry standing last in entries, just as the cell chosen below is in the
    // last row.
    rec->current = static_cast<int>(rec->file->entries.size()) - 1;
    S_RefillSetup(window);
    LBOX_SetCurCell(list, LBOX_GetNRows(list), 1);
    LBOX_UnselectAll(list);
    LBOX_SelectCur(list);
    // The new entry's name is open for editing: what the user types next names it.
    VOBJ_SetFocus(list);
    LBOX_BeginEdit(list);
    S_UpdateButtons(window);
}

// Gives the current entry the typed name, or leaves it unchanged with a message in the status bar.
// The caller refills the list afterwards, so a refused name also disappears from the cell.
void S_RenameEntry(void* window, const std::string& typed) {
    SetupRec* rec = S_SetupOf(window);
    if (rec->current < 0) return;
    // A name longer than an entry keeps is refused whole, never kept cut: the entry keeps its name.
    if (os::Utf8Count(typed) > static_cast<size_t>(kNameChars)) {
        STBAR_SetMessage1(("Data Name too long: a name holds at most " + std::to_string(kNameChars) + " characters").c_str());
        STBAR_UnHighLightMsg();
        STBAR_HighLightMsg();
        return;
    }
    const std::string& text = typed;
    ScratchPadEntry& e = rec->file->entries[static_cast<size_t>(rec->current)];
    int other = S_SpadFindEntry(&rec->file->entries, text.c_str());
    // Finding the current entry itself is no duplicate: the name was simply left as it was.
    if (other >= 0 && other != rec->current) {
        STBAR_SetMessage1("Duplicate Data Name");
        STBAR_UnHighLightMsg();
        STBAR_HighLightMsg();
        return;
    }
    if (text != e.name) {
        // The recent list holds names, so the new name goes in if the old one was taken out. This
        // has to happen before e.name is overwritten.
        if (S_SpadRemoveRecent(rec->file, e.name.c_str())) S_SpadAddRecent(rec->file, text.c_str(), 0);
        e.name = text;
    }
    S_ClearStatus();
}

// Swaps the current entry with the next one in the direction of step (-1 or 1) that is not
// removed. With A, a removed B and C, moving C up goes from 2 past 1 to 0 and leaves C, B, A.
void S_MoveEntry(void* window, int step) {
    SetupRec* rec = S_SetupOf(window);
    auto& entries = rec->file->entries;
    int at = rec->current, to = at + step;
    while (to >= 0 && to < static_cast<int>(entries.size()) && entries[static_cast<size_t>(to)].removed) to += step;
    // Reached with no current entry or with no neighbour on that side; the order then stays as it
    // is.
    if (at < 0 || to < 0 || to >= static_cast<int>(entries.size())) return;
    std::swap(entries[static_cast<size_t>(at)], entries[static_cast<size_t>(to)]);
    rec->current = to;
    S_RefillSetup(window);
    VOBJ_SetFocus(ListOf(window));
}

// One handler serves the window's buttons and tells them apart by resource name.
int S_SetupPress(void* button, int) {
    void* window = VOBJ_GetWindow(button);
    std::string name = RES_GetName(button);
    SetupRec* rec = S_SetupOf(window);
    if (name == "Take" || name == "TakeRemove") {
        // Using comes before removing, because both work on the current entry and removing moves
        // current to another one.
        S_Use(window);
        if (name == "TakeRemove") {
            S_RemoveEntry(window);
            VOBJ_SetFocus(ListOf(window));
        }
    } else if (name == "New") {
        S_NewFromClipboard(window);
    } else if (name == "Up" || name == "Down") {
        S_MoveEntry(window, name == "Up" ? -1 : 1);
    } else if (name == "SaveClose") {
        // Ends an open edit first, so that a name still being typed can reach the record before it
        // is written.
        if (LBOX_IsEditing(ListOf(window))) LBOX_EndEditing(ListOf(window));
        // A failed write is told in the status bar; the window stays open to be saved again.
        if (!S_SpadWriteFile(rec->file, rec->file->path.c_str())) return 1;
        CWIN_SetDataSelectTed(WMGR_GetMainWin(), nullptr);
        WIN_Close(window);
    } else if (name == "Close") {
        // Nothing is written here: changes since the last save go when S_SetupWindowNfy frees the
        // record.
        CWIN_SetDataSelectTed(WMGR_GetMainWin(), nullptr);
        WIN_Close(window);
    }
    return 1;
}

// Takes the first row with either cell selected as the current entry. With no selection, current
// stays as it was, and the buttons are updated either way.
void S_CurrentFromSelection(void* window) {
    void* list = ListOf(window);
    for (int row = 1; row <= LBOX_GetNRows(list); ++row)
        if (LBOX_IsSelected(list, row, 1) || LBOX_IsSelected(list, row, 2)) {
            S_SetupOf(window)->current = S_EntryOfRow(list, row);
            break;
        }
    S_UpdateButtons(window);
}

int S_SetupListNfy(void* list, int event) {
    void* window = VOBJ_GetWindow(list);
    SetupRec* rec = S_SetupOf(window);
    switch (event) {
    case KEV_MOUSE_DOWN:
    case KEV_MOUSE_UP:
        // Presses and releases of other mouse buttons are swallowed here and never reach the
        // list's default handling.
        if (EVT_GetButton() != 1) return 1;
        return LBOX_DefNfy(list, event);
    case KEV_KEY: {
        int key = EVT_GetKey();
        if ((key == 7 || key == 21 || key == 22) && LBOX_IsEditing(list)) LBOX_EndEditing(list);
        int r = LBOX_DefNfy(list, event);
        // Read after the default handling, which may have moved the selection.
        if (key == 21 || key == 22) S_CurrentFromSelection(window);
        return r;
    }
    case KEV_CELL_DRAW: {
        LBOX_DrawInfo info{};
        if (!LBOX_GetCurDrawInfo(list, &info)) return 1;
        // Cells keep the raw text, and vertical tabs are replaced just for drawing. Data rows are
        // drawn only while there is a current entry.
        if (info.row == 0) LBOX_DrawText(list, info.col == 1 ? "Field Name" : "Field Data");
        else if (rec->current >= 0) LBOX_DrawText(list, S_ShownText(LBOX_GetText(list, info.row, info.col)).c_str());
        return 1;
    }
    case KEV_CELL_CLICK: {
        int row = LBOX_GetCurRow(list), col = LBOX_GetCurCol(list);
        // A click on the name of the entry that is already current and selected opens it for
        // renaming; a click elsewhere goes on to the selection below.
        if (row >= 1 && col == 1 && rec->current == S_EntryOfRow(list, row) && LBOX_IsSelected(list, row, 1)) {
            S_UpdateButtons(window);
            LBOX_BeginEdit(list);
            return 1;
        }
        int r = LBOX_DefNfy(list, event);
        S_CurrentFromSelection(window);
        return r;
    }
    case KEV_EDIT_END: {
        // The typed text is fetched and applied before the default handling ends the edit; the
        // refill then shows the name the record really holds.
        const char* typed = LBOX_GetEditText(list);
        S_RenameEntry(window, typed ? typed : "");
        int r = LBOX_DefNfy(list, event);
        S_RefillSetup(window);
        return r;
    }
    // SPAD_Win1LoadInit sends 10072 itself for the first fill.
    case 10029:
    case 10072:
        S_RefillSetup(window);
        return 1;
    default:
        return LBOX_DefNfy(list, event);
    }
}

int S_SetupWindowNfy(void* window, int event) {
    // Once the user leaves this window, the remembered field no longer counts as the target of a
    // paste.
    if (event == KEV_DEACTIVATE) CWIN_SetDataSelectTed(WMGR_GetMainWin(), nullptr);
    // Closed, or destroyed with the main window at exit without a close: the file's record goes.
    if (event == KEV_CLOSING || event == KEV_DESTROY) {
        if (event == KEV_CLOSING) CWIN_SetScratchPadWin(WMGR_GetMainWin(), nullptr);
        if (SetupRec* rec = S_SetupOf(window)) {
            S_SpadFree(rec->file);
            delete rec;
            // If a destroy event follows the closing one, it finds no record here, so nothing is
            // freed twice.
            RES_SetClient(window, nullptr);
        }
    }
    return WIN_DefNfy(window, event);
}

}  // namespace

// The record still belongs to the setup window, and the pointer is good just until that window
// closes.
ScratchPadFile* SPAD_GetIniFile(void* setupWindow) {
    SetupRec* rec = S_SetupOf(setupWindow);
    return rec ? rec->file : nullptr;
}

void SPAD_Win1LoadInit() {
    void* mainWin = WMGR_GetMainWin();
    // A setup window that is already open is shown again instead of loading a second record, which
    // keeps its unsaved changes.
    if (void* open = CWIN_GetScratchPadWin(mainWin)) {
        WIN_Show(open);
        return;
    }
    // A damaged file is not opened for editing, so a save cannot replace what it holds.
    ScratchPadFile* file = S_SpadLoad("SPAD.INI");
    if (!file) return;
    RES_LoadModule("scpad", "scpad.DAT");   // nothing to do once loaded
    void* window = WIN_Load("scpad", "Win1");
    if (!window) {
        // No window has taken over the record yet, so it is freed here; from RES_SetClient on, the
        // window's handler does that.
        S_SpadFree(file);
        return;
    }
    // Set before the handlers are added and the list is filled, since they reach the record
    // through the window and use it unchecked.
    RES_SetClient(window, new SetupRec{-1, file});
    RES_SetNfy(window, S_SetupWindowNfy);
    for (int event : {int(KEV_MOUSE_DOWN), int(KEV_MOUSE_UP), int(KEV_KEY), int(KEV_CELL_DRAW), int(KEV_CELL_CLICK), int(KEV_EDIT_END), 10029, 10072})
        WIN_AddNfyHandler(window, "List", event, S_SetupListNfy);
    for (const char* b : {"TakeRemove", "Take", "New", "Up", "Down", "SaveClose", "Close"})
        WIN_AddNfyHandler(window, b, KEV_PRESS, S_SetupPress);
    if (mainWin) WIN_SetParent(window, mainWin);
    WIN_SetStyle(window, 1);
    WIN_Init(window);
    RES_Notify(ListOf(window), 10072);
    WIN_Show(window);
    // From here on SPAD_NameSelectProc finds entries in this window's record instead of the file.
    CWIN_SetScratchPadWin(mainWin, window);
}
