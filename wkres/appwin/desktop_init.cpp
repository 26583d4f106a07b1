// Desktop start-up: the transaction interface, the desktop record from the user's INI file, the
// logical applications with their credentials and connections, the menus and the main window.
#include <cctype>
#include <cstring>
#include <string>
#include <ctime>

#include "dkl/shell/dkl.h"
#include "utilbox/elog.h"
#include "utilbox/parse.h"
#include "platform/os/failure.h"
#include "wkres/appwin/desktop_ini.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"

namespace {

int S_ProgramType(const char* name) {
    const char* names[] = {"MAIN", "WFMAIN", "RELAYD", "ANNEXD", "ANNEXDESK"};
    for (int i = 0; i < 5; ++i)
        if (name && STR_CompareNoCase(name, names[i]) == 0) return i;
    return CWIN_TYPE_MAIN;
}

bool S_IsMainProgram(const char* name) { return name && STR_CompareNoCase(name, "MAIN") == 0; }
bool S_IsWFMain(const char* name) { return name && STR_CompareNoCase(name, "WFMAIN") == 0; }


// Drops the application of node e (its workflow information given back, by every program so that
// none is left behind); the node that followed it.
HlLstElt* S_DropApp(DesktopRec* d, HlLstElt* e) {
    HlLstElt* next = e->next;
    auto* app = static_cast<LogicalAppRec*>(e->data);
    HlLstRemoveElt(d->applications, e);
    S_FreeAppRec(app);
    return next;
}

// A section read that stopped on a line it could not take (not a missing file or section).
bool S_IsParseFailure(int rc) {
    return rc != 0 && rc != PARSE_SECTION_NOT_FOUND && rc != PARSE_FILE_NOT_FOUND && rc != PARSE_FILE_NOT_OPENED;
}

// Reads the application's section and fetches its workflow information; false when the section
// is missing.
bool S_ReadAppSection(LogicalAppRec* app, const char* iniFile, bool isWFMain, ElogRecord* rec) {
    // A line the reader cannot take ends the section's reading (it is logged and told), not the
    // desktop's start.
    int rc = 0;
    try {
        rc = ParseAssignVariables(iniFile, app->logicalName, app, CwinAppAssignVariables, rec);
    } catch (const os::NonLocalJump& jump) {
        if (!rec || !jump.IsFor(rec)) throw;
        rc = jump.Code() ? jump.Code() : -1;
    }
    if (S_IsParseFailure(rc)) S_ReportLongIniLines(iniFile, app->logicalName);
    if (!isWFMain) app->wfInfo = ROUTEVIEW_InitAppInfo(iniFile, app->logicalName);
    return rc != PARSE_SECTION_NOT_FOUND && rc != PARSE_FILE_NOT_FOUND && rc != PARSE_FILE_NOT_OPENED;
}

// Connects an application marked to open at start.
void S_ConnectOnInit(DesktopRec* d, LogicalAppRec* app, bool isMain) {
    if (!wkres::IsYes(app->openOnInit) || d->programType == CWIN_TYPE_RELAYD) return;
    if (S_AppConnect(d->profile, d->rlx, app, nullptr, d->programType, 0) != 0) return;
    RlxSetLastCommTime(app->quorSession, RlxGetClock());
    if (std::strcmp(app->trustedServerAuthentication, "Y") == 0) S_TrustedDesktopSignon(d->profile);
    if (isMain) app->attInfo = ATTCH_Init(d->profile, app->quorSession, app->logicalName);
}

// Walks the applications (step by step as start-up reads, signs on and connects them); false
// when the first application's sign-on failed.
bool S_WalkApplications(DesktopRec* d, const char* iniFile, const char* name, ElogRecord* rec) {
    bool isMain = S_IsMainProgram(name), isWFMain = S_IsWFMain(name);
    bool first = true;
    HlLstElt* e = d->applications->head;
    while (e) {
        auto* app = static_cast<LogicalAppRec*>(e->data);
        if (!app->sectionRead) {
            if (!S_ReadAppSection(app, iniFile, isWFMain, rec)) {
                e = S_DropApp(d, e);
                continue;
            }
            app->sectionRead = true;
            S_SetAppDefaults(app);
            if (isMain) WMGR_LoadSubSystems(app->subSystems);
        }
        std::string iniSection = S_AppServerSection(iniFile, app);
        if (first) {
            first = false;
            if (!S_FirstAppCredentials(d->profile, app, d, iniSection.c_str())) return false;
            // The sign-on may have made the list anew for another user: go on from its first.
            e = d->applications->head;
            if (!e) return true;
            app = static_cast<LogicalAppRec*>(e->data);
        } else {
            S_AppCredentials(d->profile, app, d, iniSection.c_str());
        }
        S_ConnectOnInit(d, app, isMain);
        e = e->next;
    }
    return true;
}

void S_InitDesktopMenus(DesktopRec* d) {
    d->helpKeyList = RES_Get("CHelp", "CHyperHelpKeyLst");
    d->tbarInfo = CWIN_TBarInfoCreate();
    {
        void* menu = CNCTM_Create();
        d->connectMenu = menu;
        for (HlLstElt* e = d->applications->head; e; e = e->next) {
            auto* app = static_cast<LogicalAppRec*>(e->data);
            CNCTM_AddItem(menu, app->logicalName, app->completeName, app->quorSession ? 1 : 0);
        }
        if (HlLstGetCount(d->applications) == 0) {
            d->connectMenu = nullptr;
            CNCTM_Terminate(menu);
        }
    }
}

void* S_OpenMainWindow(DesktopRec* d, const char* name, size_t instanceBytes) {
    void* window = WIN_LoadSized(name, "Win1", instanceBytes);
    if (!window) return nullptr;
    CWinRec* w = wkres::AsCWin(window);
    if (!w) {
        STR_Printf("The main window %s.Win1 is not an application window (CWin).\n", name);
        RES_Destroy(window);
        return nullptr;
    }
    TryFrame frame("wkres");
    try {
        DND_EnableDrop(window);
        WIN_SetStyle(window, WIN_GetStyle(window) | 0x10);
        bool ownProcedures = S_IsMainProgram(name) || S_IsWFMain(name);
        if (ownProcedures) {
            RES_SetNfy(window, CWIN_MainWinDefNfy);
            if (void* panel = RES_GetChild(window, 0)) RES_SetNfy(panel, S_MainPanelNfy);
        }
        w->desktop = d;
        d->mainWin = window;
        w->eboxContent = EBOX_CreateContent();
        w->app = nullptr;
        wkres::SetMainWinTitle(d, window);
        if (ownProcedures) STBAR_Init(window);
        return window;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        d->mainWin = nullptr;
        w->desktop = nullptr;
        WIN_Close(window);
        return nullptr;
    }
}

// Everything after the record exists; null when the desktop cannot be built.
void* S_BuildDesktop(DesktopRec* d, const char* section, const char* name, ElogRecord* rec) {
    const char* iniFile = ProfGetINIFile(d->profile);
    char applications[256];
    if (S_IsParseFailure(S_ReadDesktopSection(d, iniFile, section, applications)))
        S_ReportLongIniLines(iniFile, section);
    S_SetDesktopDefaults(d);
    // A password changed at sign-on is saved into the profile file at once.
    ProfSetSaveCode(d->profile, wkres::HasProfileValue(d->profile, "DESKTOP", "NEWPASSWORD") ? 1 : 0);
    if (S_IsMainProgram(name)) WMGR_LoadSubSystems(d->subSystems);
    DKL_ResInit();
    S_CreateAppRecords(d->applications, applications);
    if (HlLstGetCount(d->applications) == 0 && !S_SignonRetry(d->profile, d)) return nullptr;
    if (!S_WalkApplications(d, iniFile, name, rec)) return nullptr;
    if (d->programType != CWIN_TYPE_RELAYD) S_InitDesktopMenus(d);
    size_t size = sizeof(CWinRec) + (d->programType == CWIN_TYPE_RELAYD ? 4096 : 0);
    void* mainWin = S_OpenMainWindow(d, name, size);
    if (!mainWin) return nullptr;
    if (S_IsMainProgram(name) || d->programType == CWIN_TYPE_RELAYD)
        d->wfGlobalInfo = ROUTEVIEW_InitGlobalInfo(mainWin, iniFile);
    if (ProfGetSaveCode(d->profile)) S_PromptSaveProfile(d->profile, d);
    return mainWin;
}

}  // namespace

