// The Notes password: taken from the profile's e-mail password when the settings say so, else
// asked in the login window (three tries), and proven by opening the first catalog database.
// The outcome is the validated flag that creating a server tests. The password itself is only
// handed to the Notes layer: it is never logged, shown or kept here.
#include <cstring>
#include <map>
#include <string>

#include "annex/annexd/gui/atmain.h"
#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "platform/nsfstore/nsfstore.h"
#include "utilbox/parse.h"
#include "utilbox/prof.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

// Counts wrong passwords within one S_LoginWin call. Cancelling, or a password the Notes layer
// refuses, ends the login at once and uses no try.
constexpr int kTries = 3;

// A window without an entry reads as not validated, so nothing has to be registered when a main
// window opens.
std::map<void*, int> g_validated;   // the AppName box's flag, by main window

// The first application of the box whose catalog has a first database.
AttachmentDbEntry* S_FirstCatalogDb(void* mainWindow) {
    // CBOX_GetCurData reads the box's current entry, so each step moves the box to the index
    // before asking for the data.
    void* box = annexd::Find(mainWindow, "AppName");
    int count = box ? CBOX_GetCount(box) : 0;
    for (int i = 0; i < count; ++i) {
        CBOX_GoToIndex(box, i);
        auto* info = reinterpret_cast<AppAttachmentInfo*>(CBOX_GetCurData(box));
        // Applications without a catalog, or with an empty one, are passed over, so one of them at
        // the top of the box does not stop the search.
        if (!info || !info->dbList || !info->dbList->entries || info->dbList->count == 0) continue;
        if (HlLstElt* first = info->dbList->entries->head) return static_cast<AttachmentDbEntry*>(first->data);
    }
    return nullptr;
}

// Used for the wording of the catalog message: with no connected application, that is given as the
// reason the catalog is missing.
bool S_AnyConnected(void* mainWindow) {
    void* box = annexd::Find(mainWindow, "AppName");
    int count = box ? CBOX_GetCount(box) : 0;
    for (int i = 0; i < count; ++i) {
        CBOX_GoToIndex(box, i);
        if (CWIN_AppIsConnected(mainWindow, CBOX_GetCurText(box))) return true;
    }
    return false;
}

// Shown when S_ValidateNotesPassword returns 1. The password was accepted by the Notes layer, but
// there was no database to try it on.
void S_CatalogMessage(void* mainWindow) {
    std::string text = "Database catalog not present";
    if (!S_AnyConnected(mainWindow)) text += " because no applications are connected";
    text += ".\nPassword has been stored but could not be validated.";
    annexd::Inform(text);
}

// Passes on the codes of S_ValidateNotesPassword: 0 proven, 1 no database to try, 2 the database
// did not open.
int S_ValidateUnderWait(void* mainWindow) {
    WMGR_SetWaitState(mainWindow, 1);
    int result = S_ValidateNotesPassword(mainWindow);
    WMGR_SetWaitState(mainWindow, 0);
    return result;
}

int S_LoginOkNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != 150) return result;
    void* window = VOBJ_GetWindow(button);
    // Acceptance here means that the Notes layer took the password, not that it is right. The
    // modal result 0 lets S_LoginWin go on to validate it, while 1 ends the login there like a
    // cancel.
    int accepted = NSFSTORE_SetPassword(annexd::Text(annexd::Find(window, "Password")).c_str());
    WIN_EndModal(window, accepted ? 0 : 1);
    return result;
}

// Enter in the password field answers the window as OK does (the key is consumed).
int S_LoginFieldNfy(void* field, int event) {
    constexpr int kKeypadEnter = 8;
    bool enter = event == KEV_KEY && (EVT_GetKey() == KEY_CODE_ENTER || EVT_GetKey() == kKeypadEnter) &&
                 (EVT_GetModifiers() & EVT_MOD_MASK) == 0;
    void* ok = enter ? annexd::Find(VOBJ_GetWindow(field), "OK") : nullptr;
    // When OK could not be clicked, or the key is not a plain Enter, the field handles the event
    // normally, so the key cannot get round a disabled or hidden button.
    if (!ok || !VOBJ_IsEnabled(ok) || VOBJ_IsHidden(ok)) return TED_DefNfy(field, event);
    VOBJ_ConsumeKey(field);
    // Pressing the button leads through S_LoginOkNfy, so the key and the mouse share one path.
    BUT_Press(ok);
    return 1;
}

int S_LoginCancelNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == 150) WIN_EndModal(VOBJ_GetWindow(button), 2);
    return result;
}

// Closing the window (Escape, its close box) cancels as Cancel does: the password held from before
// is never tried in place of one the person did not give.
int S_LoginWindowNfy(void* window, int event) {
    if (event == KEV_CONTROL_MENU && MENU_GetChoice(WIN_GetControlMenu(window)) == WIN_CONTROL_CLOSE) {
        // The event stops here without WIN_DefNfy, because S_LoginWin still holds the window and
        // closes it itself once the modal run returns.
        WIN_EndModal(window, 2);
        return 1;
    }
    return WIN_DefNfy(window, event);
}

}  // namespace

void S_SetNotesPwdValidated(void* mainWindow, int value) {
    if (mainWindow) g_validated[mainWindow] = value;
}

int S_IsNotesPwdValidated(void* mainWindow) {
    if (!mainWindow) return 0;
    auto it = g_validated.find(mainWindow);
    return it == g_validated.end() ? 0 : it->second;
}

