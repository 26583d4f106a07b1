// Menu command 32: the user's settings and profile saved under another user name. The settings
// are split from the base file into "<name>.ini" and the profile is saved as "<name>.pro" with
// the current password; the window then goes on editing that user's settings.
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "platform/kit/kitevt.h"
#include "platform/kit/kitfile.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"
#include "prefkit/internal.h"
#include "prefkit/prefkit.h"
#include "prefkit/savelock.h"
#include "utilbox/prof.h"

namespace {

struct Parts {
    std::string dir, name, ext;
};

Parts Split(const std::string& path) {
    Parts p;
    p.dir = os::DirName(path);
    if (!p.dir.empty()) p.dir += "/";
    std::string file = os::BaseName(path);
    size_t dot = file.rfind('.');
    p.name = dot == std::string::npos ? file : file.substr(0, dot);
    p.ext = dot == std::string::npos ? "" : file.substr(dot);
    return p;
}

// A profile name: at most 8 characters, extension empty or ".PRO".
bool ValidName(const std::string& path) {
    Parts p = Split(path);
    return os::Utf8Count(p.name) <= 8 && (p.ext.empty() || PK_Upper(p.ext) == ".PRO");
}

// Why a chosen profile name cannot be taken ("" when it can): a name of the wrong form, or one
// whose files would be the site's own (HL is the default profile, HL.INI the base file every user
// file is split against).
std::string ProfileNameRefusal(const std::string& path, const std::string& base) {
    if (!ValidName(path)) return "Profile name cannot exceed 8 characters \nand must have a \".pro\" file extension.";
    Parts p = Split(path);
    if (strcasecmp(p.name.c_str(), "HL") == 0 || PK_SameFile(p.dir + p.name + ".ini", base))
        return "\"" + p.name + "\" is the site's own profile: its settings file is the base file HL.INI, "
               "which every user's settings are kept against.\nChoose another name.";
    return "";
}

bool Choose(std::string& chosen, const std::string& proposed) {
    FSELW_TypeList* types = FSELW_InitTypeList();
    FSELW_AddType(types, "HALCYON User Profiles (*.pro)", "*.pro");
    FSELW_AddType(types, "All Files (*.*)", "*.*");
    char path[IR_PATH_MAX] = "";
    int ok = FSELW_SelectFile("Save User Profile As", proposed.c_str(), types, path, sizeof path);
    FSELW_DisposeTypeList(types);
    if (ok && path[0]) chosen = path;
    return ok && path[0];
}

// The text saying where a profile of that name already is ("" when nowhere).
std::string ExistingProfile(const std::string& name) {
    std::string cwd = PK_Cwd();
    if (os::FileExists(os::JoinPath(cwd, name + ".INI")) || os::FileExists(os::JoinPath(cwd, name + ".PRO")))
        return "Profile already exists in " + cwd;
    std::string pro = os::FindFile(name + ".PRO", os::SearchPath("HL_PATH"));
    std::string ini = os::FindFile(name + ".INI", os::SearchPath("HL_PATH"));
    if (!pro.empty()) return "Profile already exists as " + pro;
    if (!ini.empty()) return "Profile already exists as " + ini;
    return "";
}

}  // namespace

void PK_SaveUserProfileAs(void* window) {
    WindowClientData* w = PK_WindowData(window);
    WindowClientData* m = PK_MainData(window);
    const char* id = m && m->profile ? ProfGetUserId(m->profile) : nullptr;
    if (!m || !m->profileIR || !id || strcasecmp(id, "HL") == 0) {
        IMBAR_Command(window, 14);
        return;
    }
    std::string password = ProfGetPassword(m->profile) ? ProfGetPassword(m->profile) : "";
    std::string chosen;
    if (!Choose(chosen, "userid.pro")) return (void)SETUP_STBAR_SetMsg(window, "File Selection was cancelled. ");
    std::string base = os::JoinPath(PK_Cwd(), "HL.INI");
    if (!os::FileExists(base)) base = os::FindFile("HL.INI", os::SearchPath("HL_PATH"));
    for (std::string refusal; !(refusal = ProfileNameRefusal(chosen, base)).empty();) {
        PK_Alert(ALRTW_DefInfoAlrtW(refusal.c_str()), refusal.c_str());
        if (!Choose(chosen, chosen)) return (void)SETUP_STBAR_SetMsg(window, "File Selection was cancelled. ");
    }
    Parts p = Split(chosen);
    std::string existing = ExistingProfile(p.name);
    if (!existing.empty()) {
        std::string ask = existing + "\nThis action will overwrite the profile.\nContinue?";
        if (PK_Alert(ALRTW_DefQuestionAlrtW(ask.c_str()), ask.c_str()) != ALRTW_YES) return;
    }
    std::string temp = p.dir + p.name + "$$.ini";
    std::string user = p.dir + p.name + ".ini";
    GENOI_StorePages(window, IR_WORKING);
    if (!w->ini || !IR_SaveINIFile(w->ini, temp.c_str())) return;
    if (base.empty()) {
        const char* text = "Unable to locate HL.INI";
        PK_Alert(ALRTW_DefInfoAlrtW(text), text);
        return;
    }
    if (SETUP_UnMergeFromBase(base.c_str(), temp.c_str(), user.c_str()) != 0) return;
    RES_Notify(window, PK_EV_CLEAR);
    // From now on the window edits the new user's merged file, which later saves split into the
    // new user file, as after a sign-on of that user.
    IR* fresh = IR_Open(temp.c_str());
    std::string newId = PK_Upper(p.name);
    ProfSetUserId(m->profile, newId.c_str());
    ProfSetPassword(m->profile, password.c_str());
    ProfSetEncryptEnable(m->profile, 1);
    ProfSetProfileFile(m->profile, (p.dir + p.name + ".pro").c_str());
    RES_NotifyData(window, PK_EV_REBUILD, fresh);
    IMBAR_Command(window, 13);
    IR_WriteToProfile(m->profileIR, m->profile, IR_WORKING);
    bool saved = PK_SaveProfileWithRetry(m->profile) == PROF_DONE;
    void* idField = GENOI_FindChild(window, "OTHER|DesktopProfileID|S");
    if (idField) {
        TED_SetText(idField, newId.c_str());
        VOBJ_Disable(idField);
    }
    m->profileIR->changed = saved ? 0 : 1;   // not saved (its alert said so): closing asks again
    RES_NotifyData(window, PK_EV_REBUILD, w->ini);
    WIN_SetTitle(window, ("HALCYON Setup - " + newId).c_str());
    if (!idField) {
        const char* text = "DesktopProfileID Resource not found";
        PK_Alert(ALRTW_DefInfoAlrtW(text), text);
    }
}
