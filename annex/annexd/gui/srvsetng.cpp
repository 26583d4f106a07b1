// The settings window: the desktop's switch that takes the Notes password from the e-mail
// password, and per logical application the time-out, the start-at-launch switch and the
// ordered list of attachment servers (host and port). Saved into the user's INI file (and the
// profile's INI file when it is another one found along HL_PATH); running servers keep theirs.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "annex/annexd/gui/atmain.h"
#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "platform/os/folder_lock.h"
#include "platform/os/os.h"
#include "utilbox/elog.h"
#include "utilbox/mslog.h"
#include "utilbox/parse.h"
#include "utilbox/prof.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

struct ServerRowRec {
    std::string server;
    std::string port;
};

struct AppSettingsRec {
    int startOnInit = 0;
    std::string timeout;
    std::vector<ServerRowRec> rows;
};

// The window's state: the saved flag and the application shown.
struct SettingsState {
    int saved = 0;
    bool shown = false;
    std::string shownApp;
};
SettingsState g_state;

constexpr const char* kNotSaved = "The settings could not be saved. Please check the error log for errors.";


std::string Quoted(const std::string& value) { return "\"" + value + "\""; }

ServerRowRec* S_RowValue(void* list, int row) { return reinterpret_cast<ServerRowRec*>(LBOX_GetCellValue(list, row, 1)); }

void S_AddSettingsRow(void* list, const ServerRowRec& row) {
    int at = LBOX_GetNRows(list) + 1;
    auto* copy = new ServerRowRec(row);
    LBOX_SetCellValue(list, at, 1, reinterpret_cast<intptr_t>(copy));
    LBOX_SetText(list, at, 0, std::to_string(at).c_str());
    LBOX_SetText(list, at, 1, copy->port.c_str());
    LBOX_SetText(list, at, 2, copy->server.c_str());
}

void S_RedrawRow(void* list, int row) {
    ServerRowRec* value = S_RowValue(list, row);
    LBOX_SetText(list, row, 1, value ? value->port.c_str() : nullptr);
    LBOX_SetText(list, row, 2, value ? value->server.c_str() : nullptr);
}

void S_DeleteRow(void* list, int row) {
    delete S_RowValue(list, row);
    LBOX_SetCellValue(list, row, 1, 0);
    LBOX_DeleteRow(list, row);
    for (int r = row; r <= LBOX_GetNRows(list); ++r) LBOX_SetText(list, r, 0, std::to_string(r).c_str());
}

void S_ReadServerRows(const char* ini, std::vector<ServerRowRec>& rows, const char* section) {
    for (int n = 1;; ++n) {
        std::string host = annexd::IniValue(ini, section, ("HOST_ADDRESS_" + std::to_string(n)).c_str());
        std::string port = annexd::IniValue(ini, section, ("SERVER_PORT_" + std::to_string(n)).c_str());
        if (ParseIsStrSpaces(host.c_str()) || ParseIsStrSpaces(port.c_str())) return;
        rows.push_back({host, port});
    }
}

AppSettingsRec* S_ReadAppSettings(const char* name) {
    auto* rec = new AppSettingsRec();
    std::string ini = annexd::ProfileIni(WMGR_GetMainWin());
    if (ini.empty()) return rec;
    rec->startOnInit = annexd::IsYes(annexd::IniValue(ini.c_str(), name, "StartAnnexDOnInit")) ? 1 : 0;
    rec->timeout = annexd::IniValue(ini.c_str(), name, "WinsockTimeout");
    S_ReadServerRows(ini.c_str(), rec->rows, name);
    return rec;
}

AppSettingsRec* S_ItemRecord(void* box) { return reinterpret_cast<AppSettingsRec*>(CBOX_GetCurData(box)); }

void S_ClearSettings(void* window) {
    if (void* start = annexd::Find(window, "StartAnnexDOnInit")) BUT_SetChecked(start, 0);
    annexd::SetText(annexd::Find(window, "WinsockTimeout"), "");
    if (void* panel = annexd::Find(window, "Application")) PANEL_SetLabel(panel, "Application Settings:");
    void* list = annexd::Find(window, "ServerList");
    for (int row = list ? LBOX_GetNRows(list) : 0; row >= 1; --row) S_DeleteRow(list, row);
}

void S_ShowSettings(void* window, AppSettingsRec* rec, const char* name) {
    S_ClearSettings(window);
    std::string label = std::string(name) + " Settings:";
    if (void* panel = annexd::Find(window, "Application")) PANEL_SetLabel(panel, label.c_str());
    g_state.shownApp = name;
    if (void* start = annexd::Find(window, "StartAnnexDOnInit")) BUT_SetChecked(start, rec->startOnInit);
    annexd::SetText(annexd::Find(window, "WinsockTimeout"), rec->timeout);
    void* list = annexd::Find(window, "ServerList");
    for (const ServerRowRec& row : rec->rows) S_AddSettingsRow(list, row);
}

