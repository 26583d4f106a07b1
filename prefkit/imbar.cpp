// Menu commands of the main settings window: saving, reverting and closing the merged settings
// file and the user profile, opening another profile, and closing the profile.
#include <strings.h>

#include <cstdio>
#include <string>

#include "platform/kit/kiterr.h"
#include "platform/kit/kitevt.h"
#include "platform/os/os.h"
#include "prefkit/internal.h"
#include "prefkit/prefkit.h"
#include "prefkit/savelock.h"
#include "utilbox/prof.h"

namespace {

bool IsHLProfile(WindowClientData* m) {
    const char* id = m && m->profile ? ProfGetUserId(m->profile) : nullptr;
    return id && strcasecmp(id, "HL") == 0;
}

void Commit(IR* ir) {
    IR_FreeSectionList(ir->loaded);
    ir->loaded = IR_CopySectionList(ir->working);
}

void Revert(void* window, IR* ir) {
    if (!ir) return;
    IR_FreeSectionList(ir->working);
    ir->working = IR_CopySectionList(ir->loaded);
    GENOI_SendLoad(window, IR_WORKING);
}

// Puts the profile record into the profile and saves it; asks to retry while the save fails.
bool SaveProfile(WindowClientData* m) {
    IR_WriteToProfile(m->profileIR, m->profile, IR_WORKING);
    return PK_SaveProfileWithRetry(m->profile) == PROF_DONE;
}

// 13: save the settings file and split it back into the user file; true when both are saved.
bool SaveSettings(void* window, WindowClientData* w, WindowClientData* m) {
    IR* ir = w->ini;
    if (!ir || IR_IsBlank(ir->fileName)) {
        // Save-as replaces the window's record: the flag is cleared on the one it holds then.
        IMBAR_Command(window, 14);
        if (!w->ini || IR_IsBlank(w->ini->fileName)) return false;
        w->ini->changed = 0;
        return true;
    }
    if (GENOI_CheckMandatory(window)) return false;
    GENOI_StorePages(window, IR_WORKING);
    // Another editor saving in the same folder finishes first; this save is then done whole. The
    // lock is let go while any alert of the save waits for its answer, so nobody waits on that.
    PK_FolderLock lock(ir->fileName);
    if (lock.TimedOut()) {
        ir->changed = 1;
        const char* text = "Another program has been saving settings in this folder for too long; nothing was saved. "
                           "Please try again in a moment.";
        PK_Alert(ALRTW_DefInfoAlrtW(text), text);
        return false;
    }
    // A failed write keeps the loaded copy as it was and marks the settings changed: the pages
    // now equal the working copy, so only the flag makes closing ask again.
    if (!IR_SaveINIFile(ir, ir->fileName)) {
        ir->changed = 1;
        return false;
    }
    Commit(ir);
    GENOI_SendLoad(window, IR_WORKING);
    ir->changed = 0;
    if (!IsHLProfile(m) && !SETUP_SaveINIData("hl.ini", m ? m->mainWindow : window)) {
        ir->changed = 1;   // the user file was not written: closing asks again
        return false;
    }
    // The saved file is what later saves compare with to see what the session changed.
    std::string saved;
    if (os::ReadWholeFile(ir->fileName, saved)) IR_SetLoadedText(ir, saved);
    SETUP_STBAR_SetMsg(window, "Settings saved.");   // a failure has its alert; success its word here
    return true;
}

// Before the window's settings are replaced: changed settings are offered for saving. False
// when the user cancelled or the save failed.
bool OfferToSaveSettings(void* window, WindowClientData* w, WindowClientData* m, const char* question) {
    if (!w->ini) return true;
    RES_Notify(window, PK_EV_COMPARE);
    if (!w->ini->changed) return true;
    if (GENOI_CheckMandatory(window)) return false;
    int answer = GENOI_AskYesNoCancel(window, question);
    if (answer == 2) return SaveSettings(window, w, m);
    return answer == 1;
}

void SaveProfileAs(void* window, WindowClientData* w, WindowClientData* m) {
    if (m->profileIR) {
        const char* file = ProfGetProfileFile(m->profile);
        const char* user = ProfGetUserId(m->profile);
        if ((!file || !*file) && (!user || !*user)) {
            // Nothing to name the profile after: say so rather than propose a nameless file.
            const char* text = "The profile has no user id and no file name; sign on before saving it.";
            PK_Alert(ALRTW_DefInfoAlrtW(text), text);
            RES_NotifyData(window, PK_EV_REBUILD, w->ini);
            return;
        }
        char path[IR_PATH_MAX];
        std::snprintf(path, sizeof path, "%s", file && *file ? file : (std::string(user) + ".PRO").c_str());
        if (GENOI_ChooseSaveFile("Save Profile As", "*.pro", path) && path[0]) {
            ProfSetProfileFile(m->profile, path);
            // A failed save (its alert said so) keeps the profile marked changed: closing asks.
            m->profileIR->changed = SaveProfile(m) ? 0 : 1;
        }
    }
    RES_NotifyData(window, PK_EV_REBUILD, w->ini);
}

// 23: save the profile and read it back.
void SaveProfileCommand(void* window, WindowClientData* w, WindowClientData* m) {
    if (!m || !m->profileIR || IsHLProfile(m)) return;
    if (!ProfGetProfileFile(m->profile)) return SaveProfileAs(window, w, m);
    if (!SaveProfile(m)) {
        m->profileIR->changed = 1;   // closing asks again
        return;
    }
    m->profileIR->changed = 0;
    if (ProfLoadProfileFile(m->profile) == PROF_DONE) {
        IR_Free(m->profileIR);
        m->profileIR = IR_ReadProfile(m->profile);
    }
}

void Close(void* window, WindowClientData* w, WindowClientData* m) {
    bool unchanged = false;
    if (w->ini) {
        RES_Notify(window, PK_EV_COMPARE);
        unchanged = !w->ini->changed;
        if (!unchanged) {
            if (GENOI_CheckMandatory(window)) return;
            bool settingsOnly = !m || !m->profileIR || IsHLProfile(m);
            const char* ask = settingsOnly ? "Do you wish to save the current settings?"
                                           : "Do you wish to save the current profile?";
            int answer = PK_Alert(ALRTW_DefQuestionAlrtW(ask), ask);
            if (answer == ALRTW_CANCEL) return;   // Escape: neither, the window stays with its edits
            if (answer == ALRTW_YES) {
                IMBAR_Command(window, settingsOnly ? 13 : 31);
                // A save that failed (its alert said why) keeps the window open with the edits.
                if (w->ini && w->ini->changed) return;
                if (!settingsOnly && m->profileIR && m->profileIR->changed) return;
            }
        }
    }
    // A changed profile (a new password, say) is offered for saving as the control menu's close
    // offers it; Cancel, or a save that failed, keeps the window open. The fields are cleared
    // only after that, so the profile's compare still sees what the user typed.
    if (!IMBAR_CloseProfile(window)) return;
    if (unchanged) RES_Notify(window, PK_EV_CLEAR);
    WIN_Close(window);
}

// Signs a user on and loads that user's settings into the window; says so when nobody signed on.
void SignOnAgain(void* window) {
    int result;
    while ((result = SETUP_LoadAndShowProfile(window)) == 2) {
    }
    if (result == 1) {
        SETUP_EnableMenuItem(window, 18, 1);
        SETUP_EnableMenuItem(window, 19, 1);
    } else {
        SETUP_STBAR_SetMsg(window, "No profile is open: the sign-on was cancelled or failed.");
    }
}

void OpenOtherProfile(void* window, WindowClientData* w, WindowClientData* m) {
    const char* ask = "This action will close the current profile. Continue? ";
    if (PK_Alert(ALRTW_DefQuestionAlrtW(ask), ask) != ALRTW_YES) return;
    if (!OfferToSaveSettings(window, w, m, "Do you wish to save the current settings?")) return;
    SignOnAgain(window);
}

// 20: the profile is closed (its save question first), then the sign-on window opens another
// one, whose user's settings the window shows.
void CloseAndOpenProfile(void* window, WindowClientData* w, WindowClientData* m) {
    if (!OfferToSaveSettings(window, w, m, "Do you wish to save the current settings?")) return;
    if (!IMBAR_CloseProfile(window)) return;
    SignOnAgain(window);
}

void NewSettings(void* window, WindowClientData* w, WindowClientData* m) {
    if (!OfferToSaveSettings(window, w, m, "Do you want save the current Profile?")) return;
    RES_Notify(window, PK_EV_CLEAR);
    RES_NotifyData(window, PK_EV_REBUILD, IR_Open(nullptr));
}

void RunCommand(void* window, int command) {
    WindowClientData* w = PK_WindowData(window);
    WindowClientData* m = PK_MainData(window);
    if (!w) return;
    switch (command) {
    case 10: OpenOtherProfile(window, w, m); break;
    case 11: NewSettings(window, w, m); break;
    case 13: SaveSettings(window, w, m); break;
    case 15: Revert(window, w->ini); break;
    case 16: Close(window, w, m); break;
    case 20: CloseAndOpenProfile(window, w, m); break;
    case 21: IMBAR_CloseProfile(window); break;
    case 23: SaveProfileCommand(window, w, m); break;
    case 24: if (m) SaveProfileAs(window, w, m); break;
    case 25: if (m) Revert(window, m->profileIR); break;
    case 31:
        SaveSettings(window, w, m);
        SaveProfileCommand(window, w, m);
        break;
    case 26:
        if (!m || !m->profileIR) SETUP_STBAR_SetMsg(window, "Please Open a profile before continuing.");
        else if (IMBAR_ChangeProfilePassword(window)) m->profileIR->changed = 1;
        break;
    case 32: PK_SaveUserProfileAs(window); break;
    default: PK_RunMoreCommand(window, command); break;
    }
}

}  // namespace

