// Helpers the settings windows share: sending load and store to a window, the mandatory check,
// the save question, file dialogs, message boxes, sub-windows and dialog windows, ";"-separated
// value lists and the wait cursor.
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/kit/kiterr.h"
#include "platform/os/os.h"
#include "platform/os/protection.h"
#include "prefkit/internal.h"

// The selector goes out by address as the data of PK_EV_STORE, and handlers read it back from
// their notify data, as ICBOX_DefNfy does through PK_Selector. Returns 0 when a jump stopped the
// pass; values stored before the jump stay stored.
int GENOI_StorePages(void* window, int copy) {
    TryFrame frame("genoi");
    try {
        NotifyPagesInWindow(window, &copy, PK_EV_STORE);
        return 1;
    } catch (const os::NonLocalJump& jump) {
        // A jump that ERR_Catched does not accept for this frame is thrown on, so that an
        // enclosing frame can take it. Swallowing it here would cut that frame off.
        if (!ERR_Catched(&frame, jump)) throw;
        return 0;
    }
}

// Loads a single object instead of the pages of a window. S_FollowPanel uses it to fill a linked
// panel it has just shown.
int GENOI_SendLoad(void* object, int copy) {
    TryFrame frame("genoi");
    try {
        RES_NotifyData(object, PK_EV_LOAD, &copy);
        return 1;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        return 0;
    }
}

// Returns 1 when something is missing and the user was told, 0 when there is nothing to report.
// The message stays null unless a handler sets it through the address it is given.
int GENOI_CheckMandatory(void* window) {
    char* message = nullptr;
    RES_NotifyData(window, PK_EV_MANDATORY, &message);
    // The same pointer goes to the window and then to its pages, so one message box covers both.
    NotifyPagesInWindow(window, &message, PK_EV_MANDATORY);
    if (!message) return 0;
    std::string text = std::string("The following fields are mandatory :\n") + message;
    GENOI_ShowInfo(window, text.c_str());
    // The text was copied above, so the message ends here. Handlers must therefore build it in
    // memory that PTR_Dispose can release.
    PTR_Dispose(message);
    return 1;
}

// Returns 1 when the window may close and 0 when it has to stay. No gives 1, Cancel gives 0, and
// Yes gives the result of the save, or 0 if there is no INI or no target name was chosen.
int GENOI_AskSaveINI(void* window, const char* question) {
    WindowClientData* w = PK_WindowData(window);
    IR* ir = w ? w->ini : nullptr;
    int answer = GENOI_AskYesNoCancel(window, question);
    if (answer == 2) {
        if (!ir) return 0;
        char path[IR_PATH_MAX] = "";
        if (IR_IsBlank(ir->fileName)) {
            if (!GENOI_ChooseSaveFile("Please give the target filename", "*.ini", path) || !path[0]) return 0;
        } else {
            std::snprintf(path, sizeof path, "%s", ir->fileName);
        }
        // Edits still held by the controls enter the working copy here; without this step the save
        // would miss them. It comes after the name is settled, so backing out of the file dialog
        // leaves the working copy as it was.
        GENOI_StorePages(window, IR_WORKING);
        // A save that failed (and said so) keeps the window open with its edits.
        return IR_SaveINIFile(ir, path);
    }
    // No keeps the file as it is on disk: nothing of this window was written into it unsaved, and
    // what is there now may be another editor's save.
    if (answer == 1) return 1;
    return 0;
}

// The path buffer must hold IR_PATH_MAX bytes. It is emptied first, so a caller that gets 0 finds
// an empty string and no leftover name.
int GENOI_ChooseFile(const char* title, const char* pattern, char* path) {
    path[0] = '\0';
    FSELW_TypeList* types = FSELW_InitTypeList();
    if (std::strcmp(pattern, "*.ini") == 0) FSELW_AddType(types, "INI Files (*.ini)", "*.INI");
    else FSELW_AddType(types, "PRO Files (*.pro)", "*.PRO");
    FSELW_AddType(types, "ALL Files (*.*)", "*.*");
    char chosen[IR_PATH_MAX] = "";
    int ok = FSELW_SelectFile(title, "*.ini", types, chosen, sizeof chosen);
    FSELW_DisposeTypeList(types);
    if (!ok || !chosen[0]) return 0;
    std::snprintf(path, IR_PATH_MAX, "%s", chosen);
    return 1;
}

