// The main settings window: loading it, filling it after sign-on, its procedure (records, close
// with the save question), its toolbar, status field, menu items and title, and the stand-alone
// security window.
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kit/kiterr.h"
#include "platform/kit/kitevt.h"
#include "platform/kit/kitext.h"
#include "platform/kit/kittbar.h"
#include "platform/os/os.h"
#include "prefkit/internal.h"
#include "prefkit/prefkit.h"
#include "utilbox/prof.h"

namespace {

const char* WindowUserId(WindowClientData* w) {
    const char* id = w && w->profile ? ProfGetUserId(w->profile) : nullptr;
    return id ? id : "";
}

void Forward(void* window, int event) {
    NotifySubObjects(window, event);
    NotifyChildWindows(window, event);
}

void ForwardData(void* window, int event, void* data) {
    for (int i = 0; i < RES_GetChildCount(window); ++i)
        if (void* c = RES_GetChild(window, i)) RES_NotifyData(c, event, data);
    NotifyChildWindows(window, event);
}

// Pages of the main notebook: client data, init, and load of what they hold.
void BindNotebook(void* window) {
    void* notebook = GENOI_FindChild(window, "WinOneNoteBook");
    if (!notebook) return;
    PK_FreePageData(window);
    INBOOK_InitClientData(notebook, window);
    int selector = IR_WORKING;
    for (int p = 0; p < NBOOK_GetPageCount(notebook); ++p) {
        void* page = NBOOK_GetPage(notebook, p);
        if (!page) return;
        RES_Notify(page, PK_EV_INIT);
        for (int i = 0; i < RES_GetChildCount(page); ++i) {
            void* child = RES_GetChild(page, i);
            if (!child) continue;
            RES_Notify(child, PK_EV_INIT);
            for (int j = 0; j < RES_GetChildCount(child); ++j) {
                void* inner = RES_GetChild(child, j);
                if (!inner) continue;
                if (CLASS_IsSubclass(RES_GetClass(inner), LBOX_Class())) INTER_LBoxDefNfy(inner, 9999);
                RES_Notify(inner, PK_EV_INIT);
                RES_NotifyData(inner, PK_EV_LOAD, &selector);
            }
        }
    }
}

void OnNewRecord(void* window, IR* ir) {
    WindowClientData* w = static_cast<WindowClientData*>(RES_GetClient(window));
    if (!w) {
        IR_Free(ir);
        return;
    }
    if (w->ini && w->ini != ir) IR_Free(w->ini);
    w->ini = ir;
    ForwardData(window, PK_EV_REBUILD, ir);
    GENOI_SendLoad(window, IR_WORKING);
    const char* id = WindowUserId(w);
    if (PK_IsHL(id)) {
        WIN_SetTitle(window, "HALCYON Setup: Default Settings");
    } else {
        std::string title = std::string("HALCYON Setup: ") + id;
        WIN_SetTitle(window, title.c_str());
    }
}

void OnClear(void* window) {
    Forward(window, PK_EV_CLEAR);
    if (auto* w = static_cast<WindowClientData*>(RES_GetClient(window))) {
        IR_Free(w->ini);
        w->ini = nullptr;
    }
}

// The control menu's close: 1 when the window may close. The settings are offered for saving
// while the window still holds them (closing the profile releases them), and Yes saves them back
// into the user file as the save command does.
bool MayClose(void* window) {
    WindowClientData* w = static_cast<WindowClientData*>(RES_GetClient(window));
    if (w && w->ini) {
        RES_Notify(window, PK_EV_COMPARE);
        if (w->ini->changed == 1) {
            if (GENOI_CheckMandatory(window)) return false;
            const char* ask = " Do you want save the current .ini File";
            ALRTW_Alert* alert = ALRTW_DefAskAlrtW(ask);
            int answer = ALRTW_Process(alert, ask);
            ALRTW_Release(alert);
            if (answer == ALRTW_CANCEL) return false;
            if (answer == ALRTW_YES) {
                IMBAR_Command(window, 13);
                if (w->ini && w->ini->changed) return false;   // the save failed: keep the edits
            }
        }
    }
    return IMBAR_CloseProfile(window) != 0;
}

// Whether the top-level window is still open (not destroyed).
bool StillOpen(void* window) {
    for (int i = 1; i <= WIN_GetCount(); ++i)
        if (WIN_GetNth(i) == window) return true;
    return false;
}

int MainWinEvent(void* window, int event) {
    switch (event) {
    case KEV_DESTROY:
        OnClear(window);
        SETUP_FreeMainClientData(window);
        return WIN_DefNfy(window, event);
    case KEV_MENU_CHOICE: {
        WIN_DefNfy(window, event);
        void* bar = WIN_GetMenuBar(window);
        if (bar) IMBAR_Command(window, MBAR_GetChoiceId(bar));
        return 1;
    }
    case KEV_CONTROL_MENU:
        if (MENU_GetChoice(WIN_GetControlMenu(window)) == 7) {
            if (!MayClose(window)) return 1;
            // The security window's modal run ends; its caller saves and destroys it.
            auto* w = static_cast<WindowClientData*>(RES_GetClient(window));
            if (w && w->securityWindow) WIN_EndModal(window, 0);
            else WIN_Close(window);
            return 1;
        }
        return WIN_DefNfy(window, event);
    case KEV_WINDOW_COMMAND:
        if (reinterpret_cast<intptr_t>(RES_GetNfyData(window)) == 65536) {
            IMBAR_Command(window, 16);
            return 1;
        }
        return WIN_DefNfy(window, event);
    case PK_EV_REBUILD:
        OnNewRecord(window, static_cast<IR*>(RES_GetNfyData(window)));
        return 1;
    case PK_EV_CLEAR:
        OnClear(window);
        return 1;
    case PK_EV_LOAD:
    case PK_EV_COMPARE:
        // The kit's notebook does not pass events to its pages: they get them here.
        ForwardData(window, event, RES_GetNfyData(window));
        NotifyPagesInWindow(window, RES_GetNfyData(window), event);
        return 1;
    case PK_EV_STORE:
        ForwardData(window, event, RES_GetNfyData(window));
        return 1;
    case PK_EV_INIT:
    case PK_EV_LINK:
    case PK_EV_MANDATORY:
        ForwardData(window, event, RES_GetNfyData(window));
        return 1;
    default:
        return WIN_DefNfy(window, event);
    }
}

// Toolbar button presses: the first saves everything, the second shows help.
int ToolbarPressed(void* toolbar, int) {
    int index = TBAR_GetCurIndex(toolbar);
    void* window = VOBJ_GetWindow(toolbar);
    if (index == 0) IMBAR_Command(window, 31);
    if (index == 1) IMBAR_Command(window, 90);
    return 1;
}

// The pointer over a button (and a button added): the raised look, and the caption of the two
// buttons the window knows.
int ToolbarEntered(void* toolbar, int event) {
    TBAR_DefNfy(toolbar, event);
    if (TBAR_GetCurIndex(toolbar) < 0) return 1;
    TBAR_ButLook look;
    TBAR_GetButLook(toolbar, &look);
    look.state[0].pattern = look.state[1].pattern = PAT_GetStock1191();
    look.state[2].pattern = PAT_GetStock1203();
    TBAR_SetButLook(toolbar, &look);
    TBAR_ButInfo info;
    TBAR_GetButInfo(toolbar, &info);
    if (info.kind == 0 || info.kind == 1) {
        info.label = info.kind == 0 ? "Save Profile" : "Help";
        TBAR_SetButInfo(toolbar, &info);
    }
    return 1;
}

// The pointer left a button: the plain look in all three states.
int ToolbarLeft(void* toolbar, int event) {
    TBAR_DefNfy(toolbar, event);
    if (TBAR_GetCurIndex(toolbar) < 0) return 1;
    TBAR_ButLook look;
    TBAR_GetButLook(toolbar, &look);
    for (TBAR_LookState& state : look.state) state.pattern = PAT_GetStock1205();
    TBAR_SetButLook(toolbar, &look);
    return 1;
}

}  // namespace

