// The stored credentials "$HLRELAY.PRO": the desktop user id and password on whose behalf the
// unattended modes sign on, in a toolkit profile enciphered under the credentials key. The key is
// the setting HL_RELAY_CREDENTIALS_KEY (its first 8 characters), with a default of the
// installation's own; the file is readable by its owner only.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "relay/relay.h"
#include "relay/relay_internal.h"
#include "wkres/wkres_access.h"

namespace {

// Saves a user id and password in an enciphered profile and later signs a profile on with them.
// StoreCredentials copies them from the window's profile, section DESKTOP, to section RELAYD of a
// temporary profile and saves that; RELAY_LoadStoredCredentials reads them back and loads the
// user's own profile with them. Both sides open the file with the same fixed user and the key from
// CredentialsKey, so the key must be the same when storing and loading.
constexpr const char* kCredentialsUser = "$HLRELAY";
constexpr const char* kCredentialsFile = "$HLRELAY.PRO";
constexpr const char* kDefaultKey = "RLY$KEY1";

// Destroys the temporary profile on whichever return is taken; it must not be copied, or the
// profile would be destroyed twice.
struct ProfileHolder {
    _ProfileRec* profile = nullptr;
    ~ProfileHolder() {
        if (profile) ProfDestroyProfile(&profile);
    }
};

// Writes to out only on success; a variable that is found but has a null value counts as missing.
bool S_Get(_ProfileRec* profile, const char* section, const char* variable, std::string* out) {
    char* value = nullptr;
    if (ProfGetVarValue(profile, section, variable, &value) != PROF_DONE || !value) return false;
    *out = value;
    return true;
}

// The credentials profile's place: where the reader finds it along HL_PATH, else beside the
// user's settings file, else the current directory.
std::string S_CredentialsPath(const char* userId) {
    std::vector<std::string> path = os::SearchPath("HL_PATH");
    std::string found = os::FindFile(kCredentialsFile, path);
    if (!found.empty()) return found;
    // The settings file only decides the folder: if ABC.INI is found in /u, the result is
    // /u/$HLRELAY.PRO. A null user id skips this step.
    std::string ini = userId ? os::FindFile(std::string(userId) + ".INI", path) : std::string();
    if (!ini.empty()) return os::JoinPath(os::DirName(ini), kCredentialsFile);
    return kCredentialsFile;
}

}  // namespace

std::string relay::CredentialsKey() {
    // An empty setting counts as unset. Longer keys are cut, so "ABCDEFGHIJ" acts as "ABCDEFGH";
    // shorter ones stay as they are.
    const char* key = std::getenv("HL_RELAY_CREDENTIALS_KEY");
    std::string text = key && *key ? key : kDefaultKey;
    return text.substr(0, 8);
}

// Gives 1 when both files are saved, 0 when it stops before writing a file, and -1 when a save
// fails.
int relay::StoreCredentials(void* window) {
    _ProfileRec* profile = window ? CWIN_GetProfile(window) : nullptr;
    if (!profile) return 0;
    ProfileHolder temp;
    if (ProfCreateProfile(&temp.profile) != PROF_DONE) {
        relay::Alert(ALRTW_INFO, "Unable to Create Profile Record \n");
        return 0;
    }
    std::string userId, password;
    if (!S_Get(profile, "DESKTOP", "USERID", &userId) || !S_Get(profile, "DESKTOP", "PASSWORD", &password)) return 0;
    // The id becomes part of a file name in S_CredentialsPath, so it is checked before any path is
    // built from it.
    if (!os::IsSafeName(userId + ".PRO")) return 0;
    if (ProfUpdateVar(temp.profile, "RELAYD", "USERID", userId.c_str()) != PROF_DONE ||
        ProfUpdateVar(temp.profile, "RELAYD", "PASSWORD", password.c_str()) != PROF_DONE)
        return 0;
    std::string key = relay::CredentialsKey();
    if (ProfSetUserId(temp.profile, kCredentialsUser) != PROF_DONE || ProfSetPassword(temp.profile, key.c_str()) != PROF_DONE ||
        ProfSetEncryptEnable(temp.profile, 1) != PROF_DONE)
        return 0;
    std::string path = S_CredentialsPath(userId.c_str());
    if (ProfSetProfileFile(temp.profile, path.c_str()) != PROF_DONE) return 0;
    if (ProfSaveProfileFile(temp.profile) != PROF_DONE) return -1;
    ::chmod(os::ResolvePath(path).c_str(), 0600);
    // The window's own profile is saved last; if that fails the result is -1, although the
    // credentials file is already in place.
    return ProfSaveProfileFile(profile) == PROF_DONE ? 1 : -1;
}

int RELAY_SaveStoredCredentials(void* window) { return relay::StoreCredentials(window) == 1 ? 1 : 0; }

int RELAY_LoadStoredCredentials(_ProfileRec* profile) {
    if (!profile) return 0;
    ProfileHolder temp;
    if (ProfCreateProfile(&temp.profile) != PROF_DONE) {
        relay::Alert(ALRTW_INFO, "Unable to Create Profile Record \n");
        return 0;
    }
    std::string key = relay::CredentialsKey();
    // Unlike when storing, no file path is set here; finding the file is left to the library.
    if (ProfSetUserId(temp.profile, kCredentialsUser) != PROF_DONE || ProfSetPassword(temp.profile, key.c_str()) != PROF_DONE ||
        ProfSetEncryptEnable(temp.profile, 1) != PROF_DONE || ProfLoadProfileFile(temp.profile) != PROF_DONE)
        return 0;
    std::string userId, password;
    if (!S_Get(temp.profile, "RELAYD", "USERID", &userId) || !S_Get(temp.profile, "RELAYD", "PASSWORD", &password))
        return 0;
    if (!os::IsSafeName(userId + ".PRO")) return 0;
    // The stored password now opens the user's own profile. A failure on the way returns 0 but can
    // leave the caller's profile with the new user id and password already set.
    if (ProfSetUserId(profile, userId.c_str()) != PROF_DONE || ProfSetPassword(profile, password.c_str()) != PROF_DONE ||
        ProfSetEncryptEnable(profile, 1) != PROF_DONE || ProfLoadProfileFile(profile) != PROF_DONE)
        return 0;
    return ProfSetINIFile(profile, "$HLTEMP.INI") == PROF_DONE ? 1 : 0;
}
