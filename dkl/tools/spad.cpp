// The scratch pad in use: the select window that lists the saved entries, and using an entry by
// name, which puts its text on the clipboard and pastes it into the window of the field the user
// came from (each field of a multi-field text takes its own item).
#include <string>

#include "dkl/tools/cmplx.h"
#include "dkl/shell/dkl.h"
#include "dkl/tools/spad.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace {

constexpr const char* kFile = "SPAD.INI";
constexpr size_t kClipChars = 1023;

// Clears the field remembered in the main window, so a later paste cannot land in a field the user
// left earlier.
void S_ForgetDataSelect() { CWIN_SetDataSelectTed(WMGR_GetMainWin(), nullptr); }

// One remembered field takes one paste: it is cleared right after, and the next use fills just the
// clipboard until a field is remembered again.
void S_PasteIntoRemembered() {
    void* mainWin = WMGR_GetMainWin();
    if (void* edit = CWIN_GetDataSelectTed(mainWin)) {
        CMPLX_Paste(VOBJ_GetWindow(edit));
        S_ForgetDataSelect();
    }
}

// Names and values arrive as two parallel arrays joined by index. Row 0 carries the headings, so
// entry i goes to row i + 1.
void S_FillSelectList(void* list) {
    LBOX_Reset(list);
    LBOX_SetText(list, 0, 1, "Field Name");
    LBOX_SetText(list, 0, 2, "Field Data");
    DynArray* names = SPAD_GetSectionVarArray(kFile, "ENTRIES");
    DynArray* values = SPAD_GetSectionValArray(kFile, "ENTRIES");
    for (int i = 0; i < ARR_Count(names); ++i) {
        std::string value = i < ARR_Count(values) ? VSTR_GetStr(static_cast<VStr*>(ARR_Get(values, i))) : "";
        // Works on the copy made for the cell; the stored text keeps its vertical tabs, which a
        // multi-field paste needs.
        for (char& c : value)
            if (c == '\v') c = ' ';
        LBOX_SetText(list, i + 1, 1, VSTR_GetStr(static_cast<VStr*>(ARR_Get(names, i))));
        LBOX_SetText(list, i + 1, 2, value.c_str());
    }
    VSTR_ArrayDispose(names);
    VSTR_ArrayDispose(values);
    if (LBOX_GetNRows(list) > 0) {
        LBOX_SetCurCell(list, 1, 1);
        LBOX_ShowCur(list);
        LBOX_SelectCur(list);
    }
}

// The first argument serves just to find the window, so S_ListEvent can pass the list in place of
// the button.
int S_OkPressed(void* button, int) {
    void* window = VOBJ_GetWindow(button);
    void* list = PANEL_FindObject(window, "List");
    // With nothing selected the window stays open and the remembered field is kept.
    if (!LBOX_GoSelFirst(list)) return 1;
    // Copied into a string of its own before the window that holds the list is closed.
    std::string name = LBOX_GetText(list, LBOX_GetCurRow(list), 1);
    SPAD_NameSelectProc(nullptr, name.c_str());
    // Needed even after the paste above: for a name that is not found, SPAD_NameSelectProc returns
    // early and leaves the field remembered.
    S_ForgetDataSelect();
    STBAR_SetMessage1("");
    WIN_Close(window);
    return 1;
}

int S_Cancel(void* button, int) {
    S_ForgetDataSelect();
    WIN_Close(VOBJ_GetWindow(button));
    return 1;
}

int S_OpenSetup(void* button, int) {
    // Unlike S_Cancel, this keeps the remembered field, so the setup window can still paste into
    // it.
    WIN_Close(VOBJ_GetWindow(button));
    SPAD_Win1LoadInit();
    return 1;
}

int S_ListEvent(void* list, int event) {
    if (event == 10074 || event == 10029) {
        S_FillSelectList(list);
        return 1;
    }
    // On a data row this event acts as OK; on the heading row it falls through to the default
    // handling.
    if (event == 226 && LBOX_GetCurRow(list) > 0) return S_OkPressed(list, 150);
    return LBOX_DefNfy(list, event);
}

}  // namespace

void SPAD_Win2LoadInit() {
    void* mainWin = WMGR_GetMainWin();
    if (CWIN_GetScratchPadWin(mainWin)) {
        STBAR_SetMessage1("Scratch Pad Setup is open - unsaved entries are not listed.");
        STBAR_UnHighLightMsg();
        STBAR_HighLightMsg();
    }
    RES_LoadModule("scpad", "scpad.DAT");   // nothing to do once loaded
    void* window = WIN_Load("scpad", "Win2");
    if (!window) return;
    WIN_AddNfyHandler(window, "OK", 150, S_OkPressed);
    WIN_AddNfyHandler(window, "Cancel", 150, S_Cancel);
    WIN_AddNfyHandler(window, "Setup", 150, S_OpenSetup);
    for (int event : {10074, 10029, 226}) WIN_AddNfyHandler(window, "List", event, S_ListEvent);
    if (mainWin) WIN_SetParent(window, mainWin);
    WIN_SetStyle(window, 1);
    WIN_Init(window);
    void* list = PANEL_FindObject(window, "List");
    // Fills the list through S_ListEvent. It must come before the row count below, which disables
    // OK for an empty list.
    RES_Notify(list, 10074);
    VOBJ_Hide(PANEL_FindObject(window, "Setup"));
    if (LBOX_GetNRows(list) == 0) VOBJ_Disable(PANEL_FindObject(window, "OK"));
    WIN_Show(window);
}

// Looks in the setup window's record while that window is open, so unsaved entries and new names
// count; otherwise it reads the file.
void SPAD_NameSelectProc(void*, const char* name) {
    if (!name) return;
    std::string data;
    bool found = false;
    auto* setup = SPAD_GetIniFile(CWIN_GetScratchPadWin(WMGR_GetMainWin()));
    if (setup) {
        int at = S_SpadFindEntry(&setup->entries, name);
        if (at >= 0) {
            data = setup->entries[static_cast<size_t>(at)].data;
            found = true;
        }
    } else {
        // The result is not checked: the lookup below goes ahead even if the recent list could not
        // be written.
        S_SpadUpdate(kFile, [&](ScratchPadFile* file) { S_SpadAddRecent(file, name, 0); });
        if (std::optional<std::string> text = S_SpadLookupText(kFile, "ENTRIES", name)) {
            data = *text;
            found = true;
        }
    }
    if (!found) return;   // no entry of that name: the clipboard keeps what it holds
    // The clipboard takes 1,023 characters, cut between graphemes; the rest is told, never lost unseen.
    std::string clip = os::Utf8Cut(data, kClipChars);
    CLIP_PutText(clip.c_str());
    // Both sizes are in bytes, so a smaller one means the text was cut; the message counts
    // characters instead.
    if (clip.size() < data.size())
        STBAR_SetHighlightText(("Only the first " + std::to_string(os::Utf8Count(clip)) + " characters of " + name +
                                " were put on the clipboard").c_str());
    S_PasteIntoRemembered();
}
