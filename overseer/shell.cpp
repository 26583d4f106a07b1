// Program start, the Shell window and the small services every flow of the tool uses: numbered
// messages, the busy pointer, enabling widgets, the progress text and the cancel box.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "overseer/dictbuild.h"
#include "overseer/effdate.h"
#include "overseer/ledgers.h"
#include "overseer/pci.h"
#include "overseer/tool.h"
#include "platform/frl/frl.h"
#include "platform/gatein/gatein.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "utilbox/parse.h"

// Carries the tool from start to exit: Overseer_Main loads the resource modules, opens the shell,
// signs the user on and then dispatches events until the exit button ends the loop. The shell's
// buttons share one handler that finds the pressed one by its child number and starts the matching
// flow. A running flow keeps the screen alive through the progress functions, which dispatch
// waiting events in its midst; that is how a press in the cancel box reaches OVERSEER_CANCEL. The
// globals are shared with those flows, and window pointers are null whenever their window is not
// open.
std::string g_workingDirectory;
// Created by Overseer_Main before sign-on and destroyed there, both when sign-on fails and after
// the event loop ends.
_ProfileRec* g_profile = nullptr;
// Stays 1 unless the INI file names another value; Overseer_Main reads it after a successful
// sign-on.
int16_t g_compression = 1;
std::string g_selectedAppId;
void* g_shell = nullptr;

namespace {

void* g_abortBox = nullptr;

// Button 3: the dictionary of a chosen application, built from the tables in its directory.
void Shell_Build() {
    ApplicationRecord app;
    std::memset(&app, 0, sizeof app);
    int chosen = 0;
    DictSelect_Choose(&app, &chosen);
    if (!chosen) return;
    std::string dir = app.path;
    if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += "\\";
    DictBuild_Open(dir.c_str(), dir.c_str());
}

// The directory of a chosen application with its separator, or "" when none was chosen.
std::string Shell_ChooseDirectory() {
    ApplicationRecord app;
    std::memset(&app, 0, sizeof app);
    int chosen = 0;
    DictSelect_Choose(&app, &chosen);
    if (!chosen) return "";
    std::string dir = app.path;
    // An empty path still becomes a lone backslash, so an empty result can only mean that nothing
    // was chosen, which is what the callers test.
    if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += "\\";
    return dir;
}

void Shell_EffectiveDates() {
    std::string dir = Shell_ChooseDirectory();
    if (!dir.empty()) EffectiveDate_Open(dir.c_str());
}

void Shell_Ghost() {
    std::string dir = Shell_ChooseDirectory();
    if (!dir.empty()) GhostLedger_Open(dir.c_str());
}

int S_ShellButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    // Stays -1 when the widget is none of the six children, and the switch then does nothing.
    int index = -1;
    for (int i = 1; i <= 6; ++i)
        if (RES_GetChild(g_shell, i) == button) index = i;
    switch (index) {
    case 1: AppReg_Open(); break;
    case 2: Shell_Download(); break;
    case 3: Shell_Build(); break;
    case 4: Shell_EffectiveDates(); break;
    case 5: Shell_Ghost(); break;
    case 6:
        WIN_Close(g_shell);
        // Cleared at once because the progress functions test g_shell before they look up a child.
        // EVT_Quit then lets EVT_MainLoop return to Overseer_Main, which releases the profile.
        g_shell = nullptr;
        EVT_Quit();
        break;
    }
    return 1;
}

int S_CancelNfy(void* button, int event) {
    if (event == KEV_PRESS) {
        // The press only raises the flag. The running flow has to look at it, and the box stays
        // until AbortBox_Close.
        OVERSEER_CANCEL = 1;
        return 1;
    }
    return BUT_DefNfy(button, event);
}

// Handlers run inside the caller, so a button press can be handled in the middle of a flow that
// reports progress.
void S_DispatchPending() {
    EVT_Flush();
    while (EVT_IsPending() == 1) EVT_DispatchOne();
}

// The tool's windows, one resource module each.
void S_LoadModules() {
    // Must run before Shell_Open and Alrt_ShowMessage, which name these modules when they load a
    // window or a text.
    RES_LoadModule("overseer", "overseer.dat");
    const char* modules[][2] = {{"MESSAGES", "ovmsgs.dat"},       {"AbortBox", "abortbox.dat"},
                                {"DictBuild", "dictbuild.dat"},    {"LedgerTableName", "ledgname.dat"},
                                {"GhostLedger", "ghostldg.dat"},    {"ViewFile", "viewfile.dat"},
                                {"EffectiveDate", "effdate.dat"},
                                {"TableSelect", "tablesel.dat"},   {"APPREG", "appreg.dat"},
                                {"DICTSELECT", "dictsel.dat"},     {"DictEdit", "dictedit.dat"}};
    for (auto& m : modules) RES_LoadModule(m[0], m[1]);
}

// An information alert of the text, released once answered.
int S_ShowAlert(const char* text) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text);
    int answer = ALRTW_Process(alert, text);
    ALRTW_Release(alert);
    return answer;
}

}  // namespace

// Fills with leading zeros up to n - 1 characters, n counting the terminator, so the buffer must
// hold n bytes. With "3" and n = 5 the pad is 3 and the result "0003"; a text already that long is
// left alone.
void Alrt_PadNumber(char* text, int n) {
    size_t len = std::strlen(text);
    if (n < 1 || len >= static_cast<size_t>(n - 1)) return;
    size_t pad = static_cast<size_t>(n - 1) - len;
    // Source and target overlap, hence memmove; len + 1 takes the terminator along.
    std::memmove(text + pad, text, len + 1);
    std::memset(text, '0', pad);
}

