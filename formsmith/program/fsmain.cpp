// The window builder program's start, the naming scheme of its widgets, the routing of button
// presses and menu choices, and the Build button of the main window.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "formsmith/errlog.h"
#include "formsmith/motb.h"
#include "formsmith/program/fsprogram.h"
#include "platform/frl/frl.h"
#include "platform/kit/kit.h"
#include "platform/kit/kiterr.h"
#include "platform/kit/kitevt.h"
#include "platform/kit/kitfile.h"
#include "platform/os/os.h"
#include "utilbox/parse.h"

namespace {

constexpr const char* kModule = "Utils";
constexpr const char* kMultiple = "- Mutiple Files Selected -";

void* S_Panel(void* object) { return RES_GetParent(object); }

// The search covers just the panel holding the button, so a field of that name in another panel is
// not found.
void* S_InPanel(void* button, const char* name) { return FS_FindInside(S_Panel(button), name); }

// False also when the panel or the radio button is missing, which makes a document the default.
bool S_TableChosen(void* window) {
    void* panel = FS_FindInside(window, "UTIL_TabDocPanel");
    void* table = panel ? FS_FindInside(panel, "UTIL_TableRBut") : nullptr;
    return table && BUT_IsOn(table);
}

// The length must exceed 4, so "A.DTL" counts as a detail file but a bare ".dtl" does not.
bool S_IsDetailFile(const std::string& path) {
    return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".dtl") == 0;
}

// The old selection is dropped before the dialog opens, so choosing nothing leaves the list empty
// and clears the field.
void S_Select(void* button) {
    FP_Release(&FS_Selection());
    void* field = S_InPanel(button, "UTIL_File");
    FP_List* chosen = FP_SelectFiles("Select TermPress CPY Files", field ? TED_GetText(field) : "", "*.CPY", 1);
    std::string path;
    std::vector<std::string> paths;
    while (FP_Pop(chosen, &path)) paths.push_back(path);
    FP_FreeList(chosen);
    // The order of adding decides which path FP_First returns, and S_Build takes the document code
    // from that one.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) FP_Add(&FS_Selection(), it->c_str());
    if (!field) return;
    int count = FP_Count(&FS_Selection());
    // One file shows its own path and can be used as a pattern; two or more show the marker, which
    // sends S_Build to the selection list.
    TED_SetText(field, count == 0 ? "" : count == 1 ? FP_First(&FS_Selection()) : kMultiple);
}

void S_Select1(void* button) {
    void* field = S_InPanel(button, "UTIL_ActFile");
    FP_List* chosen = FP_SelectFiles("Select Action Line File", field ? TED_GetText(field) : "", "*.CPY", 0);
    if (field) TED_SetText(field, FP_Count(chosen) ? FP_First(chosen) : "");
    FP_FreeList(chosen);
}

// Copybooks through inkwellw into detail files (detail files pass as they are), then the chain
// from details to ASD definitions and the follow-on build.
void S_Build(void* button) {
    void* window = VOBJ_GetWindow(button);
    void* fileField = S_InPanel(button, "UTIL_File");
    void* actField = S_InPanel(button, "UTIL_ActFile");
    std::string file = fileField ? TED_GetText(fileField) : "";
    std::string action = actField ? TED_GetText(actField) : "";
    bool table = S_TableChosen(window);
    // Copied into a string now because the list is emptied further down, while the name is still
    // needed for ABLD_CompleteRun.
    std::string first = file == kMultiple ? std::string(FP_First(&FS_Selection()) ? FP_First(&FS_Selection()) : "")
                                          : file;
    FP_List* details = nullptr;
    // The first file alone decides the route for the whole selection.
    if (S_IsDetailFile(first)) {
        details = new FP_List;
        // The swap leaves the selection with the new empty list, so the release below does not
        // touch the detail paths.
        if (file == kMultiple) std::swap(*details, FS_Selection());
        else {
            FP_FreeList(details);
            details = FP_FindFiles(file.c_str());
        }
    } else {
        details = ABLD_ConvertCopybooks(&FS_Selection(), file.c_str(), action.c_str(), FSELW_GetCurDir(), button,
                                        table);
    }
    FP_Release(&FS_Selection());
    // The marker goes with the list it stood for; left in place, the next Build would look for
    // files in an empty selection.
    if (fileField && file == kMultiple) TED_SetText(fileField, "");
    // ABLD_ConvertCopybooks has already told the user why.
    if (!details) return;
    if (FP_Count(details) == 0) {
        FP_FreeList(details);
        std::string text = "No files matching " + file + " were found";
        FP_Info(text.c_str());
        return;
    }
    FromToResult result = FromTo(details, 2, 4, nullptr, nullptr, -1, -1);
    FP_FreeList(details);
    // A document's code comes from a file's name: the first selected one for a selection.
    ABLD_CompleteRun(result, table, file == kMultiple ? first : file);
}