int SETUP_MainWinNfy(void* window, int event) {
    TryFrame frame("Setup");
    try {
        return MainWinEvent(window, event);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        if (event != KEV_DESTROY) WIN_Close(window);
        return 0;
    }
}

int S_MainWinNfy(void* window, int event) { return SETUP_MainWinNfy(window, event); }

void* SETUP_MainWinLoadInit(void*, const char* section, const char* module, int qdFlag) {
    TryFrame frame("Setup");
    try {
        std::string name = module && !IR_IsBlank(module) ? module : "DESKTOP";
        if (strcasecmp(name.c_str(), "INTERFACE") == 0) INFY_InstallInterfaceNfyProcs();
        else INFY_InstallNfyProcs();
        void* window = WIN_Load(name.c_str(), "WinOne");
        INFY_RestoreNfyProcs();
        RES_SetNfy(window, SETUP_MainWinNfy);
        WIN_Init(window);
        WindowClientData* w = NewWindowClientData(window, nullptr, IR_IsBlank(section) ? "DESKTOP" : section);
        w->mainWindow = window;
        w->aliases = GENOI_LoadAlias();
        w->qdFlag = qdFlag;
        return window;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        INFY_RestoreNfyProcs();
        return nullptr;
    }
}

int SETUP_LoadAndShowProfile(void* window) {
    if (IMBAR_CloseProfile(window)) {
        if (!GENOI_Signon(window)) return 0;
    }
    int loaded = SETUP_InitINIData("hl.ini", window);
    if (loaded != 1) return loaded;
    SETUP_InitToolbar(window);
    BindNotebook(window);
    void* idField = GENOI_FindChild(window, "OTHER|DesktopProfileID|S");
    if (!idField) {
        PK_Inform("DesktopProfileID Resource not found");
        return 0;
    }
    WindowClientData* w = PK_MainData(window);
    const char* id = WindowUserId(w);
    TED_SetText(idField, id);
    VOBJ_Disable(idField);
    if (PK_IsHL(id)) {
        SETUP_STBAR_SetMsg(window, "Default settings were successfully loaded.");
    } else {
        std::string text = std::string("HALCYON Setup: Settings successfully loaded for ") + id;
        SETUP_STBAR_SetMsg(window, text.c_str());
    }
    return 1;
}

