// Profile loading and sign-on: the sign-on window that opens (or creates) the user's profile when
// the editor starts, the profile load used by buttons and menus, and the text question window.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kit/kiterr.h"
#include "platform/kit/kitevt.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"
#include "prefkit/initext.h"
#include "prefkit/internal.h"
#include "prefkit/prefkit.h"
#include "utilbox/prof.h"

namespace {

// Failed password checks of the sign-on window in this process; never reset.
int g_failedChecks = 0;

// The user id names the user's files (<id>.INI, <id>.PRO, <id>$$.INI): it must be a plain name,
// so that no id reaches another folder or another user's files ("./hl" is the base file).
bool IsPlainUserId(const std::string& id) {
    return !id.empty() && id[0] != '.' && id.find_first_of("/\\:") == std::string::npos && os::IsSafeName(id);
}
constexpr const char* kNotPlain = "A user id is a plain name: no '/', '\\', ':' or leading '.'.";

// A user id names the profile's files and fills the profile's 8-byte field: one that takes more
// bytes is refused with its count rather than cut ("" when it fits).
std::string UserIdTooLong(const std::string& id) {
    if (id.size() <= 8) return "";
    return "A user id takes at most 8 bytes: 8 letters A to Z or digits, fewer other letters. \"" + id + "\" has " +
           std::to_string(os::Utf8Count(id)) + " characters in " + std::to_string(id.size()) + " bytes.";
}

// The write test of an opened profile file: an append open that leaves the file as it is.
bool ProfileWritable(_ProfileRec* prof) {
    const char* path = ProfGetProfileFile(prof);
    if (!path) return true;
    FILE* f = os::OpenFile(path, "a");
    if (f) std::fclose(f);
    return f != nullptr;
}

WindowClientData* MainOf(void* signonWindow) {
    void* main = RES_GetClient(signonWindow);
    return main ? static_cast<WindowClientData*>(RES_GetClient(main)) : nullptr;
}

void Status(void* window, const char* text) { SETUP_STBAR_SetMsg(window, text); }

int LoadWith(_ProfileRec* prof, const std::string& id, const std::string& password) {
    ProfSetUserId(prof, id.substr(0, 8).c_str());
    ProfSetPassword(prof, password.substr(0, 8).c_str());
    ProfSetEncryptEnable(prof, 1);
    return ProfLoadProfileFile(prof);
}

// Opens the profile with the user id and the password as typed: the password keys the profile's
// encryption, and the desktop's sign-on saves profiles under the password exactly as the user
// typed it. A profile this editor saved under the upper-case form opens with that form. The
// toolkit's result (1 loaded, 13 no file, 14 no encryption, others failures); a profile that is
// created next keeps the password that was set last, the one typed.
int OpenProfile(_ProfileRec* prof, const std::string& id, const std::string& typed) {
    int result = LoadWith(prof, id, typed);
    if (result == PROF_DONE || result == PROF_USER_NOT_FOUND || result == PROF_NOT_ENCRYPTED) return result;
    // Every letter upper-cased; then only A to Z, as saves before every letter was.
    for (const std::string& upper : {PK_Upper(typed), PK_AsciiUpper(typed)}) {
        if (upper == typed) continue;
        result = LoadWith(prof, id, upper);
        if (result == PROF_DONE) return result;
    }
    ProfSetPassword(prof, typed.substr(0, 8).c_str());   // the key's 8 bytes, as LoadWith takes them
    return result;
}

// The password confirmation of a new profile: true once the answer matches.
bool ConfirmPassword(const std::string& password) {
    char answer[256] = "";
    const char* prompt = "Please re-enter your password";
    while (true) {
        if (!GENOI_AskText(prompt, answer, "Confirm Password", 1, 0)) return false;
        if (os::Utf8EqualCaseless(answer, password)) return true;
        prompt = "Password does not match. Please re-enter:";
    }
}

void SignonOk(void* button, void* window, WindowClientData* main) {
    void* idField = PANEL_FindObject(window, "USERID");
    void* pwField = PANEL_FindObject(window, "PASSWORD");
    if (!idField || !pwField) {
        PK_Inform("GENOI: Fatal Error. Signon Resource not found");
        WIN_EndModal(window, 0);
        return;
    }
    (void)button;
    std::string id = PK_Upper(TED_GetText(idField));
    id = std::string(pk::TrimIni(id));   // "HL " is HL
    std::string password = TED_GetText(pwField);
    TED_SetText(idField, id.c_str());
    if (PK_IsHL(id.c_str())) return Status(window, "HL is a reserved profile - please choose another.");
    if (IR_IsBlank(id.c_str())) return Status(window, "UserID may not be blank.");
    if (!IsPlainUserId(id)) return Status(window, kNotPlain);
    if (std::string longer = UserIdTooLong(id); !longer.empty()) return Status(window, longer.c_str());
    if (IR_IsBlank(password.c_str())) return Status(window, "Password may not be blank.");
    int result = OpenProfile(main->profile, id, password);
    if (result == PROF_DONE) {
        if (!ProfileWritable(main->profile) &&
            !PK_AskYes(std::string("Profile file for ") + ProfGetProfileFile(main->profile) +
                    " is read-only.\nChanges will not be saved. Continue loading?"))
            return;
        IR_Free(main->profileIR);
        main->profileIR = IR_ReadProfile(main->profile);
        WIN_EndModal(window, reinterpret_cast<intptr_t>(RES_GetClient(window)));
    } else if (result == PROF_USER_NOT_FOUND) {
        if (!PK_AskYes("Profile for " + id + " does not exist.\nDo you wish to create one?")) return;
        if (!ConfirmPassword(password)) return;
        IR_Free(main->profileIR);
        main->profileIR = IR_ProfileInit(main->profile);
        WIN_EndModal(window, reinterpret_cast<intptr_t>(RES_GetClient(window)));
    } else if (result == PROF_NOT_ENCRYPTED) {
        Status(window, "Encryption not enabled");
    } else if (++g_failedChecks >= 3) {
        WIN_EndModal(window, 0);
    } else {
        Status(window, "Cannot validate password - Retry");
    }
}

void SignonDefault(void* window, WindowClientData* main) {
    const char* password = GENOI_DefaultProfilePassword();
    if (!password) return Status(window, "The default profile is not configured.");
    int result = OpenProfile(main->profile, "HL", password);
    if (result != PROF_DONE && result != PROF_USER_NOT_FOUND) return;
    IR_Free(main->profileIR);
    main->profileIR = result == PROF_DONE ? IR_ReadProfile(main->profile) : IR_ProfileInit(main->profile);
    WIN_EndModal(window, reinterpret_cast<intptr_t>(RES_GetClient(window)));
}

// The sign-on and question windows: closing them ends their modal run with 0; the caller closes
// the window afterwards.
int ModalWindowNfy(void* window, int event) {
    if (event == KEV_WINDOW_COMMAND || event == KEV_CONTROL_MENU) {
        WIN_EndModal(window, 0);
        return 1;
    }
    return WIN_DefNfy(window, event);
}

// Enter (without modifiers) in the sign-on window presses a button: in a field its default
// button, OK (so Enter signs on); on a button that button (after a full password field the focus
// is on OK). The key is consumed. False when the key is another or the button cannot be pressed.
bool S_EnterPresses(void* object, void* button) {
    constexpr int kKeypadEnter = 8;
    int key = EVT_GetKey();
    if ((key != KEY_CODE_ENTER && key != kKeypadEnter) || (EVT_GetModifiers() & EVT_MOD_MASK) != 0) return false;
    if (!button || !VOBJ_IsEnabled(button) || VOBJ_IsHidden(button)) return false;
    VOBJ_ConsumeKey(object);
    BUT_Press(button);
    return true;
}

}  // namespace