int IMBAR_Command(void* window, int command) {
    TryFrame frame("imbar");
    try {
        RunCommand(window, command & 0xFFFF);
        return 1;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        ERR_Propagate();
        return 0;
    }
}

int IMBAR_RunCommand(void* window, int command) { return IMBAR_Command(window, command); }

int IMBAR_CloseProfile(void* window) {
    WindowClientData* m = PK_MainData(window);
    if (!m || !m->profileIR) return 1;
    void* main = m->mainWindow ? m->mainWindow : window;
    RES_Notify(main, PK_EV_COMPARE);
    // A profile never saved yet (no file name, or a name whose file does not exist) is offered
    // for saving like a changed one.
    const char* file = ProfGetProfileFile(m->profile);
    if (m->profileIR->changed || !file || !os::FileExists(file)) {
        if (GENOI_CheckMandatory(main)) return 0;
        const char* ask = "Do you wish to save the current profile?";
        int answer = PK_Alert(ALRTW_DefAskAlrtW(ask), ask);
        if (answer == ALRTW_CANCEL) return 0;
        if (answer == ALRTW_YES) {
            IMBAR_Command(main, 23);
            if (m->profileIR && m->profileIR->changed) return 0;   // not saved: the profile stays open
        }
    }
    RES_NotifyData(main, PK_EV_REBUILD, m->ini);
    WIN_SetTitle(main, "No Profile Open");
    RES_Notify(main, PK_EV_CLEAR);
    if (void* notebook = GENOI_FindChild(main, "WinOneNoteBook")) {
        for (int p = 0; p < NBOOK_GetPageCount(notebook); ++p) {
            void* page = NBOOK_GetPage(notebook, p);
            if (!page) return 0;
            for (int i = 0; i < RES_GetChildCount(page); ++i) {
                void* c = RES_GetChild(page, i);
                if (!c) return 0;
                NotifySubObjects(c, PK_EV_CLEAR);
            }
        }
    }
    IR_Free(m->profileIR);
    m->profileIR = nullptr;
    // A profile lent by the caller is only let go, never destroyed; one opened later in the
    // window is the window's own, freed with it.
    if (m->borrowedProfile) m->profile = nullptr;
    else ProfDestroyProfile(&m->profile);
    m->borrowedProfile = 0;
    return 1;
}
