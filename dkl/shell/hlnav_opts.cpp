// The navigator's start and end with the desktop, its options in [User Options] of the user's INI
// file, its own menu commands (1692 to 1706) and its own pop-up menu.
#include <cstdlib>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/shell/hlnav.h"
#include "platform/os/os.h"
#include "utilbox/parse.h"
#include "wkres/internal.h"
#include "wkres/wkres_access.h"

// Brings the navigator up with the user's stored settings and writes them back on request, with
// each read and write going to the same INI section. Start-up prepares the shared data, opens the
// navigator at the stored entry, then sets the save-on-exit and minimize flags. The menu commands
// and the pop-up menu flip those two flags later. Both also reach the same save routine with its
// forced argument set, and its 1 or 0 picks the status bar text.
void HLNAV_SetSaveOnExitState(int flag);

namespace {

constexpr const char* kSection = "User Options";

// The user's INI file: "<user id>.INI" in the current directory, then along HL_PATH; "" when
// nowhere (or the user id cannot name a file).
std::string S_UserIni() {
    const char* user = ProfGetUserId(CWIN_GetProfile(WMGR_GetMainWin()));
    std::string name = std::string(user ? user : "") + ".INI";
    // The user id becomes part of a file name, so it must pass the name check before the disk is
    // touched.
    if (!user || !*user || !os::IsSafeName(name)) return "";
    if (os::FileExists(name)) return name;
    return os::FindFile(name, os::SearchPath("HL_PATH"));
}

// A missing file, a missing key and an empty value all come back as "", so callers choose their
// own default.
std::string S_IniGet(const std::string& ini, const char* key) {
    char value[256] = "";
    if (ini.empty() || ParseGetVarValue(ini.c_str(), kSection, key, value, nullptr) != 0) return "";
    return value;
}

// Says how the navigator's save went, in the status bar.
void S_Saved(int saved) { STBAR_SetHighlightText(saved ? " Navigator saved " : " Navigator could not be saved "); }

void S_ToggleMinimize() { CWIN_SetNavWinMinimize(CWIN_GetNavWinMinimize() ? 0 : 1); }

}  // namespace

void HLNAV_NavigatorLoadInitShow() {
    BHNAV_InitActObj();
    INBOX_NAV_InitCommonData();
    HLBM_NAV_InitCommonData();
    WORKLIST_NAV_InitCommonData();
    std::string ini = S_UserIni();
    std::string last = S_IniGet(ini, "LastSelectedActObj");
    // With nothing stored the navigator opens at 1; text that is not a number gives 0 through
    // atoi.
    int index = last.empty() ? 1 : std::atoi(last.c_str());
    HLNAV_OpenNavigator(index, 0, nullptr);
    // Only an exact "Y" turns a flag on, so a missing key means off.
    HLNAV_SetSaveOnExitState(S_IniGet(ini, "NAVSaveOnExit") == "Y");
    CWIN_SetNavWinMinimize(S_IniGet(ini, "MinimizeNavigatorOnSelection") == "Y" ? 1 : 0);
}

void HLNAV_NavigatorTerminate(void*) {
    BHNAV_TerminateActObj();
    INBOX_NAV_TerminateCommonData();
    HLBM_NAV_TerminateCommonData();
    WORKLIST_NAV_TerminateCommonData();
}

// Unless forced or saving on exit, only the NAVSaveOnExit flag is written. That way switching the
// option off is itself remembered.
int HLNAV_SaveUserOptions(void* window, int forced) {
    int selected = HLNAV_GetCurSelectedActObj(window);
    int saveOnExit = HLNAV_GetSaveOnExitState();
    std::string ini = S_UserIni();
    if (ini.empty()) {
        const char* user = ProfGetUserId(CWIN_GetProfile(WMGR_GetMainWin()));
        ini = std::string(user ? user : "") + ".INI";
        // An empty file is created in the current directory, the first place S_UserIni looks, so
        // the next read finds it.
        if (!user || !*user || !os::IsSafeName(ini) || !os::WriteWholeFile(ini, "")) return 0;
    }
    // One rewrite for all of them, so a failure or a crash keeps all or none.
    ParseFileBatch batch(ini.c_str());
    bool written = true;
    auto put = [&](const char* key, const char* value) {
        // The write stands before "&& written", so later keys are still tried after one fails.
        written = ParseWriteValueNoFail(ini.c_str(), kSection, key, value, nullptr) == 0 && written;
    };
    if (saveOnExit || forced) {
        if (window && WIN_IsMinimized(window)) {
            ParseRemoveVar(ini.c_str(), kSection, "NAVWinExt", nullptr);
        } else if (window) {
            VOBJ_Rect r{};
            WIN_GetFrameRect(window, &r);
            char ext[96];
            // Width and height are stored, not the right and bottom edges: a frame from 10,20 to
            // 810,620 becomes "10 :20 :800 :600".
            snprintf(ext, sizeof ext, "\"%d :%d :%d :%d\"", r.left, r.top, r.right - r.left, r.bottom - r.top);
            put("NAVWinExt", ext);
        }
        put("LastSelectedActObj", std::to_string(selected).c_str());
        put("MinimizeNavigatorOnSelection", CWIN_GetNavWinMinimize() ? "Y" : "N");
    }
    put("NAVSaveOnExit", saveOnExit ? "Y" : "N");
    return batch.Commit() && written ? 1 : 0;
}

void HLNAV_OwnMenuCommand(void* window, int id) {
    switch (id) {
    case 1693:
        S_Saved(HLNAV_SaveUserOptions(HLNAV_GetMainNavWin() ? HLNAV_GetMainNavWin() : window, 1));
        break;
    case 1694: HLNAV_SetSaveOnExitState(!HLNAV_GetSaveOnExitState()); break;
    case 1695: S_ToggleMinimize(); break;
    default: break;
    }
}

void HLNAV_DefPopupMenuProcess(void* window) {
    void* menu = HLNAV_GetDefPopupMenu(window);
    if (!menu) return;
    // The marks are set at each opening, because the menu bar's commands change the same two
    // flags.
    MENU_SetItemCheck(menu, 3, HLNAV_GetSaveOnExitState());
    MENU_SetItemCheck(menu, 4, CWIN_GetNavWinMinimize());
    switch (MENU_Popup(menu, window)) {
    case 1:
        S_Saved(HLNAV_SaveUserOptions(HLNAV_GetMainNavWin(), 1));
        break;
    case 2: {
        int checked = !MENU_IsItemChecked(menu, 2);
        MENU_SetItemCheck(menu, 2, checked);
        MENU_SetItemText(menu, 2, checked ? "Show Node Panel" : "Hide Node Panel");
        break;
    }
    case 3:
        MENU_ToggleItemCheck(menu, 3);
        HLNAV_SetSaveOnExitState(!HLNAV_GetSaveOnExitState());
        break;
    case 4:
        MENU_ToggleItemCheck(menu, 4);
        S_ToggleMinimize();
        break;
    default: break;
    }
}
