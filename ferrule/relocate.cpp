// Following a network tree that the administrator has moved: the move file names the new remote
// home, which is stored through FRL with the user's consent and used for the rest of the run.
#include <strings.h>

#include <cctype>
#include <cstdlib>

#include "ferrule/update.h"
#include "platform/frl/frl.h"
#include "platform/os/os.h"

namespace ferrule {

namespace {

// Checks the current network tree for a move file, copies it to the local tree and takes its first
// word as the new remote home. Depending on the registry, a preset variable and the user's answer,
// the new home is ignored, reported or adopted. Adopting it changes the registry, then the process
// environment, then run_.remoteHome, after which the settings and splash bitmap are fetched again
// from the new tree.
constexpr const char* kFerruleTitle = "HALCYON Ferrule";
constexpr size_t kMoveWordMax = 1023;

const char* const kAskText =
    "Your administrator has changed the directory\nto obtain software updates from. Do you wish\nto accept the "
    "change? If so, your registry\n will be updated.";
const char* const kAskLogText =
    "Your administrator has changed the remote directory location to cache from. \nPrompting user to accept "
    "changes for HL_RHOME environment variable:";
const char* const kOverriddenText =
    "Your administrator has changed the directory\nto obtain software updates from. A local \ndefinition of "
    "HL_RHOME variable is overriding\n the registry entry. Please modify your local\nvariable to the new settings "
    "before continuing.";
const char* const kOverriddenLogText =
    "Your administrator has changed the directory to cache from. A local definition \nof HL_RHOME variable is "
    "overriding the registry entry. Please modify your local \nvariable to the new settings before continuing";

std::string S_Tree(const std::string& home, std::string_view a, std::string_view b) {
    return os::JoinPath(os::JoinPath(home, a), b);
}

// The first word of the file (after any white space). A word longer than kMoveWordMax bytes (what
// the registry keeps of a value) comes back whole, for the caller to refuse: cut, it would name
// another directory.
std::string S_FirstWord(FILE* file) {
    std::string word;
    int c;
    while ((c = std::fgetc(file)) != EOF && std::isspace(c)) {
    }
    // Starts with the character that ended the loop above. Reading stops at 1024 bytes, one past
    // the limit, which is enough for the caller's size test: a word of 1023 bytes is accepted,
    // while one of 1500 comes back as 1024 bytes and is refused.
    while (c != EOF && !std::isspace(c) && word.size() <= kMoveWordMax) {
        word += static_cast<char>(c);
        c = std::fgetc(file);
    }
    return word;
}

}  // namespace

// Returns 1 when preparation may go on, with the old or the new tree, and 0 when RunPreparation
// must skip straight to the launch. It is called only while the remote tree is usable and caching
// is on; the caller deletes the local move file afterwards.
int UpdateDialog::ApplyRemoteHomeChange(const std::string& applicationName) {
    const std::string remoteMove = S_Tree(run_.remoteHome, "SYSTEM", "TIDEMARK.MOV");
    if (!os::FileExists(remoteMove)) return 1;
    const std::string localMove = S_Tree(run_.localHome, "SYSTEM", "TIDEMARK.MOV");
    // The old local copy goes first: the copy's result is not looked at, so a file present
    // afterwards has to be this run's and not a leftover naming an earlier move.
    os::RemoveFile(localMove);
    Frl().CopyFileFromNetwork(localMove.c_str(), remoteMove.c_str(), nullptr);
    FILE* file = os::FileExists(localMove) ? os::OpenFile(localMove, "rb") : nullptr;
    if (!file) return 1;
    const std::string newHome = S_FirstWord(file);
    std::fclose(file);
    if (newHome.empty()) return 1;
    if (newHome.size() > kMoveWordMax) {
        Log("The new remote directory named in TIDEMARK.MOV is longer than %zu bytes; the move is not followed.\n\n",
            kMoveWordMax);
        return 1;
    }

    char stored[FRL_REGISTRY_VALUE_SIZE] = {};
    // A registry that already holds the new home, compared without regard to case, means the move
    // was accepted before. This test precedes the preset one, so no message appears then even if
    // the variable names another tree.
    if (Frl().ReadRegistryEntry("HL_RHOME", stored) != 0 && strcasecmp(stored, newHome.c_str()) == 0) return 1;

    // This is a reference, not a copy: once run_.remoteHome is assigned further down, it reads as
    // the new home, so the old path can be shown only before that.
    const std::string& current = run_.remoteHome;
    // A preset variable would go on overriding the registry, so no question is asked. The user is
    // told to change it, and the run goes to the launch without synchronising, unless the variable
    // already names the new home.
    if (run_.remoteHomePreset == 1) {
        if (strcasecmp(newHome.c_str(), current.c_str()) == 0) return 1;
        Log("%s ( Current:%s New:%s ).\n", kOverriddenLogText, current.c_str(), newHome.c_str());
        ShowMessage(std::string(kOverriddenText) + "\n\nOLD:\t" + current + "\nNEW:\t" + newHome + "\n",
                             kFerruleTitle, appframe::Buttons::Ok, appframe::Icon::Stop);
        return 0;
    }

    Log("%s\n\tfrom\t%s\n\tto\t%s\n", kAskLogText, current.c_str(), newHome.c_str());
    const int answer = ShowMessage(std::string(kAskText) + "\n\nOLD:\t" + current + "\nNEW:\t" + newHome + "\n",
                                            kFerruleTitle, appframe::Buttons::YesNo, appframe::Icon::Question);
    // Any answer but Yes keeps the old tree for this run and leaves the registry alone, so
    // preparation continues with 1.
    if (answer != appframe::kAnswerYes) {
        if (answer == appframe::kAnswerNo) Log("Registry update was cancelled by the user.\n\n");
        if (answer == appframe::kAnswerNotAsked)
            Log("The move was not followed: the question could not be asked (no terminal or display). It is asked "
                "again at the next start.\n\n");
        return 1;
    }
    if (Frl().UpdateRegistryEntry("HL_RHOME", newHome.c_str()) != 1) {
        Log("Unexpected Error updating the registry.\n");
        ShowMessage("Unexpected Error updating the registry.", kFerruleTitle, appframe::Buttons::Ok,
                             appframe::Icon::Information);
        return 1;
    }
    ShowMessage("Registry was updated successfully.", kFerruleTitle, appframe::Buttons::Ok,
                         appframe::Icon::Information);
    Log("Registry was updated successfully with:\n\tHL_RHOME = \"%s\".\n\n", newHome.c_str());

    // The final 1 replaces the existing value; without it setenv would keep the old home and still
    // report success.
    if (setenv("HL_RHOME", newHome.c_str(), 1) != 0) {
        Log("Error setting environment variable for new HL_RHOME.\n");
        return 0;
    }
    if (const char* readBack = std::getenv("HL_RHOME")) {
        run_.remoteHome = readBack;
        if (!os::IsDirectory(run_.remoteHome)) {
            Log("Cannot find or access %s ( \"%s\" ). Ferrule skipped...\n", "HL_RHOME", run_.remoteHome.c_str());
            run_.remoteUsable = 0;
        }
    } else {
        Log("HL_RHOME Update: Null HL_RHOME value.\n");
        run_.remoteUsable = 0;
    }

    if (run_.remoteUsable == 1) {
        // The caller refreshed the settings from the old tree, so they are fetched again here. A
        // result above 1000 stops the update, whereas the bitmap below only decides whether the
        // splash is redrawn.
        if (UpdateFile(run_.settingsPath, S_Tree(run_.remoteHome, "SYSTEM", "TIDEMARK.INI"), nullptr) > 1000) {
            Log("HL_RHOME Update: Unable to re-Ferrule %s.\n", run_.settingsPath.c_str());
            return 0;
        }
        if (UpdateFile(S_Tree(run_.localHome, "LIB", "TIDEMARK.BMP"), S_Tree(run_.remoteHome, "LIB", "TIDEMARK.BMP"),
                       run_.log) < 1000)
            ShowSplashBitmap("TIDEMARK.BMP");
        return 1;
    }
    // Reached when the new home is unusable. Returning 0 makes the caller launch before it reads
    // the application's section, so the splash name is looked up here from the local settings.
    if (os::FileExists(run_.settingsPath)) {
        std::string splash;
        ReadIniValue(ApplicationSection(applicationName), "SplashScreenBMP", "BMP_NOT_DEFINED", splash);
        ShowSplashBitmap(splash);
    } else {
        Log("Could not find \"%s\".\n", run_.settingsPath.c_str());
    }
    return 0;
}

}  // namespace ferrule