// Returns 1 when the action is known, even if it had no effect, and 0 when it is not.
int S_FrameButton(void* button, const std::string& action) {
    void* window = VOBJ_GetWindow(button);
    if (action == "Close") {
        WIN_Close(window);
    } else if (action == "Save") {
        // A save that fails keeps the window open with its values, for another try.
        if (FS_SaveSettings(window, 1002)) WIN_Close(window);
    } else if (action == "ASD" || action == "RC") {
        void* asd = FS_FindInside(window, "ASD_Panel");
        void* rc = FS_FindInside(window, "RC_Panel");
        // Both panels must exist before either is hidden, so a missing one cannot leave the window
        // with neither showing.
        if (asd && rc) {
            VOBJ_Hide(action == "ASD" ? rc : asd);
            VOBJ_Show(action == "ASD" ? asd : rc);
        }
    } else {
        return 0;
    }
    return 1;
}

int S_UtilButton(void* button, const std::string& action) {
    void* window = VOBJ_GetWindow(button);
    if (action == "Close") return FS_RcClose(button);
    if (action == "Select") S_Select(button);
    else if (action == "Select1") S_Select1(button);
    else if (action == "Advanced") ABLD_OpenWindow(S_TableChosen(window)); else if (action == "Build") S_Build(button);
    else if (action == "Settings") {
        void* settings = FS_LoadWindow("Settings");
        if (settings) {
            WIN_Init(settings);
            WIN_Show(settings);
        }
    } else if (action == "File") TED_SetText(button, "*.DTL");
    else if (action == "SelectAll") {
        // List rows are numbered from 1, so the loop includes the row count itself.
        void* list = FS_FindInside(window, "FORMSMITH_LBox");
        if (list)
            for (int row = 1; row <= LBOX_GetNRows(list); ++row) LBOX_SelectCell(list, row, 1, 1);
    } else return 0;
    return 1;
}

// The default handling runs first because the button belongs to the window being closed and must
// not be used afterwards. Event 150 is the press, as kPress in fsdrcb.cpp.
int S_CloseAbout(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == 150) WIN_Close(VOBJ_GetWindow(button));
    return result;
}

}  // namespace

// One list for the whole program, created on first use. Callers get a reference and empty or swap
// it in place, so nobody may delete it.
FP_List& FS_Selection() {
    static FP_List list;
    return list;
}

// While this is false, DRCB_Build loads the subsystems and fonts before building; FS_Main clears
// it at the start.
bool& FS_ToolkitLoaded() {
    static bool loaded = false;
    return loaded;
}

// Cuts at the first underscore and moves the caller's pointer to the rest: "UTIL_Select1" gives
// "UTIL" and "Select1", and "A_B_C" gives "A" and "B_C". A name without an underscore is all
// prefix with an empty rest. A leading underscore is skipped, the prefix stays untouched and the
// result is false.
bool FS_SplitName(const char** name, std::string* prefix) {
    const char* text = *name;
    const char* bar = std::strchr(text, '_');
    if (bar == text) {
        *name = text + 1;
        return false;
    }
    if (!bar) {
        *prefix = text;
        *name = text + std::strlen(text);
        return true;
    }
    prefix->assign(text, bar - text);
    *name = bar + 1;
    return true;
}

// Looks at direct children only, unlike FS_FindInside, and compares the full joined name.
void* FS_FindChild(const void* object, const char* prefix, const char* name) {
    std::string wanted = std::string(prefix) + "_" + name;
    for (int i = 0; i < RES_GetChildCount(object); ++i) {
        void* child = RES_GetChild(object, i);
        if (wanted == RES_GetName(child)) return child;
    }
    return nullptr;
}

// Searches depth first: a child, then everything inside it, then its next sibling. Of duplicate
// names the first in that order wins. A null container gives null, so the result of one search can
// be passed straight to the next.
void* FS_FindInside(const void* container, const char* name) {
    if (!container || !name || !*name) return nullptr;
    for (int i = 0; i < RES_GetChildCount(container); ++i) {
        void* child = RES_GetChild(container, i);
        if (std::strcmp(RES_GetName(child), name) == 0) return child;
        if (void* found = FS_FindInside(child, name)) return found;
    }
    return nullptr;
}