int Alrt_ShowMessage(int n) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", n);
    // Message 3 is looked up as STR0003. A number of more than four digits keeps them all.
    Alrt_PadNumber(number, 5);
    std::string key = std::string("STR") + number;
    const char* loaded = STR_Load("MESSAGES", key.c_str());
    return S_ShowAlert(loaded ? loaded : "");
}

int Alrt_ShowText(const char* text) { return S_ShowAlert(text ? text : ""); }

// Calls are not counted: one call with 0 removes the busy pointer however often it was set.
void GuiEffec_SetBusy(int on) {
    void* window = WIN_GetNth(1);
    if (!window) return;
    if (on) VOBJ_SetStockPointer(window, 3);
    else VOBJ_SetPointer(window, nullptr);
}

// Gives -1 for a failed lookup and for an empty value alike, so callers supply their own default.
// Text without leading digits reads as 0.
int16_t GuiEffec_GetSettingInt(const char* section, const char* key) {
    char value[256] = "";
    if (ParseGetVarValue("QDPE_2.INI", section, key, value, nullptr) != 0 || !value[0]) return -1;
    return static_cast<int16_t>(std::atoi(value));
}

void Buttons_Enable(void* widget) {
    // Redraws only when the state really changes, so repeated calls cost nothing on screen.
    if (widget && VOBJ_IsEnabled(widget) == 0) {
        VOBJ_Enable(widget);
        VOBJ_Redraw(widget, 0);
    }
}

void Buttons_Disable(void* widget) {
    if (widget && VOBJ_IsEnabled(widget) == 1) {
        VOBJ_Disable(widget);
        VOBJ_Redraw(widget, 0);
    }
}

void Shell_ShowProgress(const char* text) {
    if (void* progress = g_shell ? RES_GetChild(g_shell, 7) : nullptr) {
        VOBJ_Show(progress);
        TED_SetText(progress, text);
    }
    // Runs even without a shell window, so that painting and the cancel button still get their
    // turn.
    S_DispatchPending();
}

void Shell_EndProgress() {
    if (void* progress = g_shell ? RES_GetChild(g_shell, 7) : nullptr) VOBJ_Hide(progress);
    S_DispatchPending();
}

void AbortBox_Open() {
    g_abortBox = WIN_Load("AbortBox", "AbortBoxWin");
    // Without the box the flow simply goes on; AbortBox_Close accepts the null pointer.
    if (!g_abortBox) return;
    RES_SetNfy(g_abortBox, WIN_DefNfy);
    if (void* cancel = RES_GetChild(g_abortBox, 0)) RES_SetNfy(cancel, S_CancelNfy);
    WIN_Init(g_abortBox);
    WIN_Show(g_abortBox);
}

void AbortBox_Close() {
    if (g_abortBox) WIN_Close(g_abortBox);
    g_abortBox = nullptr;
}

void Shell_Open() {
    g_shell = WIN_Load("overseer", "Shell");
    if (!g_shell) return;
    RES_SetNfy(g_shell, WIN_DefNfy);
    for (int i = 1; i <= 6; ++i)
        if (void* button = RES_GetChild(g_shell, i)) RES_SetNfy(button, S_ShellButtonNfy);
    if (void* progress = RES_GetChild(g_shell, 7)) RES_SetNfy(progress, PlainText_Nfy);
    WIN_Init(g_shell);
    // Hidden after WIN_Init and before WIN_Show, so the empty progress field does not appear with
    // the window.
    if (void* progress = RES_GetChild(g_shell, 7)) VOBJ_Hide(progress);
    WIN_Show(g_shell);
}

int Overseer_Main(int, char**) {
    ERR_Master();
    ERR_Init();
    if (char** env = FRL_ReadEnvVars(0)) {
        ParseSetEnvVars(env);
        FRL_FreeEnvArray(env);
    }
    GW_Init();
    GW_Install();
    STR_SetPrintMode(0);
    S_LoadModules();
    char cwd[257] = "";
    if (!getcwd(cwd, sizeof cwd - 1)) cwd[0] = 0;
    g_workingDirectory = cwd;
    // The directory always ends in a separator, so file names can be appended directly. If getcwd
    // fails it becomes a lone backslash.
    if (g_workingDirectory.empty() || (g_workingDirectory.back() != '\\' && g_workingDirectory.back() != '/'))
        g_workingDirectory += "\\";
    Shell_Open();
    os::RemoveFile("error.log");
    GATEIN_LibInit();
    RES_LoadModule("SIGNON", "SIGNON.DAT");
    int result = 0;
    // Both failures skip the event loop and return 1, yet still pass through GW_Exit. Only the
    // second has a profile to destroy.
    if (ProfCreateProfile(&g_profile) != PROF_DONE) {
        Alrt_ShowMessage(3);
        result = 1;
    } else if (GATEIN_DesktopSignon(g_profile, nullptr, nullptr, "HALCYON QD Signon") != 1) {
        STR_Printf("Unable to SignOn\n");
        ProfDestroyProfile(&g_profile);
        result = 1;
    } else {
        g_compression = GuiEffec_GetSettingInt("COMMUNICATIONS", "Compression");
        if (g_compression == -1) g_compression = 1;
        EVT_MainLoop();
        ProfDestroyProfile(&g_profile);
    }
    GW_Exit();
    return result;
}

int PlainText_Nfy(void* ted, int event) {
    if (event == 210) return 1;   // the tool reads these fields when it needs them
    return TED_DefNfy(ted, event);
}
