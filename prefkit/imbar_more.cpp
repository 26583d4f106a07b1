// Further menu commands of the main settings window: delete a settings or profile file, save the
// settings under another name, the workflow settings, the default settings, reloading a field,
// help and the about box.
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kit/kiterr.h"
#include "platform/kit/kitevt.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "prefkit/internal.h"
#include "prefkit/prefkit.h"
#include "prefkit/savelock.h"
#include "utilbox/elog.h"
#include "utilbox/prof.h"

namespace {

// Help files lie along VE_VEVO, else with the program's other files along HL_PATH.
std::string AlongVevo(const std::string& file) {
    std::string found = os::FindFile(file, os::SearchPath("VE_VEVO"));
    return found.empty() ? os::FindFile(file, os::SearchPath("HL_PATH")) : found;
}

// The user file behind a merged settings file "<name>$$.INI" ("" for any other name).
std::string UserFileOf(const char* merged) {
    std::string path = merged ? merged : "";
    size_t at = path.size() >= 6 ? path.size() - 6 : std::string::npos;
    if (at == std::string::npos || strcasecmp(path.c_str() + at, "$$.INI") != 0) return "";
    return path.substr(0, at) + path.substr(at + 2);
}

// 12 and 22: delete a chosen file unless it is one of the open ones (however its name is
// spelled: the chooser gives full paths, the window may hold relative ones).
void DeleteFile(void* window, const char* pattern, const std::vector<std::string>& open, const char* openMessage) {
    char path[IR_PATH_MAX] = "";
    if (!GENOI_ChooseFile("Delete File", pattern, path) || !path[0]) return;
    for (const std::string& file : open)
        if (!file.empty() && (PK_SameFile(path, file) || strcasecmp(path, file.c_str()) == 0))
            return GENOI_ShowInfo(window, openMessage);
    std::string ask = std::string("Delete the File ") + path + " ?";
    if (GENOI_AskOkCancel(window, ask.c_str()) == 1) os::RemoveFile(path);
}

void SaveSettingsAs(void* window, WindowClientData* w, WindowClientData* m) {
    char path[IR_PATH_MAX] = "";
    if (!GENOI_ChooseSaveFile("Save As", "*.ini", path) || !path[0] || !w->ini) return;
    GENOI_StorePages(window, IR_WORKING);
    if (!IR_SaveINIFile(w->ini, path)) return;
    RES_Notify(window, PK_EV_CLEAR);
    RES_NotifyData(window, PK_EV_REBUILD, IR_Open(path));
    // The profile is still the one signed on: its id stays shown (the clearing emptied it).
    const char* user = m && m->profile ? ProfGetUserId(m->profile) : nullptr;
    if (void* id = GENOI_FindChild(window, "OTHER|DesktopProfileID|S"); id && user) {
        TED_SetText(id, user);
        VOBJ_Disable(id);
    }
}

void DefaultSettings(void* window, WindowClientData* m) {
    const char* ask = "Do you wish to save the current profile? ";
    int answer = PK_Alert(ALRTW_DefQuestionAlrtW(ask), ask);
    if (answer == ALRTW_CANCEL) return;   // Escape: neither, nothing changes
    if (answer == ALRTW_YES) IMBAR_Command(window, 31);
    std::string base = os::JoinPath(PK_Cwd(), "HL.INI");
    if (!os::FileExists(base)) {
        std::string found = os::FindFile("HL.INI", os::SearchPath("HL_PATH"));
        if (!found.empty()) {
            base = found;
        } else if (!os::WriteWholeFile(base, "[DESKTOP]\nType = DESKTOP\n")) {
            const char* text = "Writing to Disk failed. \nCheck permissions on Current Working Directory";
            PK_Alert(ALRTW_DefInfoAlrtW(text), text);
            return;
        }
    }
    // Cancel at the profile's own save question keeps everything as it is.
    if (!IMBAR_CloseProfile(window)) return;
    if (!m->profile) ProfCreateProfile(&m->profile);
    ProfSetUserId(m->profile, "HL");
    const char* password = GENOI_DefaultProfilePassword();
    ProfSetPassword(m->profile, password ? password : "");
    ProfSetEncryptEnable(m->profile, 1);
    int result = password ? ProfLoadProfileFile(m->profile) : PROF_USER_NOT_FOUND;
    IR_Free(m->profileIR);
    m->profileIR = result == PROF_DONE ? IR_ReadProfile(m->profile)
                   : result == PROF_USER_NOT_FOUND ? IR_ProfileInit(m->profile) : nullptr;
    ProfSetProfileFile(m->profile, os::JoinPath(os::DirName(base), "HL.PRO").c_str());
    RES_Notify(window, PK_EV_CLEAR);
    int one = IR_WORKING, two = IR_LOADED;
    NotifyPagesInWindow(window, &one, PK_EV_CLEAR);
    NotifyPagesInWindow(window, &two, PK_EV_CLEAR);
    RES_NotifyData(window, PK_EV_REBUILD, IR_Open(base.c_str()));
    if (void* notebook = GENOI_FindChild(window, "WinOneNoteBook")) {
        PK_FreePageData(window);
        INBOOK_InitClientData(notebook, window);
        for (int p = 0; p < NBOOK_GetPageCount(notebook); ++p) {
            void* page = NBOOK_GetPage(notebook, p);
            if (!page) break;
            RES_Notify(page, PK_EV_INIT);
            for (int i = 0; i < RES_GetChildCount(page); ++i) {
                void* c = RES_GetChild(page, i);
                if (!c) continue;
                RES_Notify(c, PK_EV_INIT);
                for (int j = 0; j < RES_GetChildCount(c); ++j) {
                    void* inner = RES_GetChild(c, j);
                    if (!inner) continue;
                    if (CLASS_IsSubclass(RES_GetClass(inner), LBOX_Class())) INTER_LBoxDefNfy(inner, 9999);
                    RES_Notify(inner, PK_EV_INIT);
                    RES_NotifyData(inner, PK_EV_LOAD, &one);
                }
            }
        }
    }
    if (void* id = GENOI_FindChild(window, "OTHER|DesktopProfileID|S")) {
        TED_SetText(id, "HL");
        VOBJ_Disable(id);
    }
    SETUP_EnableMenuItem(window, 18, 0);
    SETUP_EnableMenuItem(window, 19, 0);
    SETUP_STBAR_SetMsg(window, "Default settings were successfully loaded.");
}

// 19: the focused field of the window is read again from the settings file. The kit keeps one
// focus for the whole process: the object holding it stands for the end of the walk through the
// focused notebook page and panels.
void ReloadField(void* window) {
    void* focus = VOBJ_GetFocus();
    if (!focus || VOBJ_GetWindow(focus) != window) return;
    CLASS_Rec* cls = RES_GetClass(focus);
    if (CLASS_IsSubclass(cls, TED_TableClass()) || CLASS_IsSubclass(cls, TED_MTEdClass()) ||
        CLASS_IsSubclass(cls, CBUT_Class()) || CLASS_IsSubclass(cls, CBOX_Class()))
        RES_Notify(focus, PK_EV_RELOAD);
}

void Help(void* window, WindowClientData* m) {
    std::string file = m && m->qdFlag ? AlongVevo("setupqd.hlp") : "";
    if (file.empty()) file = AlongVevo("setup.hlp");
    if (!file.empty()) {
        kit::JournalLine("help \"" + file + "\" 3");
        return;
    }
    std::string text = m && m->qdFlag ? AlongVevo("setupqd.txt") : "";
    if (text.empty()) text = AlongVevo("setuphlp.txt");
    if (!text.empty()) IMBAR_ShowTextHelp(window, text.c_str());
}

}  // namespace

