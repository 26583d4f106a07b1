// The resource-script build window: loads the application's subsystems and toolkit record,
// lists the working directory's ASD definitions, edits and builds the selected ones, shows the
// build log, and on close saves the settings, copies the definitions and removes the directory.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formsmith/atk.h"
#include "formsmith/errlog.h"
#include "formsmith/motb.h"
#include "formsmith/program/dtl2map.h"
#include "formsmith/program/fsprogram.h"
#include "platform/kit/kit.h"
#include "platform/kit/kitevt.h"
#include "platform/kit/kitext.h"
#include "platform/kit/kitfile.h"
#include "platform/os/os.h"
#include "utilbox/parse.h"
#include "platform/os/utf8.h"

namespace {

constexpr size_t kLogShown = 10000;

// The value of a list cell: the file's path and its state's icon and colour.
struct FileEntry {
    std::string path;
    std::string icon;
    std::string colour;
};

FileEntry* S_Entry(void* list, int row) {
    return LBOX_HasValue(list, row, 1) ? reinterpret_cast<FileEntry*>(LBOX_GetCellValue(list, row, 1)) : nullptr;
}

// The row's text: the definition's name, and in words what the icon and colour say (built,
// edited, or nothing yet).
std::string S_Shown(const FileEntry& entry) {
    std::string text = FP_BaseNameNoExt(entry.path);
    if (entry.icon == "Built") text += "  (built)";
    if (entry.icon == "Failed") text += "  (failed)";
    if (entry.icon == "Edited") text += "  (edited)";
    return text;
}

void S_SetState(void* list, int row, const char* icon, const char* colour) {
    if (FileEntry* entry = S_Entry(list, row)) {
        entry->icon = icon;
        entry->colour = colour;
        LBOX_SetText(list, row, 1, S_Shown(*entry).c_str());
    }
}

void S_FreeEntries(void* list) {
    for (int row = 1; row <= LBOX_GetNRows(list); ++row) {
        delete S_Entry(list, row);
        LBOX_SetCellValue(list, row, 1, 0);
    }
}

std::string S_WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string S_Text(void* panel, const char* name) {
    void* field = FS_FindInside(panel, name);
    return field ? TED_GetText(field) : "";
}

bool S_ComboYes(void* panel, const char* name) {
    void* box = FS_FindInside(panel, name);
    return box && CBOX_HasSel(box) && CBOX_GetCurId(box) == 2;
}

void S_Copy(char (&field)[256], const std::string& text) { os::Utf8CopyTo(field, sizeof field, text); }

// A file of the working directory, found without regard to case, or along VE_VEVO, or in the
// installation's library folder (which ships the project's own APPLFONT and RCBDATA).
std::string S_FindSubsystem(const std::string& file) {
    for (const std::string& name : os::ListDirectory("."))
        if (strcasecmp(name.c_str(), file.c_str()) == 0) return name;
    const char* path = std::getenv("VE_VEVO");
    std::string dirs = path ? path : "";
    if (!os::LibraryDirectory().empty()) dirs += ";" + os::LibraryDirectory();
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find_first_of(":;", start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty())
            for (const std::string& name : os::ListDirectory(dir))
                if (strcasecmp(name.c_str(), file.c_str()) == 0) return S_WithSlash(dir) + name;
        start = end + 1;
    }
    return "";
}

// Draws the cell being drawn: its frame (dim grey when selected), the entry's icon and its file
// name without directory and extension, and the focus mark. Icons come from "UtilIcon" and
// colours from "UtilColr" when the application supplies them.
void S_DrawCell(void* list) {
    LBOX_DrawInfo info{};
    if (!LBOX_GetCurDrawInfo(list, &info) || !DRAW_Begin(list)) return;
    VOBJ_Rect cell{};
    VOBJ_GetRect(list, &cell);
    VOBJ_Rect frame{0, 0, cell.right - cell.left, 20};
    DRAW_FrameRect(list, &frame);
    if (FileEntry* entry = S_Entry(list, info.row)) {
        if (void* icon = RES_GetHandle("UtilIcon", entry->icon.c_str())) {
            VOBJ_Rect at{10, 2, 26, 18};
            DRAW_Image(list, icon, &at);
        }
        LBOX_DrawText(list, S_Shown(*entry).c_str());
    }
    if (info.focus) LBOX_DrawFocus(list);
    DRAW_End(list);
}

// The modules the subsystem files declared, for the end of the run.
std::vector<std::string>& S_LoadedModules() {
    static std::vector<std::string> modules;
    return modules;
}

}  // namespace

void FS_UnloadSubsystems() {
    for (const std::string& module : S_LoadedModules()) RES_UnloadModule(module.c_str());
    S_LoadedModules().clear();
}

int FS_LoadSubsystems(const char* list) {
    std::string text = list ? list : "";
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        std::string file = name + ".DAT";
        std::string found = name.size() <= 8 && DTL2MAP_SafeName(name) ? S_FindSubsystem(file) : "";
        if (found.empty()) {
            STR_Printf("Unable to find %s in the VE_VEVO.\n", file.c_str());
            return 0;
        }
        if (RES_LoadFile(found.c_str()) != 1) return 0;
        // A module stays loaded between openings of the window: it is listed once.
        std::vector<std::string>& loaded = S_LoadedModules();
        if (std::find(loaded.begin(), loaded.end(), name) == loaded.end()) loaded.push_back(name);
    }
    return 1;
}