void PK_FreePageData(void* window) {
    void* notebook = GENOI_FindChild(window, "WinOneNoteBook");
    for (int p = 0; notebook && p < NBOOK_GetPageCount(notebook); ++p)
        if (void* page = NBOOK_GetPage(notebook, p)) INBOOK_FreeClientData(page);
}

void SETUP_FreeMainClientData(void* window) {
    PK_FreePageData(window);
    auto* w = static_cast<WindowClientData*>(RES_GetClient(window));
    if (!w) return;
    GENOI_FreeAliasList(w->aliases);
    w->aliases = nullptr;
    IR_Free(w->ini);
    w->ini = nullptr;
    IR_Free(w->profileIR);
    w->profileIR = nullptr;
    if (w->profile && !w->borrowedProfile) ProfDestroyProfile(&w->profile);
    w->profile = nullptr;
    FreeWindowClientData(window);
}

int SETUP_InitToolbar(void* window) {
    if (!GENOI_FindChild(window, "TBarMain")) return 0;
    WIN_AddNfyHandler(window, "TBarMain", 221, ToolbarPressed);
    WIN_AddNfyHandler(window, "TBarMain", TBAR_EV_ENTER, ToolbarEntered);
    WIN_AddNfyHandler(window, "TBarMain", TBAR_EV_LEAVE, ToolbarLeft);
    return 1;
}