// Works like GENOI_ChooseFile but also examines an existing target. The path is filled in after
// the last check, so a read-only file or a refused replacement leaves it empty.
int GENOI_ChooseSaveFile(const char* title, const char* pattern, char* path) {
    path[0] = '\0';
    bool ini = std::strcmp(pattern, "*.ini") == 0;
    FSELW_TypeList* types = FSELW_InitTypeList();
    if (ini) FSELW_AddType(types, "INI Files (*.ini)", "*.INI");
    else FSELW_AddType(types, "PRO Files (*.pro)", "*.PRO");
    FSELW_AddType(types, "All Files (*.*)", "*.*");
    char chosen[IR_PATH_MAX] = "";
    int ok = FSELW_SelectFile(title, ini ? "*.ini" : "*.pro", types, chosen, sizeof chosen);
    FSELW_DisposeTypeList(types);
    if (!ok || !chosen[0]) return 0;
    if (os::FileExists(chosen)) {
        // Asked of the file the name leads to (in whatever letter case it exists), as a save would.
        if (os::IsWriteProtected(chosen)) {
            GENOI_ShowInfo(nullptr, "This file exists and is read-only.\nTo save your changes, use a different filename.");
            return 0;
        }
        const char* ask = "This file already exists.\n\nReplace existing file?";
        // Any answer but OK, including a dismissed alert, counts as a refusal to replace the file.
        if (PK_Alert(ALRTW_DefWarningAlrtW(ask), ask) != ALRTW_OK) return 0;
    }
    std::snprintf(path, IR_PATH_MAX, "%s", chosen);
    return 1;
}

// Turns the alert codes into 2 for Yes, 1 for No and 3 for Cancel. GENOI_AskSaveINI tests these
// numbers, so they must change together.
int GENOI_AskYesNoCancel(void*, const char* text) {
    int answer = PK_Alert(ALRTW_DefAskAlrtW(text), text);
    if (answer == ALRTW_YES) return 2;
    if (answer == ALRTW_NO) return 1;
    if (answer == ALRTW_CANCEL) return 3;
    return answer;
}

int GENOI_AskOkCancel(void*, const char* text) {
    int answer = PK_Alert(ALRTW_DefCautionAlrtW(text), text);
    if (answer == ALRTW_OK) return 1;
    if (answer == ALRTW_CANCEL) return 0;
    return answer;
}

void GENOI_ShowInfo(void*, const char* text) { PK_Alert(ALRTW_DefInfoAlrtW(text), text); }

// The section falls back to the owner's, and to an empty one without an owner. Returns 1 after the
// modal run, 0 if the window did not open or a jump ended it.
int GENOI_RunSubWindow(WindowClientData* owner, const char* module, const char* section, char* title) {
    // Declared outside the try block so that the handler can still close a window that was open
    // when the jump came.
    void* window = nullptr;
    TryFrame frame("genoi");
    try {
        window = PK_OpenSettingsWindow(module, "WinOne", owner, section ? section : owner ? owner->section : "");
        if (!window) return 0;
        if (title) {
            // The first line break is overwritten in the caller's own buffer, so the title must be
            // writable: "User\nData" becomes "User Data".
            if (char* end = std::strchr(title, '\n')) *end = ' ';
            WIN_SetTitle(window, title);
        }
        WIN_RunModal(window);
        WIN_Close(window);
        return 1;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        if (window) WIN_Close(window);
        return 0;
    }
}