void FS_OpenRcBuildWindow(const char* workDir, const char* asdDest, const char* rcDest) {
    char subsystems[256] = {};
    if (ParseGetVarValue(FS_SettingsFile(), "RC", "SubSystems", subsystems, nullptr) != 0 || !subsystems[0]) {
        FP_Info("Subsystems must be set before continuing");
        UTIL_ErrorLog("w", 0, "UTILS", "Subsystems not set");
        return;
    }
    if (!FS_LoadSubsystems(subsystems)) {
        FP_Info("Unable to load application subsystems");
        UTIL_ErrorLog("w", 0, "UTILS", "Unable to load application subsystems");
        return;
    }
    // The run's toolkit record is made once and serves every opening; its fonts are loaded again
    // each time, from the subsystems just loaded.
    AtkRecord* atk = MOTB_GetATK() ? MOTB_GetATK() : ATK_Init("FORMBAKE");
    if (!atk) {
        FS_CannotContinue();
        return;
    }
    MOTB_SetATK(atk);
    if (ATK_LoadFonts(MOTB_GetATK()) == 0) {
        FS_CannotContinue();
        return;
    }
    FS_ToolkitLoaded() = true;
    void* window = FS_LoadWindow("FSRC");
    if (!window) return;
    WIN_Init(window);
    WIN_Show(window);
    RES_SetClient(window, new FsWindowData{FSELW_GetCurDir(), workDir ? workDir : ""});
    if (void* list = FS_FindInside(window, "FORMSMITH_LBox")) RES_Notify(list, 1003);
    if (asdDest && *asdDest)
        if (void* field = FS_FindInside(FS_FindInside(window, "ASD_Panel"), "ASD_Dest")) TED_SetText(field, asdDest);
    if (rcDest && *rcDest)
        if (void* field = FS_FindInside(FS_FindInside(window, "RC_Panel"), "RC_Dest")) TED_SetText(field, rcDest);
}

int FS_FileListProc(void* list, int event) {
    if (event == 1003) {
        auto* data = static_cast<FsWindowData*>(RES_GetClient(VOBJ_GetWindow(list)));
        if (!data) return 1;
        S_FreeEntries(list);
        LBOX_Clear(list);
        FP_List* files = FP_FindFiles((S_WithSlash(data->workDir) + "*.ASD").c_str());
        LBOX_SetCurCell(list, 1, 1);
        std::string path;
        while (FP_Pop(files, &path)) {
            LBOX_SetValue(list, reinterpret_cast<intptr_t>(new FileEntry{path, "Init", "Black"}));
            S_SetState(list, LBOX_GetCurRow(list), "Init", "Black");
            LBOX_GoDown(list);
        }
        FP_FreeList(files);
        return 1;
    }
    if (event == 212 || event == 216 || event == 217) {
        S_DrawCell(list);
        return 1;
    }
    if (event == KEV_DESTROY) S_FreeEntries(list);
    return LBOX_DefNfy(list, event);
}

int FS_AsdEdit(void* button) {
    void* window = VOBJ_GetWindow(button);
    void* list = FS_FindInside(window, "FORMSMITH_LBox");
    if (!list) return 1;
    std::string editor = S_Text(RES_GetParent(button), "ASD_FileSpec");
    for (int row = 1; row <= LBOX_GetNRows(list); ++row) {
        FileEntry* entry = S_Entry(list, row);
        if (!entry || !LBOX_IsSelected(list, row, 1)) continue;
        LBOX_SetCurCell(list, row, 1);
        LBOX_ShowCur(list);
        if (FP_RunCommand(editor, entry->path)) {
            S_SetState(list, row, "Edited", "Green");
            LBOX_SelectCell(list, row, 1, 0);
            LBOX_InvalCur(list);
        }
    }
    return 1;
}

bool FS_BuildOneAsd(void* button, const char* path) {
    FS_SetBusy(button, 1);
    void* panel = RES_GetParent(button);
    RcBuildOptions options{};
    options.flags = (S_ComboYes(panel, "RC_UseTAreas") ? 1u : 0u) | (S_ComboYes(panel, "RC_UsePosition") ? 16u : 0u);
    S_Copy(options.library, S_Text(panel, "RC_Library"));
    S_Copy(options.templ, S_Text(panel, "RC_Template"));
    S_Copy(options.menuBar, S_Text(panel, "RC_MBar"));
    S_Copy(options.destination, S_Text(panel, "RC_Dest"));
    bool built = MOTB_Init(path, options) == 0 && MOTB_Errors() == 0;
    FS_SetBusy(button, 0);
    return built;
}