int IMBAR_CloseButtonNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) WIN_Close(VOBJ_GetWindow(button));
    return result;
}

void IMBAR_ShowTextHelp(void* window, const char* path) {
    if (!GENOI_ResourceExists("SETUPHLP", "WinOne")) return;
    std::string text;
    if (!os::ReadWholeFile(path, text)) {
        ErrorLog(0, "imbar", "Problem in help file setuphlp.txt");
        return;
    }
    void* help = WIN_Load("SETUPHLP", "WinOne");
    WIN_Init(help);
    WIN_SetParent(help, window);
    if (void* close = RES_GetChild(help, 1)) RES_SetNfy(close, IMBAR_CloseButtonNfy);
    if (void* ted = RES_GetChild(help, 0)) {
        for (size_t at = 0; at < text.size(); at += 15000) TED_Insert(ted, text.substr(at, 15000).c_str());
        TED_SetSel(ted, 0, 0);
    }
    WIN_Show(help);
}

void IMBAR_About(void*) {
    if (!GENOI_ResourceExists("SAbout", "WinOne")) return;
    void* about = WIN_Load("SAbout", "WinOne");
    WIN_Init(about);
    if (void* close = RES_GetChild(about, 1)) RES_SetNfy(close, IMBAR_CloseButtonNfy);
    WIN_Show(about);
}

// The commands of this file; false when the number is not one of them.
bool PK_RunMoreCommand(void* window, int command) {
    WindowClientData* w = PK_WindowData(window);
    WindowClientData* m = PK_MainData(window);
    if (!w) return false;
    switch (command) {
    case 12: {
        const char* open = w->ini ? w->ini->fileName : nullptr;
        DeleteFile(window, "*.ini", {open ? open : "", UserFileOf(open)}, "File is currently open, Please close the file");
        return true;
    }
    case 14: SaveSettingsAs(window, w, m); return true;
    case 17: {
        char title[] = "Workflow Setup";
        GENOI_RunSubWindow(w, "WKF", "WORKFLOW", title);
        return true;
    }
    case 18: if (m) DefaultSettings(m->mainWindow ? m->mainWindow : window, m); return true;
    case 19: ReloadField(window); return true;
    case 22: {
        const char* open = m && m->profileIR ? ProfGetProfileFile(m->profile) : nullptr;
        DeleteFile(window, "*.pro", {open ? open : ""}, "Profile is currently open, Please close the file");
        return true;
    }
    case 90: Help(window, m); return true;
    case 91: IMBAR_About(window); return true;
    default: return false;
    }
}