void* CWIN_DesktopInitialize(_ProfileRec* profile, const char* section, const char* name) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "desktop_init", "CWIN_DesktopInitialize", "wkres", "initializing the desktop");
    RLXHANDLE rlx = nullptr;
    DesktopRec* d = nullptr;
    void* mainWin = nullptr;
    // The profile goes back to the caller when no desktop comes of it.
    auto undo = [&] {
        if (mainWin) {
            if (CWinRec* w = wkres::AsCWin(mainWin)) w->desktop = nullptr;
            RES_Destroy(mainWin);
            mainWin = nullptr;
        }
        if (d) {
            d->profile = nullptr;
            wkres::FreeDesktopRec(d, nullptr);
            d = nullptr;
        }
        if (rlx) RlxTerminate(&rlx, nullptr);
    };
    TryFrame frame("wkres");
    try {
        int rc = ElogCatch(&rec, [&]() -> int {
            int type = S_ProgramType(name);
            RlxInitialize(&rlx, profile, &rec);
            d = wkres::NewDesktopRec(profile, rlx);
            if (!d) return 1;
            wkres::SetCurrentDesktop(d);
            d->programType = type;
            mainWin = S_BuildDesktop(d, section ? section : "DESKTOP", name ? name : "", &rec);
            return mainWin ? 0 : 1;
        }, undo);
        if (rc != 0) {
            undo();
            return nullptr;
        }
        return mainWin;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        ErrorLog(0, "CWIN_DesktopInitialize", "initializing the desktop: %s", ERR_GetMessage());
        undo();
        return nullptr;
    }
}

void wkres::SetMainWinTitle(DesktopRec* d, void* window) {
    const char* user = ProfGetUserId(d->profile);
    std::string upper = user ? user : "";
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    char title[512];
    std::snprintf(title, sizeof title, "%s - %s", S_ProgramDisplayName(d->programType, false), upper.c_str());
    WIN_SetTitle(window, title);
}
