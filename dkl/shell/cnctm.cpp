// The connections menu: one check item per logical application (at most 15), checked while the
// application is connected; choosing an item connects or disconnects its application. Every
// application window shows it as the cascade of its menu bar's "connections" item.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dkl/shell/dkl.h"
#include "wkres/widgets/widgets.h"
#include "platform/routeview/routeview.h"
#include "wkres/appwin/connect.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

constexpr int kMaxItems = 15;
constexpr int kFirstId = 65457;

char* S_Name(void* menu, int position) { return reinterpret_cast<char*>(MENU_GetItemDataAt(menu, position)); }

int S_ConnectionsNfy(void* menu, int event) {
    if (event == KEV_MENU_DROP) {
        void* mainWin = WMGR_GetMainWin();
        for (int i = 0; i < MENU_GetCount(menu); ++i) {
            const char* name = S_Name(menu, i);
            if (name) MENU_SetItemCheckAt(menu, i, MENU_ITEM_CHECK, CWIN_AppIsConnected(mainWin, name));
        }
    }
    return MENU_DefNfy(menu, event);
}

// The menu that holds an item with the id (a 16-bit menu id, as resources give it): the bar itself
// when the item is one of its titles, else the first of its menus.
void* S_MenuHolding(void* menuBar, int id) {
    int wanted = id & 0xFFFF;
    if (menuBar && MENU_FindItem(menuBar, wanted) >= 0) return menuBar;
    for (int i = 0; menuBar && i < MENU_GetCount(menuBar); ++i) {
        void* menu = MENU_GetSubMenuAt(menuBar, i);
        if (menu && MENU_FindItem(menu, wanted) >= 0) return menu;
    }
    return nullptr;
}

}  // namespace

void* CNCTM_Create() {
    void* menu = MENU_Create();
    RES_SetNfy(menu, S_ConnectionsNfy);
    return menu;
}

void CNCTM_Terminate(void* menu) {
    if (!menu) return;
    for (int i = 0; i < MENU_GetCount(menu); ++i) {
        std::free(S_Name(menu, i));
        MENU_SetItemData(menu, MENU_GetItemId(menu, i), 0);
    }
}

void CNCTM_AddItem(void* menu, const char* logicalName, const char* text, int connected) {
    if (!menu) return;
    int count = MENU_GetCount(menu);
    if (count >= kMaxItems) {
        STR_Printf("Connections menu cannot have more than %d item(s).\n%s not added.\n\n", count, text ? text : "");
        return;
    }
    char* name = logicalName ? strdup(logicalName) : nullptr;
    int at = MENU_AppendItem(menu, kFirstId + count, text ? text : "", reinterpret_cast<intptr_t>(name));
    MENU_SetItemCheckAt(menu, at, MENU_ITEM_CHECK, connected ? 1 : 0);
}

void CNCTM_AttachConnectMenu(void* menu, void* menuBar, int id) {
    if (!menu) return;
    if (void* holder = S_MenuHolding(menuBar, id)) MENU_AttachSubMenu(holder, id & 0xFFFF, menu);
}

void CNCTM_DetachConnectMenu(void* menuBar, int id) {
    if (void* holder = S_MenuHolding(menuBar, id)) MENU_DetachSubMenu(holder, id & 0xFFFF);
}

void CNCTM_SpadAddItem(void* menu, const char* text, int id) {
    if (menu) MENU_AppendItem(menu, id, text ? text : "", 0);
}

int CNCTM_ProcessSelect(void* menu) {
    int id = menu ? MENU_GetChoice(menu) : 0;
    int position = id ? MENU_FindItem(menu, id) : -1;
    const char* name = position >= 0 ? S_Name(menu, position) : nullptr;
    if (!name) return 1;
    void* mainWin = WMGR_GetMainWin();
    bool desktopProgram = CWIN_GetTypeofApplication(mainWin) == CWIN_TYPE_MAIN;
    if (!MENU_IsItemCheckedAt(menu, position)) {
        if (CWIN_AppConnect(mainWin, name) != 0) MENU_ToggleItemCheck(menu, id);
        return 1;
    }
    if (desktopProgram) WORKLIST_NAV_TerminateCommonData();
    if (CWIN_AppDisconnect(mainWin, name) != 0) MENU_ToggleItemCheck(menu, id);
    // The work list shown by the navigator no longer holds the application's work.
    if (desktopProgram) {
        void* nav = HLNAV_GetMainNavigatorWin();
        WORKLIST_Refresh(nav, nav ? HLNAV_GetActObjDetailContainer(nav, 4) : nullptr, 0);
    }
    return 1;
}

namespace {

// The position of the menu's current item (the one last chosen); -1 when it has none.
int S_CurrentPosition(void* menu) {
    int id = menu ? MENU_GetChoice(menu) : 0;
    return id ? MENU_FindItem(menu, id) : -1;
}

}  // namespace

char* CNCTM_GetLogicalAppName(void* menu) {
    int position = S_CurrentPosition(menu);
    return position >= 0 ? S_Name(menu, position) : nullptr;
}

void CNCTM_SetLogicalAppName(void* menu, const char* name) {
    int position = S_CurrentPosition(menu);
    if (position < 0) return;
    int id = MENU_GetItemId(menu, position);
    std::free(S_Name(menu, position));
    MENU_SetItemData(menu, id, reinterpret_cast<intptr_t>(name ? strdup(name) : nullptr));
}