const char* GENOI_DefaultProfilePassword() {
    const char* p = std::getenv("HL_DEFAULT_PROFILE_PASSWORD");
    return p && *p ? p : nullptr;
}

int GENOI_SignonButtonNfy(void* button, int event) {
    if (event == KEV_KEY && S_EnterPresses(button, button)) return 1;
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* window = VOBJ_GetWindow(button);
    if (!window) {
        PK_Inform("GENOI: Signon Resource not found");
        return 1;
    }
    WindowClientData* main = MainOf(window);
    if (!main) {
        PK_Inform("GENOI: Fatal Error. Null Client Data for WgtPtr");
        WIN_EndModal(window, 0);
        return 1;
    }
    const char* name = RES_GetName(button);
    if (name && std::strcmp(name, "ACTBUT_OK") == 0) SignonOk(button, window, main);
    else if (name && std::strcmp(name, "ACTBUT_CANCEL") == 0) WIN_EndModal(window, 0);
    else if (name && std::strcmp(name, "ACTBUT_DEF") == 0) SignonDefault(window, main);
    return 1;
}

int GENOI_SignonFieldNfy(void* ted, int event) {
    if (event == KEV_KEY && S_EnterPresses(ted, BUT_GetDefault(VOBJ_GetWindow(ted)))) return 1;
    int result = TED_DefNfy(ted, event);
    if (event != KEV_CHAR) return result;
    int max = TED_GetMaxLen(ted);
    if (max <= 0 || TED_GetLen(ted) < max) return result;
    // A full field passes the focus on.
    void* window = VOBJ_GetWindow(ted);
    const char* name = RES_GetName(ted);
    void* next = PANEL_FindObject(window, name && std::strcmp(name, "USERID") == 0 ? "PASSWORD" : "ACTBUT_OK");
    if (next) VOBJ_SetFocus(next);
    return result;
}

