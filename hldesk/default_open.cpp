// The desktop's start with the user's own windows: the default window saved at the last exit
// ([DESKTOP] "DefaultWin") is opened over the navigator, and the default toolbar is shown.
#include <cstdio>
#include <string>

#include "dkl/hierarchy/bhnav.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/goto.h"
#include "dkl/shell/goto_db.h"
#include "dkl/tools/todolist.h"
#include "hldesk/startup.h"
#include "platform/kit/kit.h"
#include "utilbox/prof.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace hldesk {

namespace {

// Opens the Go To item of the code and application; false when the database has no such item.
bool S_OpenGotoDefault(const std::string& code, const std::string& app) {
    FILE* file = GOTO_OpenGotoFile(nullptr);
    if (!file) return false;
    GotoItem item{};
    int found = GOTO_GetTableByCode(file, code.c_str(), app.empty() ? nullptr : app.c_str(), &item);
    GOTO_CloseGotoFile(file);
    if (found != GOTO_FOUND) return false;
    GOTO_ExecuteGotoReq(&item, 0);
    return true;
}

// Opens the business function "<area>*<function>"; false when the text names none.
bool S_OpenBFuncDefault(const std::string& indexes) {
    int area = 0, function = 0;
    if (std::sscanf(indexes.c_str(), "%d*%d", &area, &function) != 2) return false;
    return BHNAV_OpenBFuncByIndex(area, function) != 0;
}

}  // namespace

void OpenDefaultWindow(void* mainWin) {
    const char* saved = mainWin ? CWIN_GetDefaultWin(mainWin) : nullptr;
    if (!saved || !*saved) return;
    std::string text = saved;
    size_t at = text.find('@');
    if (at == std::string::npos || at == 0) return;
    std::string what = text.substr(0, at), where = text.substr(at + 1);
    bool opened = true;
    TryFrame frame("hldesk");
    try {
        if (what == "TD$$" && where == "LIST") opened = TODO_LoadShow(ProfGetUserId(CWIN_GetProfile(mainWin))) != nullptr;
        else if (what == "BF$$") opened = S_OpenBFuncDefault(where);
        else opened = S_OpenGotoDefault(what, where);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        opened = false;
    }
    if (!opened) STBAR_SetHighlightText(("The default window " + text + " could not be opened").c_str());
}

void OpenDefaultToolbar(void* mainWin) {
    if (!mainWin || !CWIN_IsToolBarOpen(mainWin)) return;
    const char* name = CWIN_GetDefToolBar(mainWin);
    if (!name || !*name) return;
    HLTBR_LoadAndShow(mainWin, name);
}

}  // namespace hldesk
