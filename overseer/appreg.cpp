// Application registration: the list "applist.cfg" in the working directory, the registration
// window, the application chooser, the edit window that writes "appl.cfg", and the file chooser.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "overseer/tool.h"
#include "overseer/tool_bits.h"
#include "platform/kit/display.h"
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "utilbox/elog.h"

namespace {

using tool_bits::Copy;

AppRegEntry g_entries[kMaxApplications];
int g_count = 0;
// Lines of applist.cfg the list does not take (past the last entry it holds, or too long to be
// an entry): kept as they were and written back after the entries, so no registration is lost.
std::vector<std::string> g_unread;
int g_tooLong = 0;   // how many of them are too long
void* g_appRegWindow = nullptr;   // the registration window or the chooser while it runs
void* g_edit = nullptr;

std::string ListPath() { return "applist.cfg"; }

void FillAppList(void* list) {
    LBOX_Reset(list);
    // Headings, so a person can tell the code from the application id.
    static const char* const kHeadings[] = {"Name", "Code", "Application id", "Path"};
    // Each column as wide as its heading and its values need; the path takes the rest.
    static const int kWidths[] = {130, 60, 120, 190};
    for (int c = 0; c < 4; ++c) {
        LBOX_SetText(list, 0, c + 1, kHeadings[c]);
        LBOX_SetColWidth(list, c + 1, kWidths[c]);
    }
    for (int i = 0; i < g_count; ++i) {
        LBOX_SetText(list, i + 1, 1, g_entries[i].name);
        LBOX_SetText(list, i + 1, 2, g_entries[i].code);
        LBOX_SetText(list, i + 1, 3, g_entries[i].id);
        LBOX_SetText(list, i + 1, 4, g_entries[i].path);
    }
}

void SelectAppRow(void* list, int row) {
    LBOX_UnselectAll(list);
    LBOX_SetCurCell(list, row, 1);
    LBOX_SelectCell(list, row, 1, 1);
    LBOX_ShowCur(list);
}

int S_AppRegListNfy(void* list, int event) {
    if (event == 212) {
        LBOX_Cell cell{};
        LBOX_GetEventCell(list, &cell);
        LBOX_DrawText(list, LBOX_GetText(list, cell.row, cell.col));
        return 1;
    }
    return LBOX_DefNfy(list, event);
}

void AddEntry(const char* id, const char* name, const char* path, const char* code) {
    if (g_count >= kMaxApplications) return;   // callers refuse an addition to a full list first
    AppRegEntry& e = g_entries[g_count++];
    std::memset(&e, 0, sizeof e);
    Copy(e.id, sizeof e.id, id);
    Copy(e.name, sizeof e.name, name);
    Copy(e.path, sizeof e.path, path);
    Copy(e.code, sizeof e.code, code);
}

// Creates the directory level by level (existing levels are left alone).
bool MakeLevels(std::string path) {
    if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return os::MakeDirectories(path);
}

bool HasComma(const char* text) { return std::strchr(text, ',') != nullptr; }

int S_EditButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    if (button == RES_GetChild(g_edit, 1)) {
        WIN_EndModal(g_edit, 0);
        return 1;
    }
    const char* name = TED_GetText(RES_GetChild(g_edit, 2));
    const char* path = TED_GetText(RES_GetChild(g_edit, 3));
    const char* id = TED_GetText(RES_GetChild(g_edit, 4));
    const char* code = TED_GetText(RES_GetChild(g_edit, 5));
    if (!name || !*name) { Alrt_ShowMessage(9); return 1; }
    if (!id || !*id) { Alrt_ShowMessage(10); return 1; }
    if (!path || !*path) { Alrt_ShowMessage(11); return 1; }
    if (!code || !*code) { Alrt_ShowMessage(12); return 1; }
    // The list file separates fields by commas, so a comma would shift the fields on reading.
    if (HasComma(name) || HasComma(path) || HasComma(id) || HasComma(code)) { Alrt_ShowMessage(42); return 1; }
    // The entry must fit one line of applist.cfg, or the next reading would not take it.
    if (std::strlen(id) + std::strlen(name) + std::strlen(path) + std::strlen(code) + 3 > kMaxListLine) {
        Alrt_ShowMessage(47);
        return 1;
    }
    std::string dir = path;
    MakeLevels(dir);
    if (dir.back() != '\\' && dir.back() != '/') dir += "\\";
    std::string text = std::string(id) + "\n" + name + "\n" + id + "\n" + code + "\n" + path + "\n";
    if (!os::WriteWholeFile(dir + "appl.cfg", text)) {
        Alrt_ShowMessage(os::IsDirectory(dir) ? 39 : 4);
        return 1;
    }
    WIN_EndModal(g_edit, 1);
    return 1;
}

// A full list refuses an addition (message 44) before anything is asked or written.
bool ListFull() {
    if (g_count < kMaxApplications) return false;
    Alrt_ShowMessage(44);
    return true;
}