int SETUP_STBAR_SetMsg(void* window, const char* text) {
    if (!window || !text) return 0;
    void* field = GENOI_FindChild(VOBJ_GetWindow(window), "OTHER|STBAR|S");
    if (!field) {
        PK_Inform("Status Bar Ted resource not found.");
        return 0;
    }
    std::string message = text;
    while (!message.empty() && message.back() == ' ') message.pop_back();
    TED_SetText(field, message.c_str());
    TED_SetSel(field, 0, 0);
    return 1;
}

void PK_ClearStatus(void* window) {
    void* field = window ? GENOI_FindChild(VOBJ_GetWindow(window), "OTHER|STBAR|S") : nullptr;
    if (field) {
        TED_SetText(field, "");
        TED_SetSel(field, 0, 0);
    }
}

int SETUP_EnableMenuItem(void* window, int id, int flag) {
    void* bar = window ? WIN_GetMenuBar(window) : nullptr;
    if (!bar) return 0;
    for (int i = 0; i < MENU_GetCount(bar); ++i) {
        void* menu = MENU_GetSubMenu(bar, MENU_GetItemId(bar, i));
        if (menu && MENU_FindItem(menu, id) >= 0) {
            MENU_SetItemEnabled(menu, id, flag);
            return 1;
        }
    }
    return 0;
}

void GENOI_WinSetTitle(void* window, const char* title, const char* iniPath, const char* profilePath) {
    std::string profile;
    if (profilePath) {
        profile = os::BaseName(profilePath);
        for (char& c : profile) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string ini = iniPath ? iniPath : "";
    std::string text;
    if (IR_IsBlank(os::BaseName(ini).c_str())) {
        text = std::string(title) + " - [ INI: Untitled ]";
        if (profilePath) text += " { Profile: " + profile + " }";
    } else {
        if (access(os::ResolvePath(ini).c_str(), W_OK) != 0) ini += " - Read only";
        for (char& c : ini) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        text = profilePath ? std::string(title) + " - [ INI: " + ini + " ] { Profile: " + profile + " }"
                           : std::string(title) + " - [ " + ini + " ]";
    }
    WIN_SetTitle(window, text.c_str());
}

void SETUP_DisplaySecurityWin(const char* iniPath, _ProfileRec* profile, const char* section, const char* module) {
    // The host has loaded the window's module already as a rule; the library is looked for only
    // when it has not, so a run never warns about a library it does not need.
    if (!module || !RES_IsModuleLoaded(module)) SETUP_RLibLoadInit(nullptr);
    IR* ir = IR_Open(iniPath);
    INFY_InstallNfyProcs();
    void* window = WIN_Load(module, "WinOne");
    INFY_RestoreNfyProcs();
    if (!window) {
        IR_Free(ir);
        return;
    }
    RES_SetNfy(window, SETUP_MainWinNfy);
    WIN_Init(window);
    WindowClientData* w = NewWindowClientData(window, nullptr, section);
    w->aliases = GENOI_LoadAlias();
    RES_Notify(window, PK_EV_INIT);
    RES_Notify(window, PK_EV_LINK);
    // The caller keeps its profile: the window reads it but never destroys it.
    w->borrowedProfile = 1;
    w->securityWindow = 1;
    w->profile = profile;
    w->profileIR = IR_ReadProfile(profile);
    RES_NotifyData(window, PK_EV_REBUILD, ir);
    // A notebook's pages are bound as in the main window, or its fields would edit nothing.
    BindNotebook(window);
    WIN_RunModal(window);
    // A menu command may have closed the window during its run: then there is nothing to save.
    if (!StillOpen(window)) return;
    IMBAR_Command(window, 23);
    WIN_Close(window);
}