void S_StoreShownSettings(void* window) {
    void* box = annexd::Find(window, "AppName");
    if (!box || !g_state.shown) return;
    int current = CBOX_GetCurIndex(box);
    for (int i = 0; i < CBOX_GetCount(box); ++i) {
        CBOX_GoToIndex(box, i);
        if (!CBOX_GetCurText(box) || g_state.shownApp != CBOX_GetCurText(box)) continue;
        AppSettingsRec* rec = S_ItemRecord(box);
        if (!rec) break;
        rec->startOnInit = BUT_IsOn(annexd::Find(window, "StartAnnexDOnInit")) ? 1 : 0;
        rec->timeout = annexd::Text(annexd::Find(window, "WinsockTimeout"));
        rec->rows.clear();
        void* list = annexd::Find(window, "ServerList");
        for (int row = 1; row <= LBOX_GetNRows(list); ++row)
            if (ServerRowRec* value = S_RowValue(list, row)) rec->rows.push_back(*value);
        break;
    }
    if (current >= 0) CBOX_GoToIndex(box, current);
}

// The file's text with a blank line put before every section header that follows a line of text:
// a value added at the end of a section goes in right before the next header.
std::string S_PartedSections(const std::string& text) {
    std::string out;
    bool lastHadText = false;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, next - at);
        size_t first = line.find_first_not_of(" \t\r\n");
        if (first != std::string::npos && line[first] == '[' && lastHadText) out += "\n";
        lastHadText = first != std::string::npos;
        out += line;
        at = next;
    }
    return out;
}

// Keeps each section of the saved file parted from the next by a blank line, as the desktop
// writes them; in one more whole rewrite under the folder's lock (the values are in already).
bool S_PartSections(const std::string& ini) {
    os::FolderLock folder(os::FolderOf(ini));
    std::string text;
    if (!os::ReadWholeFile(ini, text)) return false;
    std::string parted = S_PartedSections(text);
    return parted == text || os::WriteWholeFile(ini, parted);
}

// True when every value was written; a failure is in ERROR.LOG and ends the save there. The
// values go into one replacement of the file: all of them are kept, or none.
bool S_SaveSettingsInINI(void* window, const std::string& ini) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "srvsetng", "S_SaveSettingsInINI", "SRVSETNG", "Saving settings for the attachments server");
    void* box = annexd::Find(window, "AppName");
    int current = CBOX_GetCurIndex(box);
    const char* file = ini.c_str();
    ParseFileBatch batch(file);
    int rc = ElogCatch(&rec, [&]() -> int {
        // A set that fails on an existing section answers with its code instead of raising it;
        // the first failure ends the writing.
        int failed = 0;
        auto put = [&](const char* section, const std::string& key, const char* value) {
            if (!failed) failed = ParseWriteValueNoFail(file, section, key.c_str(), value, &rec);
        };
        auto remove = [&](const char* section, const std::string& key) {
            if (failed) return;
            int code = ParseRemoveVar(file, section, key.c_str(), &rec);
            if (code != PARSE_VAR_NOT_FOUND) failed = code;
        };
        put("DESKTOP", "AnnexDUseEmailPwd", BUT_IsOn(annexd::Find(window, "AnnexDUseEmailPwd")) ? "Y" : "N");
        for (int i = 0; i < CBOX_GetCount(box) && !failed; ++i) {
            CBOX_GoToIndex(box, i);
            AppSettingsRec* app = S_ItemRecord(box);
            const char* name = CBOX_GetCurText(box);
            if (!app || !name) continue;
            // Quoted: the desktop reads the application's section too and takes a quoted text
            // of a key it does not know without complaint; the readers here drop the quotes.
            put(name, "WinsockTimeout", Quoted(app->timeout).c_str());
            put(name, "StartAnnexDOnInit", app->startOnInit ? "Y" : "N");
            size_t n = 1;
            for (const ServerRowRec& row : app->rows) {
                put(name, "SERVER_PORT_" + std::to_string(n), Quoted(row.port).c_str());
                put(name, "HOST_ADDRESS_" + std::to_string(n), Quoted(row.server).c_str());
                ++n;
            }
            remove(name, "SERVER_PORT_" + std::to_string(n));
            remove(name, "HOST_ADDRESS_" + std::to_string(n));
        }
        return failed;
    }, [] {});
    if (current >= 0) CBOX_GoToIndex(box, current);
    return rc == 0 && batch.Commit() && S_PartSections(ini);
}

