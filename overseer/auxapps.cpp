// The search-path application list "applist.cfg" (the first found along HL_PATH, else a new one in
// the working directory), each application's APPL.CFG, and the chooser window over the list.
#include <cstring>
#include <string>
#include <vector>

#include "overseer/auxmod.h"
#include "overseer/tool_bits.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

namespace {

using tool_bits::Copy;

// Keeps one list of applications in memory, which loading replaces, adding extends and saving
// writes back as fixed columns of id and path. The name and the two codes of an application live
// in its own APPL.CFG and are handled one record at a time. The chooser loads the list itself,
// fills in those details and runs a modal window whose handlers reach the list, the window and the
// caller's record through these three globals. Once that window has closed the list is empty, so a
// caller that wants the entries must load them again.
std::vector<ApplicationRecord> g_apps;
void* g_appsWindow = nullptr;
ApplicationRecord* g_chosen = nullptr;

std::string ListFile() {
    std::string found = os::FindFile("applist.cfg", os::SearchPath("HL_PATH"));
    return found.empty() ? "applist.cfg" : found;
}

// No separator is added, so the path must end in one: "C:\PAY\" gives "C:\PAY\APPL.CFG", but
// "C:\PAY" gives "C:\PAYAPPL.CFG".
std::string ConfigFile(const ApplicationRecord& r) {
    return os::Utf8Cut(r.path, std::string_view::npos, 247) + "APPL.CFG";
}

int S_AppsListNfy(void* list, int event) {
    if (event == KEV_CELL_DRAW) {
        LBOX_Cell cell{};
        LBOX_GetEventCell(list, &cell);
        LBOX_DrawText(list, LBOX_GetText(list, cell.row, cell.col));
        return 1;
    }
    int result = LBOX_DefNfy(list, event);
    int row = LBOX_GetCurRow(list);
    // Row 0 holds the headings, so row 1 stands for g_apps[0]; the range check keeps a click on
    // the headings from indexing before the list.
    if ((event == 216 || event == KEV_CELL_CLICK) && row >= 1 && row <= static_cast<int>(g_apps.size()))
        *g_chosen = g_apps[row - 1];
    if (event == KEV_DOUBLE_CLICK) WIN_EndModal(g_appsWindow, 0);
    return result;
}

int S_AppsButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    WIN_EndModal(g_appsWindow, button == RES_GetChild(g_appsWindow, 1) ? 0 : 4);
    return 1;
}

}  // namespace

int AppSub_LoadList() {
    g_apps.clear();
    FILE* f = os::OpenFile(ListFile(), "rb");
    if (!f) return -1;
    // Room for the longest line AppSub_SaveList writes: 4 for the id, a blank, 255 for the path,
    // the newline and the terminator make 262.
    char line[262];
    while (std::fgets(line, sizeof line, f)) {
        std::string l = line;
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        if (l.empty()) continue;
        ApplicationRecord r{};
        Copy(r.id, 5, l);
        Copy(r.path, sizeof r.path, l.size() > 5 ? l.substr(5) : "");
        g_apps.push_back(r);
    }
    std::fclose(f);
    return static_cast<int>(g_apps.size());
}

int AppSub_SaveList() {
    std::string out;
    char line[300];
    for (auto& r : g_apps) {
        std::snprintf(line, sizeof line, "%-4.4s %.255s\n", r.id, r.path);
        out += line;
    }
    return os::WriteWholeFile(ListFile(), out) ? 0 : 1;
}

int AppSub_Count() { return static_cast<int>(g_apps.size()); }
// The pointer leads into the vector, so a later add, load or chooser run can leave it dangling.
ApplicationRecord* AppSub_Entry(int index) {
    return index >= 0 && index < AppSub_Count() ? &g_apps[static_cast<size_t>(index)] : nullptr;
}
void AppSub_Add(const ApplicationRecord& record) { g_apps.push_back(record); }

int AppSub_ReadConfig(ApplicationRecord* r) {
    std::vector<std::string> lines;
    if (!os::ReadLines(ConfigFile(*r), lines)) return 0;
    lines.resize(5);
    for (auto& l : lines)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    Copy(r->name, sizeof r->name, os::Utf8Cut(lines[1], kAppConfigNameChars));
    Copy(r->code1, sizeof r->code1, lines[2]);
    Copy(r->code2, sizeof r->code2, lines[3]);
    return 1;
}

int AppSub_WriteConfig(const ApplicationRecord* r) {
    // The codes are four characters, blank-padded; the name at most 50 characters, the path 256 bytes.
    char codes[3][8];
    std::snprintf(codes[0], sizeof codes[0], "%-4.4s", r->id);
    std::snprintf(codes[1], sizeof codes[1], "%-4.4s", r->code1);
    std::snprintf(codes[2], sizeof codes[2], "%-4.4s", r->code2);
    std::string text = std::string(codes[0]) + "\n" + os::Utf8Cut(r->name, kAppConfigNameChars) + "\n" + codes[1] + "\n" +
                       codes[2] + "\n" + os::Utf8Cut(r->path, std::string::npos, 256) + "\n";
    return os::WriteWholeFile(ConfigFile(*r), text) ? 1 : 0;
}

// Results 1, 2, 3 and 5 mean that no window ran and the record is untouched; 0 and 4 come from the
// buttons.
int AppSelect_Choose(ApplicationRecord* record, int show) {
    if (show == 0) return 1;
    if (AppSub_LoadList() < 0) return 2;
    if (g_apps.empty()) return 3;
    for (auto& r : g_apps) AppSub_ReadConfig(&r);
    g_appsWindow = WIN_Load("appcfg", "AppSelect");
    if (!g_appsWindow) return 5;
    g_chosen = record;
    RES_SetNfy(g_appsWindow, WIN_DefNfy);
    void* list = RES_GetChild(g_appsWindow, 0);
    RES_SetNfy(list, S_AppsListNfy);
    RES_SetNfy(RES_GetChild(g_appsWindow, 1), S_AppsButtonNfy);
    RES_SetNfy(RES_GetChild(g_appsWindow, 2), S_AppsButtonNfy);
    WIN_Init(g_appsWindow);
    LBOX_SetText(list, 0, 1, "\nApplication Name");
    LBOX_SetText(list, 0, 2, "App\nID");
    LBOX_SetText(list, 0, 3, "\nPath");
    for (size_t i = 0; i < g_apps.size(); ++i) {
        int row = static_cast<int>(i) + 1;
        LBOX_SetText(list, row, 1, g_apps[i].name);
        LBOX_SetText(list, row, 2, g_apps[i].id);
        LBOX_SetText(list, row, 3, g_apps[i].path);
    }
    // The first application is both made current and copied out, so pressing a button without any
    // click still leaves a listed application in the record.
    LBOX_SetCurCell(list, 1, 1);
    *record = g_apps[0];
    int result = static_cast<int>(WIN_RunModal(g_appsWindow));
    WIN_Close(g_appsWindow);
    g_appsWindow = nullptr;
    g_apps.clear();
    return result;
}