int GENOI_Signon(void* mainWindow) {
    if (!GENOI_ResourceExists("Security", "WinOne")) {
        PK_Inform("Signon Window Resource Not found");
        return 0;
    }
    void* window = WIN_Load("Security", "WinOne");
    if (!window) {
        PK_Inform("Signon Window Resource Not found");
        return 0;
    }
    auto* main = static_cast<WindowClientData*>(RES_GetClient(mainWindow));
    if (!main) {
        WIN_Close(window);
        return 0;
    }
    if (!main->profile) ProfCreateProfile(&main->profile);
    for (const char* name : {"ACTBUT_OK", "ACTBUT_CANCEL", "ACTBUT_DEF"})
        if (void* b = PANEL_FindObject(window, name)) RES_SetNfy(b, GENOI_SignonButtonNfy);
    for (const char* name : {"USERID", "PASSWORD"})
        if (void* t = PANEL_FindObject(window, name)) RES_SetNfy(t, GENOI_SignonFieldNfy);
    RES_SetNfy(window, ModalWindowNfy);
    WIN_Init(window);
    RES_SetClient(window, mainWindow);
    // The window opens with the cursor in the user id field, ready for typing.
    if (void* id = PANEL_FindObject(window, "USERID")) VOBJ_SetFocus(id);
    intptr_t result = WIN_RunModal(window);
    RES_SetClient(window, nullptr);
    WIN_Close(window);
    if (result) return 1;
    IR_Free(main->profileIR);
    main->profileIR = nullptr;
    ProfDestroyProfile(&main->profile);
    return 0;
}