// The name prefix picks the handler and the rest names the action: "UTIL_Build" reaches
// S_UtilButton as "Build". Renaming a widget therefore changes what it does. An unknown name
// returns 0.
int FS_DispatchButton(void* button) {
    const char* rest = RES_GetName(button);
    std::string prefix;
    if (!FS_SplitName(&rest, &prefix)) return 0;
    if (prefix == "FORMSMITH") return S_FrameButton(button, rest);
    if (prefix == "UTIL") return S_UtilButton(button, rest);
    if (prefix == "ASD") return std::strcmp(rest, "Edit") == 0 ? FS_AsdEdit(button) : 0;
    if (prefix == "RC") return std::strcmp(rest, "Build") == 0 ? FS_RcBuild(button) : 0;
    return 0;
}

void FS_MenuChoice(void* window, int id) {
    switch (id) {
        case 3: FP_Info("No help available"); break;
        case 101: ABLD_OpenWindow(S_TableChosen(window)); break;
        case 102:
            WIN_Close(window);
            EVT_Quit();
            break;
        case 103: DRCB_OpenWindow(nullptr); break;
        case 121: {
            void* about = WIN_Load(kModule, "AboutWin");
            if (!about) break;
            // The button is found by position, so it must remain the third child of the window.
            if (void* ok = RES_GetChild(about, 2)) RES_SetNfy(ok, S_CloseAbout);
            WIN_Init(about);
            WIN_Show(about);
            break;
        }
        default: break;
    }
}

void FS_CannotContinue() { FP_Info("FORMSMITH cannot continue. Check ERROR.LOG for details."); }

// Returns 1 when the module is loaded, or 0 after logging and alerting.
int FS_AttachModule(const char* module, const char* file) {
    TryFrame frame("WinSmith");
    try {
        // Any result but 1 is raised as an error, so it shares the catch below with failures
        // raised inside the loader.
        if (RES_LoadModule(module, file) != 1) ERR_FailSilent();
        return 1;
    } catch (const os::NonLocalJump& jump) {
        // A jump meant for another frame is passed on; swallowing it here would stop it from
        // reaching its target.
        if (!ERR_Catched(&frame, jump)) throw;
        UTIL_ErrorLog("w", 0, "UTILS", "%s could not be loaded", file);
        FS_CannotContinue();
        return 0;
    }
}

// The program's procedures are in place only during the load. Each install needs its restore, also
// when the load gives null.
void* FS_LoadWindow(const char* name) {
    FS_InstallProcs();
    void* window = WIN_Load(kModule, name);
    FS_RestoreKitProcs();
    return window;
}

void FS_CloseAll() {
    // Counting down keeps the numbers of the windows not yet visited valid as closed ones leave
    // the list. Windows go before the module they were loaded from.
    for (int n = WIN_GetCount(); n > 0; --n) {
        void* window = WIN_GetNth(n);
        if (window) WIN_Close(window);
    }
    FS_UnloadSubsystems();
    RES_UnloadModule(kModule);
    FP_Release(&FS_Selection());
}

int FS_Main() {
    if (char** env = FRL_ReadEnvVars(0)) {
        ParseSetEnvVars(env);
        FRL_FreeEnvArray(env);
    }
    os::RemoveFile("zi.vez");
    os::RemoveFile("error.log");
    // On a case-sensitive file system the two spellings are different files: the converter's log
    // is read as "error.log", while messages to the user name "ERROR.LOG".
    os::RemoveFile("ERROR.LOG");
    MOTB_ErrLibInit();
    FS_ToolkitLoaded() = false;
    FS_InstallProcs();
    if (FS_AttachModule(kModule, "Utils.Dat")) {
        void* main = WIN_Load(kModule, "FSMAIN");
        // Restored before the null check, so a failed window load does not leave the procedures
        // installed.
        FS_RestoreKitProcs();
        if (main) {
            WIN_Init(main);
            WIN_Show(main);
            EVT_MainLoop();
        }
    } else {
        FS_RestoreKitProcs();
    }
    // Reached after failed loads too, so the cleanup must cope with no open windows and an empty
    // selection.
    FS_CloseAll();
    return 0;
}