// The user's INI file: "<user>.INI" along HL_PATH, else made beside "hl.ini", else in the current
// directory; "" when none can be made. A user id that is not a plain name is refused.
std::string S_UserIni(const std::string& userId) {
    std::string name = userId + ".INI";
    if (userId.empty() || !os::IsSafeName(name)) return "";
    std::string found = os::FindFile(name, os::SearchPath("HL_PATH"));
    if (!found.empty()) return found;
    std::string site = os::FindFile("hl.ini", os::SearchPath("HL_PATH"));
    for (const std::string& candidate : {site.empty() ? std::string() : os::JoinPath(os::DirName(site), name), name}) {
        if (candidate.empty()) continue;
        if (os::WriteWholeFile(candidate, "")) return candidate;
    }
    return "";
}

// True when the settings went into every INI file they belong in. A failure is said in an alert
// (the details are in ERROR.LOG), so nobody is told to restart for settings that were not kept.
bool S_SaveSettings(void* window) {
    void* mainWindow = WMGR_GetMainWin();
    if (!mainWindow) return false;
    S_StoreShownSettings(window);
    _ProfileRec* profile = CWIN_GetProfile(mainWindow);
    const char* user = profile ? ProfGetUserId(profile) : nullptr;
    std::string userIni = S_UserIni(user ? user : "");
    bool saved = !userIni.empty() && S_SaveSettingsInINI(window, userIni);
    const char* profileIni = profile ? ProfGetINIFile(profile) : nullptr;
    if (saved && profileIni && *profileIni) {
        std::string found = os::FindFile(profileIni, os::SearchPath("HL_PATH"));
        if (!found.empty() && found != userIni) saved = S_SaveSettingsInINI(window, found);
    }
    if (!saved) {
        MSLogMessage(MS_ERROR, " ", "Unable to save settings");
        annexd::Inform(kNotSaved);
    }
    return saved;
}

int S_SettingsSaveNfy(void* b, int e) {
    int r = BUT_DefNfy(b, e);
    if (e == 150 && S_SaveSettings(VOBJ_GetWindow(b))) g_state.saved = 1;
    return r;
}

// OK saves and ends the window, which reports saved settings. A save that fails (its alert said
// so) keeps the window open with the edits, to save again or cancel.
int S_SettingsOKNfy(void* b, int e) {
    int r = BUT_DefNfy(b, e);
    if (e == 150 && S_SaveSettings(VOBJ_GetWindow(b))) {
        g_state.saved = 1;
        WIN_EndModal(VOBJ_GetWindow(b), g_state.saved);
    }
    return r;
}

int S_SettingsCancelNfy(void* b, int e) {
    int r = BUT_DefNfy(b, e);
    if (e == 150) WIN_EndModal(VOBJ_GetWindow(b), g_state.saved);
    return r;
}

int S_UseEmailPwdNfy(void* b, int e) {
    int r = BUT_DefNfy(b, e);
    if (e == 0) {
        std::string ini = annexd::ProfileIni(WMGR_GetMainWin());
        if (!ini.empty()) BUT_SetChecked(b, annexd::IsYes(annexd::IniValue(ini.c_str(), "DESKTOP", "AnnexDUseEmailPwd")));
    }
    return r;
}

int S_SettingsAddNfy(void* b, int e) {
    int r = BUT_DefNfy(b, e);
    if (e != 150) return r;
    void* window = VOBJ_GetWindow(b);
    std::string server = annexd::Text(annexd::Find(window, "Server")), port = annexd::Text(annexd::Find(window, "Port"));
    if (server.empty() || port.empty()) {
        annexd::Inform("Server and Port number must be specified");
    } else if (annexd::ParsePort(port.c_str()) == 0) {
        annexd::Inform("Invalid port number.");
    } else {
        S_AddSettingsRow(annexd::Find(window, "ServerList"), {server, port});
    }
    return r;
}

int S_SettingsRemoveNfy(void* b, int e) {
    int r = BUT_DefNfy(b, e);
    if (e != 150) return r;
    void* list = annexd::Find(VOBJ_GetWindow(b), "ServerList");
    bool any = false;
    for (int row = LBOX_GetNRows(list); row >= 1; --row) {
        if (!LBOX_IsSelected(list, row, 1) && !LBOX_IsSelected(list, row, 2)) continue;
        S_DeleteRow(list, row);
        any = true;
    }
    if (!any) annexd::Inform("No row selected");
    return r;
}