// After the list could not be written: true when the user closes the window without the changes.
bool CloseUnsaved() {
    const char* text = STR_Load("MESSAGES", "STR0048");
    if (!text) text = "The registration list could not be written: applist.cfg. Close without saving the changes?";
    ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW(text);
    ALRTW_SetDefault(alert, ALRTW_NO);   // Enter keeps the changes
    int answer = ALRTW_Process(alert, text);
    ALRTW_Release(alert);
    return answer == ALRTW_YES;
}

int S_DropEnter(void* ted, int event) { return event == 210 ? 1 : TED_DefNfy(ted, event); }

int S_RegButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* list = RES_GetChild(g_appRegWindow, 1);
    int row = LBOX_GetCurRow(list);
    if (button == RES_GetChild(g_appRegWindow, 2)) {
        WIN_EndModal(g_appRegWindow, 0);
    } else if (button == RES_GetChild(g_appRegWindow, 3)) {
        if (ListFull()) return 1;
        char id[256] = "", name[256] = "", path[256] = "", code[256] = "";
        if (DictEdit_Edit(id, name, path, code)) {
            AddEntry(id, name, path, code);
            Buttons_Enable(RES_GetChild(g_appRegWindow, 4));
            Buttons_Enable(RES_GetChild(g_appRegWindow, 5));
            FillAppList(list);
        }
    } else if (button == RES_GetChild(g_appRegWindow, 4)) {
        if (g_count > 0 && row >= 1 && row <= g_count) {
            AppRegEntry& e = g_entries[row - 1];
            if (DictEdit_Edit(e.id, e.name, e.path, e.code)) {
                FillAppList(list);
                SelectAppRow(list, row);
            }
        }
    } else if (button == RES_GetChild(g_appRegWindow, 5)) {
        if (g_count > 0 && row >= 1 && row <= g_count) {
            for (int i = row; i < g_count; ++i) g_entries[i - 1] = g_entries[i];
            --g_count;
            FillAppList(list);
            if (g_count == 0) {
                Buttons_Disable(RES_GetChild(g_appRegWindow, 4));
                Buttons_Disable(RES_GetChild(g_appRegWindow, 5));
            } else {
                SelectAppRow(list, row <= g_count ? row : g_count);
            }
        }
    } else if (button == RES_GetChild(g_appRegWindow, 6)) {
        if (ListFull()) return 1;
        char chosen[257] = "";
        SysDep_ChooseFile("Select APPL.CFG File", chosen);
        if (!chosen[0]) return 1;
        std::vector<std::string> lines;
        if (!os::ReadLines(chosen, lines)) {
            Alrt_ShowMessage(4);
            return 1;
        }
        lines.resize(4);
        char id[256], name[256], path[256], code[256];
        Copy(id, sizeof id, lines[0]);
        Copy(name, sizeof name, os::Utf8Cut(lines[1], kAppNameChars));
        Copy(code, 5, lines[3]);
        std::string dir = os::DirName(chosen);
        Copy(path, sizeof path, dir + (dir.empty() || dir.back() == '/' || dir.back() == '\\' ? "" : "/"));
        if (DictEdit_Edit(id, name, path, code)) {
            AddEntry(id, name, path, code);
            Buttons_Enable(RES_GetChild(g_appRegWindow, 4));
            Buttons_Enable(RES_GetChild(g_appRegWindow, 5));
            FillAppList(list);
        }
    }
    return 1;
}

int S_ChooserNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    WIN_EndModal(g_appRegWindow, button == RES_GetChild(g_appRegWindow, 0) ? 1 : 0);
    return 1;
}

}  // namespace

AppRegEntry* AppList_Entries() { return g_entries; }
int& AppList_Count() { return g_count; }

int AppList_Load() {
    g_count = 0;
    g_unread.clear();
    g_tooLong = 0;
    std::vector<std::string> lines;
    if (!os::ReadLines(ListPath(), lines)) return 0;
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool tooLong = line.size() > kMaxListLine;
        if (tooLong || g_count >= kMaxApplications) {
            g_unread.push_back(line);
            g_tooLong += tooLong ? 1 : 0;
            continue;
        }
        std::string fields[4];
        int n = 0;
        char buffer[kMaxListLine + 1];
        Copy(buffer, sizeof buffer, line);
        for (char* token = std::strtok(buffer, ","); token && n < 4; token = std::strtok(nullptr, ",")) fields[n++] = token;
        AddEntry(fields[0].c_str(), fields[1].c_str(), fields[2].c_str(), fields[3].c_str());
    }
    return g_count;
}

int AppList_Unread() { return static_cast<int>(g_unread.size()); }

int AppList_Save() {
    std::string text;
    for (int i = 0; i < g_count; ++i) {
        const AppRegEntry& e = g_entries[i];
        text += std::string(e.id) + "," + e.name + "," + e.path + "," + e.code + "\n";
    }
    for (const std::string& line : g_unread) text += line + "\n";
    return os::WriteWholeFile(ListPath(), text) ? 0 : 1;
}