// When the module has the named dialog, it is run and its modal result is the list. Otherwise the
// module's STR text becomes a list of one item. Null means that neither gave a result or that a
// jump was caught.
DynArray* GENOI_RunDialog(const char* module, const char* name, WindowClientData* owner) {
    if (GENOI_ResourceExists(module, name)) {
        void* window = nullptr;
        TryFrame frame("genoi");
        try {
            INFY_InstallDialogNfyProcs();
            window = WIN_Load(module, name);
            if (window) NewWindowClientData(window, owner, module);
            // The dialog procedures are needed just for the loading. They are taken back before
            // the null test, so a failed load does not leave them installed for later windows.
            INFY_RestoreNfyProcs();
            if (!window) return nullptr;
            WIN_Init(window);
            auto* result = reinterpret_cast<DynArray*>(WIN_RunModal(window));
            WIN_Close(window);
            return result;
        } catch (const os::NonLocalJump& jump) {
            if (!ERR_Catched(&frame, jump)) throw;
            INFY_RestoreNfyProcs();
            if (window) WIN_Close(window);
            return nullptr;
        }
    }
    const char* text = STR_Load(module, "STR");
    if (!text) return nullptr;
    DynArray* list = ARR_New();
    PK_AppendItem(list, STR_Dup(text, -1));
    return list;
}

// Looks at direct children only. A text field adds its text even when empty, but a choice box
// without a selection adds nothing, so the values after it move up one place.
DynArray* GENOI_CollectValues(void* container) {
    DynArray* list = ARR_New();
    for (int i = 0; i < RES_GetChildCount(container); ++i) {
        void* c = RES_GetChild(container, i);
        if (!c) continue;
        CLASS_Rec* cls = RES_GetClass(c);
        if (CLASS_IsSubclass(cls, TED_TableClass())) {
            PK_AppendItem(list, STR_Dup(TED_GetText(c), -1));
        } else if (CLASS_IsSubclass(cls, CBOX_Class()) && CBOX_GetSelIndex(c) >= 0) {
            // The current text is read at the box's cursor, so the cursor is first moved to the
            // selected item, and it stays there.
            CBOX_GoToIndex(c, CBOX_GetSelIndex(c));
            if (CBOX_IsValid(c)) PK_AppendItem(list, STR_Dup(CBOX_GetCurText(c), -1));
        }
    }
    return list;
}

// Each character of delimiters separates, and empty pieces are dropped: "a;;b;" gives "a" and "b".
// Null text gives null, empty text an empty list. The items are copies, released with
// PK_DisposeTokens.
DynArray* GENOI_SplitList(const char* text, const char* delimiters) {
    if (!text) return nullptr;
    DynArray* list = ARR_New();
    std::string t = text;
    size_t at = 0;
    // For "a;b" the start goes 0, 2, 4 and the loop ends, since the length is 3. A start equal to
    // the length, after a trailing delimiter, finds an empty piece and adds nothing.
    while (at <= t.size()) {
        size_t end = t.find_first_of(delimiters, at);
        if (end == std::string::npos) end = t.size();
        if (end > at) PK_AppendItem(list, STR_Dup(t.substr(at, end - at).c_str(), -1));
        at = end + 1;
    }
    return list;
}

// Removes every exact, case-sensitive match and replaces the caller's string, so older pointers
// into it become invalid. Each item kept is closed by ";": taking "b" out of "a;b;c" leaves
// "a;c;".
void GENOI_RemoveListItem(char** list, const char* item) {
    if (!list || !*list) return;
    DynArray* items = GENOI_SplitList(*list, ";");
    std::string rebuilt;
    for (int i = 0; i < items->count; ++i) {
        const char* it = static_cast<const char*>(items->items[i]);
        if (std::strcmp(it, item) != 0) rebuilt += std::string(it) + ";";
    }
    PK_DisposeTokens(items);
    PTR_Dispose(*list);
    *list = STR_Dup(rebuilt.c_str(), -1);
}

// Compares whole items with case, so "a" is not found in "ab;c". A null list or item counts as not
// found.
int GENOI_ListContains(const char* list, const char* item, const char* delimiters) {
    if (!list || !item) return 0;
    DynArray* items = GENOI_SplitList(list, delimiters);
    int found = 0;
    for (int i = 0; i < items->count && !found; ++i)
        found = std::strcmp(static_cast<const char*>(items->items[i]), item) == 0;
    PK_DisposeTokens(items);
    return found;
}

void GENOI_SetWaitCursor(int flag) {
    if (flag) {
        MSW_SetWaitCursor(1);
        MSW_SetCapture(WIN_GetActive());
    } else {
        MSW_SetWaitCursor(0);
        // Waiting input is discarded while the capture is still held, and the capture is released
        // last.
        EVT_DiscardInput();
        MSW_SetCapture(nullptr);
    }
}