int S_SettingsUpDownNfy(void* b, int e) {
    int r = BUT_DefNfy(b, e);
    if (e != 150) return r;
    void* list = annexd::Find(VOBJ_GetWindow(b), "ServerList");
    std::vector<int> selected;
    for (int row = 1; row <= LBOX_GetNRows(list); ++row)
        if (LBOX_IsSelected(list, row, 1) || LBOX_IsSelected(list, row, 2)) selected.push_back(row);
    if (selected.empty()) return r;
    if (selected.size() > 1) {
        annexd::Inform("Only one row may be selected");
        return r;
    }
    int row = selected[0];
    int other = std::strcmp(RES_GetName(b), "Up") == 0 ? row - 1 : row + 1;
    if (other < 1 || other > LBOX_GetNRows(list)) return r;
    intptr_t a = LBOX_GetCellValue(list, row, 1), c = LBOX_GetCellValue(list, other, 1);
    LBOX_SetCellValue(list, row, 1, c);
    LBOX_SetCellValue(list, other, 1, a);
    S_RedrawRow(list, row);
    S_RedrawRow(list, other);
    LBOX_UnselectAll(list);
    LBOX_SelectCell(list, other, 1, 1);
    LBOX_SetCurCell(list, other, 1);
    LBOX_SetAnchor(list);
    return r;
}

int S_SettingsAppNameNfy(void* box, int e) {
    void* window = VOBJ_GetWindow(box);
    if (e == 172) {
        if (g_state.shown) S_StoreShownSettings(window);
        g_state.shown = true;
        int r = CBOX_DefNfy(box, e);
        S_ClearSettings(window);
        CBOX_GoToIndex(box, CBOX_GetSelIndex(box));
        if (AppSettingsRec* rec = S_ItemRecord(box)) S_ShowSettings(window, rec, CBOX_GetCurText(box));
        return r;
    }
    if (e == 1) {
        while (CBOX_GetCount(box) > 0) {
            CBOX_GoToIndex(box, CBOX_GetCount(box) - 1);
            delete S_ItemRecord(box);
            CBOX_DeleteItem(box);
        }
    }
    return CBOX_DefNfy(box, e);
}

int S_SettingsServerListNfy(void* list, int e) {
    if (e == 1) {
        for (int row = 1; row <= LBOX_GetNRows(list); ++row) {
            delete S_RowValue(list, row);
            LBOX_SetCellValue(list, row, 1, 0);
        }
    }
    return LBOX_DefNfy(list, e);
}

void S_FillAppNames(void* window) {
    void* box = annexd::Find(window, "AppName");
    void* mainWindow = WMGR_GetMainWin();
    HlLst* names = HlLstCreate();
    if (!box || !names) return;
    CWIN_ProvideLogicalAppNameList(mainWindow, names);
    WMGR_SetWaitState(nullptr, 1);
    for (HlLstElt* e = names->head; e; e = e->next) {
        const char* name = static_cast<const char*>(e->data);
        CBOX_AppendItem(box, name, 0, reinterpret_cast<intptr_t>(S_ReadAppSettings(name)));
    }
    WMGR_SetWaitState(nullptr, 0);
    HlLstDestroy(names);
    if (CBOX_GetCount(box) > 0) {
        CBOX_GoToIndex(box, 0);
        CBOX_SelectCur(box);
        g_state.shown = true;
        S_ShowSettings(window, S_ItemRecord(box), CBOX_GetCurText(box));
    }
}

}  // namespace

int SRVSETNG_Open() {
    void* window = WIN_Load("annexd", "SettingsWin");
    if (!window) return 0;
    g_state = SettingsState{};
    RES_SetNfy(annexd::Find(window, "Save"), S_SettingsSaveNfy);
    RES_SetNfy(annexd::Find(window, "OK"), S_SettingsOKNfy);
    RES_SetNfy(annexd::Find(window, "Cancel"), S_SettingsCancelNfy);
    RES_SetNfy(annexd::Find(window, "AnnexDUseEmailPwd"), S_UseEmailPwdNfy);
    RES_SetNfy(annexd::Find(window, "Add"), S_SettingsAddNfy);
    RES_SetNfy(annexd::Find(window, "Remove"), S_SettingsRemoveNfy);
    RES_SetNfy(annexd::Find(window, "Up"), S_SettingsUpDownNfy);
    RES_SetNfy(annexd::Find(window, "Down"), S_SettingsUpDownNfy);
    RES_SetNfy(annexd::Find(window, "AppName"), S_SettingsAppNameNfy);
    RES_SetNfy(annexd::Find(window, "ServerList"), S_SettingsServerListNfy);
    WIN_Init(window);
    if (void* list = annexd::Find(window, "ServerList")) {
        LBOX_SetText(list, 0, 0, "# ");
        LBOX_SetText(list, 0, 1, "Port");
        LBOX_SetText(list, 0, 2, "Server");
    }
    S_FillAppNames(window);
    intptr_t result = WIN_RunModal(window);
    WIN_Close(window);
    return static_cast<int>(result);
}
