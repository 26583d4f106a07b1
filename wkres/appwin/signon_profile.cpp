// Offering to save a profile whose credentials changed during start-up: trusted applications'
// stored credentials are removed, the user confirms with the password, and the profile file is
// written enciphered under the user's password.
#include <cctype>
#include <cstring>
#include <string>

#include "platform/os/os.h"
#include "wkres/internal.h"
#include "wkres/wkres.h"

namespace {

std::string S_Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void S_RemoveTrustedCredentials(_ProfileRec* profile, DesktopRec* d) {
    const char* iniFile = ProfGetINIFile(profile);
    for (HlLstElt* e = d && d->applications ? d->applications->head : nullptr; e; e = e->next) {
        auto* app = static_cast<LogicalAppRec*>(e->data);
        if (!wkres::IsYes(app->trustedServerAuthentication)) continue;
        std::string server = S_AppServerSection(iniFile, app);
        if (!server.empty())
            for (const char* v : {"SERVERUID", "SERVERPWD", "NVUID", "NVPWD"}) ProfRemoveVar(profile, server.c_str(), v);
        for (const char* v : {"FEUID", "FEPWD", "STABUID", "STABPWD"}) ProfRemoveVar(profile, app->logicalName, v);
    }
}

// Asks with the save-profile window; true when the user chose to save.
bool S_AskToSave(_ProfileRec* profile) {
    void* window = WIN_Load("PwdMain", "Win3");
    if (!window) {
        wkres::InfoAlert("Save Profile Window Resource Not Found");
        return false;
    }
    for (const char* name : {"PBut1", "PBut2"})
        if (void* button = PANEL_FindObject(window, name)) RES_SetNfy(button, S_SaveProfileBtnNfy);
    const char* user = ProfGetUserId(profile);
    if (void* field = PANEL_FindObject(window, "STEd1")) TED_SetText(field, S_Upper(user ? user : "").c_str());
    RES_SetClient(window, profile);
    int answer = WIN_RunModal(window);
    RES_SetClient(window, nullptr);
    WIN_Close(window);
    return answer == 1;
}

}  // namespace

void S_PromptSaveProfile(_ProfileRec* profile, DesktopRec* desktop) {
    S_RemoveTrustedCredentials(profile, desktop);
    bool hasNewPassword = wkres::HasProfileValue(profile, "DESKTOP", "NEWPASSWORD");
    if (!hasNewPassword && !S_AskToSave(profile)) return;
    const char* file = ProfGetProfileFile(profile);
    if (!file || !*file || hasNewPassword) {
        // The file is enciphered under the password as the user types it at sign-on, which
        // opens it at the next start.
        std::string userId = S_Upper(wkres::ProfileValue(profile, "DESKTOP", "USERID"));
        std::string password = wkres::ProfileValue(profile, "DESKTOP", "PASSWORD");
        ProfUpdateVar(profile, "DESKTOP", "USERID", userId.c_str());
        if (hasNewPassword) password = wkres::ProfileValue(profile, "DESKTOP", "NEWPASSWORD");
        ProfUpdateVar(profile, "DESKTOP", "PASSWORD", password.c_str());
        std::string name = userId + ".PRO";
        if (!os::IsSafeName(name) || ProfSetUserId(profile, userId.c_str()) != PROF_DONE) {
            wkres::InfoAlert("The profile could not be saved: the user id cannot name a file.");
            return;
        }
        ProfSetPassword(profile, password.c_str());
        ProfSetEncryptEnable(profile, 1);
        ProfSetProfileFile(profile, name.c_str());
    }
    // The new password is now the profile's own: the file keeps no second copy to act on again.
    ProfRemoveVar(profile, "DESKTOP", "NEWPASSWORD");
    // A save that failed is told; the user may try again from the same window (the changed
    // credentials are still in memory) or give up.
    while (ProfSaveProfileFile(profile) != PROF_DONE) {
        const char* saved = ProfGetProfileFile(profile);
        std::string text = std::string("Your profile could not be saved to ") + os::BaseName(saved ? saved : "") + ".";
        wkres::InfoAlert(text.c_str());
        if (hasNewPassword || !S_AskToSave(profile)) return;
    }
}

int S_SaveProfileBtnNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* window = VOBJ_GetWindow(button);
    const char* name = RES_GetName(button);
    if (std::strcmp(name, "PBut1") == 0) {
        WIN_EndModal(window, 0);
        return 1;
    }
    if (std::strcmp(name, "PBut2") != 0) return BUT_DefNfy(button, event);
    auto* profile = static_cast<_ProfileRec*>(RES_GetClient(window));
    void* typedField = PANEL_FindObject(window, "STEd2");
    std::string typed = typedField ? TED_GetText(typedField) : "";
    std::string stored = profile ? wkres::ProfileValue(profile, "DESKTOP", "PASSWORD") : std::string();
    void* messageField = PANEL_FindObject(window, "STEd4");
    if (!typed.empty() && STR_CompareNoCase(typed.c_str(), stored.c_str()) == 0) {
        WIN_EndModal(window, 1);
        return 1;
    }
    const char* message = typed.empty() && stored.empty() ? "   Invalid passwords - retry."
                                                          : "   Could not confirm password - retry.";
    if (messageField) {
        TED_SetText(messageField, message);
        TED_SelectAll(messageField);
    }
    return 1;
}
