// The two modal dialogs of the security button: the desktop password typed again, then the
// e-mail user id and password of the signed-on profile's "WORKFLOW" section.
#include <cctype>
#include <cstring>
#include <string>

#include "platform/kit/kit.h"
#include "relay/relay.h"
#include "relay/relay_internal.h"
#include "wkres/wkres_access.h"

namespace {

// Runs the password dialog and, once the password matches, the e-mail credentials dialog. S_Load
// makes the main window the dialog's client, and S_Owner gets it back from any control, which is
// how the handlers reach the signed-on profile. OK ends the modal loop with the main window's
// pointer as the result and Cancel with 0, so the two RELAY_ functions read a result other than 0
// as consent to go on.
void* S_Owner(void* object) {
    void* dialog = WIN_GetRoot(object);
    return dialog ? RES_GetClient(dialog) : nullptr;
}

// The found flag tells a missing variable from an empty one, as both give an empty string.
std::string S_Profile(_ProfileRec* profile, const char* variable, bool* found) {
    char* value = nullptr;
    *found = ProfGetVarValue(profile, "WORKFLOW", variable, &value) == PROF_DONE && value;
    return *found ? value : "";
}

int S_PasswordOk(void* button, int event) {
    // Other events must reach the default handler, because this function replaces the button's
    // own.
    if (event != 150) return BUT_DefNfy(button, event);
    void* dialog = WIN_GetRoot(button);
    void* mainWin = S_Owner(button);
    void* field = relay::FindWidget(dialog, "PASSWORD_TED");
    std::string typed = field && TED_GetText(field) ? TED_GetText(field) : "";
    // A stored "SECRET" accepts "secret" through this copy, while a stored "Secret" accepts only
    // "Secret". With no window or no profile the password is null and nothing matches.
    std::string upper = typed;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    _ProfileRec* profile = mainWin ? CWIN_GetProfile(mainWin) : nullptr;
    const char* password = profile ? ProfGetPassword(profile) : nullptr;
    // Passwords stored in upper case match the typed text in upper case; others match as typed.
    if (password && (typed == password || upper == password)) {
        RELAY_ClearStatus();
        WIN_EndModal(dialog, reinterpret_cast<intptr_t>(mainWin));
    } else {
        // The modal loop is not ended here, so the dialog stays open with an empty field for
        // another try.
        if (field) TED_SetText(field, "");
        RELAY_ShowStatus("Password you typed in is incorrect");
        EVT_Beep();
    }
    return 1;
}

int S_Cancel(void* button, int event) {
    if (event != 150) return BUT_DefNfy(button, event);
    WIN_EndModal(WIN_GetRoot(button), 0);
    return 1;
}

int S_CredentialsOk(void* button, int event) {
    if (event != 150) return BUT_DefNfy(button, event);
    void* dialog = WIN_GetRoot(button);
    void* mainWin = S_Owner(button);
    _ProfileRec* profile = mainWin ? CWIN_GetProfile(mainWin) : nullptr;
    if (profile) {
        // Stored whether or not the profile held them before, so the success message is true.
        if (void* f = relay::FindWidget(dialog, "EMAILUSERID_TED")) ProfUpdateVar(profile, "WORKFLOW", "EmailUserID", TED_GetText(f));
        if (void* f = relay::FindWidget(dialog, "EMAILPASSWORD_TED"))
            ProfUpdateVar(profile, "WORKFLOW", "EmailPassword", TED_GetText(f));
    }
    // The main window's pointer is the result that makes RELAY_EmailCredentialsDialog show its
    // success message.
    WIN_EndModal(dialog, reinterpret_cast<intptr_t>(mainWin));
    return 1;
}

// Ending the entry in a field with Enter presses OK.
int S_FieldNfy(void* field, int event) {
    // The field handles the event itself before OK is pressed, and its result is kept, since the
    // press may end the dialog.
    int rc = TED_DefNfy(field, event);
    if (event == 210 && EVT_GetKey() == KEY_CODE_ENTER)
        if (void* ok = relay::FindWidget(WIN_GetRoot(field), "OK_TBUT")) BUT_Press(ok);
    return rc;
}

void* S_Load(void* mainWin, const char* name) {
    void* dialog = WIN_Load("relayd", name);
    // Must be set before a handler runs, as S_Owner depends on it. A dialog that does not load
    // gives null, and the callers then return without doing anything.
    if (dialog) RES_SetClient(dialog, mainWin);
    return dialog;
}

}  // namespace

void RELAY_PasswordDialog(void* window) {
    void* dialog = S_Load(window, "Win2");
    if (!dialog) return;
    // The handlers are attached before the dialog is initialised and run; a widget that is not
    // found is skipped.
    if (void* b = relay::FindWidget(dialog, "OK_TBUT")) RES_SetNfy(b, S_PasswordOk);
    if (void* b = relay::FindWidget(dialog, "CANCEL_TBUT")) RES_SetNfy(b, S_Cancel);
    if (void* f = relay::FindWidget(dialog, "PASSWORD_TED")) RES_SetNfy(f, S_FieldNfy);
    WIN_Init(dialog);
    if (void* f = relay::FindWidget(dialog, "PASSWORD_TED")) VOBJ_SetFocus(f);
    intptr_t result = WIN_RunModal(dialog);
    // The e-mail dialog runs to its end while this one is still loaded; this one is closed only
    // afterwards.
    if (result) RELAY_EmailCredentialsDialog(window);
    WIN_Close(dialog);
}

void RELAY_EmailCredentialsDialog(void* window) {
    void* dialog = S_Load(window, "Win3");
    if (!dialog) return;
    if (void* b = relay::FindWidget(dialog, "OK_TBUT")) RES_SetNfy(b, S_CredentialsOk);
    if (void* b = relay::FindWidget(dialog, "CANCEL_TBUT")) RES_SetNfy(b, S_Cancel);
    for (const char* name : {"EMAILUSERID_TED", "EMAILPASSWORD_TED"})
        if (void* f = relay::FindWidget(dialog, name)) RES_SetNfy(f, S_FieldNfy);
    WIN_Init(dialog);
    // Fields are filled in only for variables the profile holds, so a missing one leaves its field
    // as the dialog loaded it.
    if (_ProfileRec* profile = CWIN_GetProfile(window)) {
        bool found = false;
        std::string user = S_Profile(profile, "EmailUserID", &found);
        if (void* f = relay::FindWidget(dialog, "EMAILUSERID_TED"); f && found) TED_SetText(f, user.c_str());
        std::string password = S_Profile(profile, "EmailPassword", &found);
        if (void* f = relay::FindWidget(dialog, "EMAILPASSWORD_TED"); f && found) TED_SetText(f, password.c_str());
    }
    intptr_t result = WIN_RunModal(dialog);
    // Closed first, so the message appears without the dialog behind it.
    WIN_Close(dialog);
    if (result) relay::Alert(ALRTW_INFO, "E-mail Userid and/or Password updated successfully");
}