// Returns 1 to go on and 0 when the login failed or was cancelled. A 1 does not prove the
// password: with no catalog the flag stays 0, so code that needs proof must test
// S_IsNotesPwdValidated.
int ATMAIN_NotesLogin(void* mainWindow) {
    int code = S_UseEmailPassword(mainWindow);
    if (code == 0) return 1;
    return S_LoginWin(mainWindow, code);
}

// Returns 0 when the profile's password was taken, 1 when the setting is not yes, 2 when the
// profile, the setting or the password is missing, 3 when it failed validation and 4 when the
// Notes layer refused it. Any code but 0 leads to the login window, where 3 alone changes the
// status text.
int S_UseEmailPassword(void* mainWindow) {
    // Cleared before the first early return, so a result from an earlier login cannot survive a
    // failed one.
    S_SetNotesPwdValidated(mainWindow, 0);
    _ProfileRec* profile = mainWindow ? CWIN_GetProfile(mainWindow) : nullptr;
    const char* ini = profile ? ProfGetINIFile(profile) : nullptr;
    if (!profile || !ini || !*ini) return 2;
    char value[512] = {};
    if (ParseGetVarValue(ini, "DESKTOP", "AnnexDUseEmailPwd", value, nullptr) != 0) return 2;
    std::string use = value;
    while (!use.empty() && use.back() == ' ') use.pop_back();
    if (!annexd::IsYes(use)) return 1;
    char* password = nullptr;
    if (ProfGetVarValue(profile, "WORKFLOW", "EmailPassword", &password) != PROF_DONE || !password) return 2;
    if (!NSFSTORE_SetPassword(password)) return 4;
    switch (S_ValidateUnderWait(mainWindow)) {
        // S_ValidateNotesPassword has already set the flag.
        case 0: return 0;
        // Asking again would not help without a database to test against, so the stored password
        // is kept and the caller continues with the flag at 0.
        case 1:
            S_CatalogMessage(mainWindow);
            S_SetNotesPwdValidated(mainWindow, 0);
            return 0;
        default:
            S_SetNotesPwdValidated(mainWindow, 0);
            return 3;
    }
}

int S_LoginWin(void* mainWindow, int code) {
    S_SetNotesPwdValidated(mainWindow, 0);
    void* window = WIN_Load("annexd", "LoginWin");
    if (!window) return 0;
    RES_SetNfy(annexd::Find(window, "OK"), S_LoginOkNfy);
    RES_SetNfy(annexd::Find(window, "Cancel"), S_LoginCancelNfy);
    RES_SetNfy(annexd::Find(window, "Password"), S_LoginFieldNfy);
    RES_SetNfy(window, S_LoginWindowNfy);
    WIN_Init(window);
    void* status = annexd::Find(window, "Status");
    void* password = annexd::Find(window, "Password");
    if (code == 3) annexd::SetText(status, "Notes password in profile incorrect.  Retry.");
    char userName[264] = {};
    NSFSTORE_GetUserName(userName);
    std::string commonName;
    S_GetCommonName(userName, &commonName);
    annexd::SetText(annexd::Find(window, "UserName"), commonName);
    int failed = 0;
    bool settled = false;
    // The same loaded window is run again after each wrong password. Three wrong ones take failed
    // from 0 to 3 and leave settled false, which gives the return value 0 below.
    while (failed < kTries && !settled) {
        intptr_t result = WIN_RunModal(window);
        // Covers a refused password (1) as well as Cancel and closing (2).
        if (result != 0) {
            S_SetNotesPwdValidated(mainWindow, 0);
            WIN_Close(window);
            return 0;
        }
        switch (S_ValidateUnderWait(mainWindow)) {
            case 0: settled = true; break;
            case 1:
                S_CatalogMessage(mainWindow);
                S_SetNotesPwdValidated(mainWindow, 0);
                settled = true;
                break;
            default:
                annexd::SetText(password, "");
                annexd::SetText(status, "Notes password incorrect. Retry.");
                ++failed;
                break;
        }
    }
    WIN_Close(window);
    if (!settled) {
        S_SetNotesPwdValidated(mainWindow, 0);
        return 0;
    }
    return 1;
}

// The stored password is proven by a real open. Any result but 1 from ATDBCOM_OpenDB counts as a
// failed password, and the flag is raised here and nowhere else in the login path.
int S_ValidateNotesPassword(void* mainWindow) {
    AttachmentDbEntry* entry = S_FirstCatalogDb(mainWindow);
    if (!entry) return 1;
    if (ATDBCOM_OpenDB(entry->netPath) != 1) return 2;
    S_SetNotesPwdValidated(mainWindow, 1);
    return 0;
}

// Returns 0 for a null argument. A name without "CN=" still returns 1, with commonName left empty.
int S_GetCommonName(const char* userName, std::string* commonName) {
    if (!userName || !commonName) return 0;
    commonName->clear();
    const char* cn = std::strstr(userName, "CN=");
    if (!cn) return 1;
    std::string rest = cn + 3;
    size_t end = std::string::npos;
    // With "CN=user/OU=unit/O=org", rest is "user/OU=unit/O=org" and "OU=" is found at 5, so the
    // first 4 characters, "user", are kept. "O=" is tried when there is no unit.
    if (size_t ou = rest.find("OU="); ou != std::string::npos) {
        end = ou;
    } else if (size_t o = rest.find("O="); o != std::string::npos) {
        end = o;
    }
    // The name ends before the character that precedes the unit or organisation (the "/").
    *commonName = end == std::string::npos ? rest : rest.substr(0, end > 0 ? end - 1 : 0);
    return 1;
}