int FS_RcBuild(void* button) {
    void* window = VOBJ_GetWindow(button);
    void* list = FS_FindInside(window, "FORMSMITH_LBox");
    UTIL_ErrorLog("w", 0, "FORMBAKEWIN", "FORMBAKE\nVersion 2.00");
    UTIL_ErrorLog("a", 0, "FORMBAKEWIN", "HALCYON window builder");
    UTIL_ErrorLog("a", 0, "FORMBAKEWIN", "Begin Messages");
    int built = 0;
    for (int row = 1; list && row <= LBOX_GetNRows(list); ++row) {
        FileEntry* entry = S_Entry(list, row);
        if (!entry || !LBOX_IsSelected(list, row, 1)) continue;
        LBOX_SetCurCell(list, row, 1);
        LBOX_ShowCur(list);
        // A definition whose script was not made (the messages say why) stays chosen for another try.
        if (!FS_BuildOneAsd(button, entry->path.c_str())) {
            S_SetState(list, row, "Failed", "Red");
            ++built;
            continue;
        }
        S_SetState(list, row, "Built", "Blue");
        LBOX_SelectCell(list, row, 1, 0);
        LBOX_InvalCur(list);
        ++built;
    }
    if (built == 0) UTIL_ErrorLog("a", 0, "FORMBAKEWIN", "FORMBAKE Failed: No File(s) Selected for Conversion");
    UTIL_ErrorLog("a", 0, nullptr, "%s", "");
    if (void* message = FS_FindInside(window, "FORMSMITH_Message")) FS_ShowErrorLog(message);
    return 1;
}

void FS_ShowErrorLog(void* ted) {
    // The same file the log writer opens: "ERROR.LOG" found without regard to case.
    FILE* file = os::OpenFile("ERROR.LOG", "rb");
    if (!file) return;
    std::string text(kLogShown + 1, '\0');
    size_t n = std::fread(text.data(), 1, text.size(), file);
    std::fclose(file);
    bool more = n > kLogShown;
    text.resize(n);
    if (more) text = os::Utf8Cut(text, std::string::npos, kLogShown);   // cut between characters
    TED_Clear(ted);
    TED_SetText(ted, text.c_str());
    if (more) {
        TED_SetCursor(ted, static_cast<int>(text.size()));
        TED_Insert(ted, "\n\nText too large for buffer. See ERROR.LOG\n");
    }
}

int FS_CopyFilesTo(FP_List* list, const char* directory) {
    std::string dest = directory ? directory : "";
    if (dest.size() > 1 && dest.back() == '/') dest.pop_back();
    int failed = 0;
    std::string path;
    while (FP_Pop(list, &path))
        if (FP_CopyFileToDir(path.c_str(), dest.c_str()) != 0) ++failed;
    return failed;
}

void FS_RemoveWorkDir(FP_List* list) {
    const char* first = FP_First(list);
    if (!first) return;
    std::string dir = FP_DirOf(first);
    std::string path;
    while (FP_Pop(list, &path)) os::RemoveFile(path);
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    rmdir(dir.c_str());
}

namespace {

std::string S_Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Copies the working directory's definitions into the ASD panel's destination. False, after
// saying why, when the destination is blank or missing or a file could not be copied: the
// caller then keeps the working directory.
bool S_CopyDefinitions(void* asdPanel, const std::string& workDir) {
    std::string dest = S_Trimmed(S_Text(asdPanel, "ASD_Dest"));
    const std::string kept = "; they stay in " + workDir + " until the next build";
    if (dest.empty()) {
        FP_Info(("No destination directory given: the definitions were not copied" + kept).c_str());
        return false;
    }
    if (!os::IsDirectory(dest)) {
        FP_Info(("The destination directory " + dest + " does not exist: the definitions were not copied" + kept)
                    .c_str());
        return false;
    }
    FP_List* files = FP_FindFiles((S_WithSlash(workDir) + "*.ASD").c_str());
    int failed = FS_CopyFilesTo(files, dest.c_str());
    FP_FreeList(files);
    if (failed == 0) return true;
    FP_Info((std::to_string(failed) + " definition(s) could not be copied to " + dest + kept).c_str());
    return false;
}

}  // namespace

int FS_RcClose(void* button) {
    void* window = VOBJ_GetWindow(button);
    auto* data = static_cast<FsWindowData*>(RES_GetClient(window));
    std::string workDir = data ? data->workDir : "";
    void* save = FS_FindInside(window, "UTIL_Save");
    if (save && BUT_IsOn(save) && !FS_SaveSettings(window, 1002)) return 1;   // stays open with its values
    void* asdPanel = FS_FindInside(window, "ASD_Panel");
    void* asdSave = FS_FindInside(asdPanel, "ASD_Save");
    bool copied = true;
    if (asdSave && BUT_IsOn(asdSave) && !workDir.empty()) copied = S_CopyDefinitions(asdPanel, workDir);
    WIN_Close(window);
    // Only a working directory the conversion made is emptied and removed, and only once every
    // definition asked to be kept was copied.
    std::string base = workDir;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (copied && FS_IsWorkDirName(FP_BaseName(base))) {
        FP_List* files = FP_FindFiles((S_WithSlash(workDir) + "*").c_str());
        if (FP_Count(files) > 0) FS_RemoveWorkDir(files);
        FP_FreeList(files);
    }
    return 1;
}