int GENOI_LoadProfile(void* window) {
    WindowClientData* main = PK_MainData(window);
    if (!main) return -1;
    if (main->profile) return 0;
    ProfCreateProfile(&main->profile);
    DynArray* texts = GENOI_RunDialog("Security", "WinOne", PK_WindowData(window));
    if (!texts) {
        ProfDestroyProfile(&main->profile);
        return -1;
    }
    auto fail = [&](int code, const char* message) {
        if (message) PK_Inform(message);
        PK_DisposeTokens(texts);
        ProfDestroyProfile(&main->profile);
        return code;
    };
    if (texts->count < 2) return fail(-2, "Both, UserID and Password, must be entered.");
    std::string id(pk::TrimIni(PK_Upper(texts->items[0] ? static_cast<const char*>(texts->items[0]) : "")));
    std::string password = static_cast<const char*>(texts->items[1]);
    if (PK_IsHL(id.c_str())) return fail(-3, "HL is reserved and cannot be used as a userID.");
    if (IR_IsBlank(id.c_str()) || IR_IsBlank(password.c_str())) return fail(-4, "UserID or Password may not be blank.");
    if (!IsPlainUserId(id)) return fail(-3, kNotPlain);
    if (std::string longer = UserIdTooLong(id); !longer.empty()) return fail(-3, longer.c_str());
    int result = OpenProfile(main->profile, id, password);
    if (result == PROF_DONE) {
        if (!ProfileWritable(main->profile) &&
            !PK_AskYes(std::string("Profile file for ") + ProfGetProfileFile(main->profile) +
                    " is read-only.\nDo you wish to continue?"))
            return fail(-8, nullptr);
        IR_Free(main->profileIR);
        main->profileIR = IR_ReadProfile(main->profile);
    } else if (result == PROF_USER_NOT_FOUND) {
        std::string ask = "Profile for " + id + " does not exist. Do you wish to create one?";
        if (PK_Alert(ALRTW_DefWarningAlrtW(ask.c_str()), ask.c_str()) != ALRTW_OK) return fail(-5, nullptr);
        IR_Free(main->profileIR);
        main->profileIR = IR_ProfileInit(main->profile);
    } else if (result == PROF_NOT_ENCRYPTED) {
        return fail(-6, "Encryption not enabled");
    } else {
        return fail(-7, "UserID/Password Invalid");
    }
    RES_NotifyData(main->mainWindow, PK_EV_REBUILD, main->ini);
    PK_DisposeTokens(texts);
    return 0;
}

int GENOI_AskButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* window = VOBJ_GetWindow(button);
    if (!window) {
        PK_Inform("GENOI: AskWindow Resource not found");
        return 1;
    }
    const char* name = RES_GetName(button);
    if (!name || std::strcmp(name, "PBUT_OK") != 0) {
        WIN_EndModal(window, 0);
        return 1;
    }
    void* answer = PANEL_FindObject(window, "TED_ANSWER");
    if (!answer) {
        PK_Inform("GENOI: answerTED in AskWindow Resource not found");
        WIN_EndModal(window, 0);
        return 1;
    }
    // At most the buffer's 255 characters, whatever limit the field has.
    auto* buffer = static_cast<char*>(RES_GetClient(window));
    std::snprintf(buffer, 256, "%s", TED_GetText(answer) ? TED_GetText(answer) : "");
    WIN_EndModal(window, reinterpret_cast<intptr_t>(buffer));
    return 1;
}

int GENOI_AskText(const char* prompt, char* answer, const char* title, int masked, int maxLength) {
    if (!GENOI_ResourceExists("Security", "GENOI_ASKQUESWIN")) {
        PK_Inform("Signon Window Resource Not found");
        return 0;
    }
    void* window = WIN_Load("Security", "GENOI_ASKQUESWIN");
    for (const char* name : {"PBUT_OK", "PBUT_CANCEL"})
        if (void* b = PANEL_FindObject(window, name)) RES_SetNfy(b, GENOI_AskButtonNfy);
    char buffer[256] = {};
    RES_SetNfy(window, ModalWindowNfy);
    RES_SetClient(window, buffer);
    WIN_Init(window);
    WIN_SetTitle(window, title ? title : "");
    if (void* label = PANEL_FindObject(window, "LBL_INFO")) LABEL_SetText(label, prompt ? prompt : "");
    if (void* ted = PANEL_FindObject(window, "TED_ANSWER")) {
        RES_SetAttr(ted, "secret", masked ? "1" : "0");
        if (maxLength > 0) TED_SetMaxChars(ted, maxLength);
    }
    intptr_t result = WIN_RunModal(window);
    std::snprintf(answer, 256, "%s", buffer);
    std::memset(buffer, 0, sizeof buffer);
    RES_SetClient(window, nullptr);
    WIN_Close(window);
    return result != 0 ? 1 : 0;
}