int DictEdit_Edit(char* id, char* name, char* path, char* code) {
    g_edit = WIN_Load("DictEdit", "DictEdit");
    if (!g_edit) return 0;
    RES_SetNfy(g_edit, WIN_DefNfy);
    WIN_Init(g_edit);
    RES_SetNfy(RES_GetChild(g_edit, 0), S_EditButtonNfy);
    RES_SetNfy(RES_GetChild(g_edit, 1), S_EditButtonNfy);
    for (int i = 2; i <= 5; ++i) RES_SetNfy(RES_GetChild(g_edit, i), S_DropEnter);
    TED_SetText(RES_GetChild(g_edit, 2), name);
    TED_SetText(RES_GetChild(g_edit, 3), path);
    TED_SetText(RES_GetChild(g_edit, 4), id);
    TED_SetText(RES_GetChild(g_edit, 5), code);
    VOBJ_SetFocus(RES_GetChild(g_edit, 2));
    int ok = static_cast<int>(WIN_RunModal(g_edit));
    if (ok == 1) {
        Copy(name, 4 * kAppNameChars + 1, os::Utf8Cut(TED_GetText(RES_GetChild(g_edit, 2)), kAppNameChars));
        Copy(path, 256, TED_GetText(RES_GetChild(g_edit, 3)));
        Copy(id, 256, TED_GetText(RES_GetChild(g_edit, 4)));
        Copy(code, 256, TED_GetText(RES_GetChild(g_edit, 5)));
    }
    WIN_Close(g_edit);
    g_edit = nullptr;
    return ok == 1 ? 1 : 0;
}

void AppReg_Open() {
    void* outer = g_appRegWindow;
    g_appRegWindow = WIN_Load("APPREG", "AppReg");
    if (!g_appRegWindow) return;
    RES_SetNfy(g_appRegWindow, WIN_DefNfy);
    WIN_Init(g_appRegWindow);
    for (int i = 2; i <= 6; ++i) RES_SetNfy(RES_GetChild(g_appRegWindow, i), S_RegButtonNfy);
    void* list = RES_GetChild(g_appRegWindow, 1);
    RES_SetNfy(list, S_AppRegListNfy);
    if (AppList_Load() == 0) {
        Buttons_Disable(RES_GetChild(g_appRegWindow, 4));
        Buttons_Disable(RES_GetChild(g_appRegWindow, 5));
    }
    FillAppList(list);
    if (g_count > 0) SelectAppRow(list, 1);
    // Lines the list could not take are named once; they stay in the file as they were.
    if (g_tooLong > 0) Alrt_ShowMessage(45);
    if (AppList_Unread() > g_tooLong) Alrt_ShowMessage(46);
    WIN_RunModal(g_appRegWindow);
    // A list that cannot be written is said so, and the window stays open with the changes to
    // close again, unless the user chooses to close it without them.
    while (AppList_Save() != 0 && !CloseUnsaved()) {
        // With the script used up and nobody at a display, nothing can answer the window again:
        // the run ends without the changes and says so in the error log instead of asking for ever.
        if (kit::ScriptExhausted() && !kitcore::DisplayPresent()) {
            ErrorLog(ELOG_FAILURE, "OVERSEER",
                     "The registration list could not be written: applist.cfg. Nobody was left to answer; the "
                     "window was closed without saving the changes");
            break;
        }
        WIN_RunModal(g_appRegWindow);
    }
    WIN_Close(g_appRegWindow);
    g_appRegWindow = outer;
}

void DictSelect_Choose(ApplicationRecord* record, int* chosen) {
    *chosen = 0;
    void* window = WIN_Load("DICTSELECT", "Win1");
    if (!window) return;
    if (AppList_Load() == 0) {
        Alrt_ShowMessage(13);
        WIN_Close(window);
        return;
    }
    void* outer = g_appRegWindow;
    g_appRegWindow = window;
    RES_SetNfy(window, WIN_DefNfy);
    WIN_Init(window);
    RES_SetNfy(RES_GetChild(window, 0), S_ChooserNfy);
    RES_SetNfy(RES_GetChild(window, 1), S_ChooserNfy);
    void* list = RES_GetChild(window, 2);
    RES_SetNfy(list, S_AppRegListNfy);
    FillAppList(list);
    SelectAppRow(list, 1);
    int ok = static_cast<int>(WIN_RunModal(window));
    int row = LBOX_GetCurRow(list);
    if (ok == 1 && row >= 1 && row <= g_count) {
        Copy(record->id, sizeof record->id, g_entries[row - 1].id);
        Copy(record->name, sizeof record->name, g_entries[row - 1].name);
        Copy(record->path, sizeof record->path, g_entries[row - 1].path);
        *chosen = 1;
    }
    WIN_Close(window);
    g_appRegWindow = outer;
}

void SysDep_ChooseFile(const char* title, char* path) {
    path[0] = 0;
    FSELW_TypeList* types = FSELW_InitTypeList();
    FSELW_AddType(types, "App Config File (*.cfg)", "appl.cfg");
    if (FSELW_SelectFile(title, "appl.cfg", types, path, 256) != 1) path[0] = 0;
    FSELW_DisposeTypeList(types);
}
