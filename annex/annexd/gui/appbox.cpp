// The main window's application box: one item per logical application of the desktop, each
// holding the application's attachment database catalog and its attachment-server list; the
// catalog refresh; the release of both when the box goes.
#include <cstdlib>

#include "annex/annexd/catalog.h"
#include "annex/annexd/gui/atmain.h"
#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "wkres/wkres.h"

namespace {

// Keeps one heap record per application behind the items of a combo box, stored as the item's
// number and cast back here. Filling the box empties it, appends zeroed records, then has the
// catalog refresh and the server-list read fill in their two lists. The box works through a
// current item, so a loop moves to an index before it reads or deletes there. The records belong
// to the box and are freed just before their items are deleted.
AppAttachmentInfo* S_ItemInfo(void* box) { return reinterpret_cast<AppAttachmentInfo*>(CBOX_GetCurData(box)); }

// The loops over the box leave its current item at the end, so they finish here to bring back and
// select the first one.
void S_ShowFirst(void* box) {
    if (CBOX_GetCount(box) == 0) return;
    CBOX_GoToIndex(box, 0);
    CBOX_SelectCur(box);
}

void S_FreeInfo(AppAttachmentInfo* info) {
    if (!info) return;
    ATDBCOM_FreeDbList(info->dbList);
    LDBAL_FreeServerList(info->serverList);
    std::free(info);
}

}  // namespace

void S_FillAppNameBox(void* box) {
    // Works from the last item down, so no remaining index shifts. The record must be freed before
    // the item goes, because the item holds the pointer to it.
    while (CBOX_GetCount(box) > 0) {
        CBOX_GoToIndex(box, CBOX_GetCount(box) - 1);
        S_FreeInfo(S_ItemInfo(box));
        CBOX_DeleteItem(box);
    }
    void* mainWindow = VOBJ_GetWindow(box);
    HlLst* names = HlLstCreate();
    if (!names) return;
    CWIN_ProvideLogicalAppNameList(mainWindow, names);
    WMGR_SetWaitState(mainWindow, 1);
    for (HlLstElt* e = names->head; e; e = e->next) {
        // Zeroed memory matters: S_ReadAppServerLists reads a server list just for records whose
        // pointer is still null.
        auto* info = static_cast<AppAttachmentInfo*>(std::calloc(1, sizeof(AppAttachmentInfo)));
        if (!info) continue;
        CBOX_AppendItem(box, static_cast<const char*>(e->data), 0, reinterpret_cast<intptr_t>(info));
    }
    WMGR_SetWaitState(mainWindow, 0);
    HlLstDestroy(names);
    ATMAIN_RefreshDBCatalog(mainWindow, box);
    S_ReadAppServerLists(mainWindow, box);
    S_ShowFirst(box);
}

void ATMAIN_RefreshDBCatalog(void* mainWindow, void* box) {
    S_SetNotesPwdValidated(mainWindow, 0);
    WMGR_SetWaitState(mainWindow, 1);
    int count = CBOX_GetCount(box);
    for (int i = 0; i < count; ++i) {
        CBOX_GoToIndex(box, i);
        AppAttachmentInfo* info = S_ItemInfo(box);
        if (!info) continue;
        // The old catalog goes before the connection is tested, so an application that is no
        // longer connected ends with null instead of a stale list. Pointers into the former list
        // are invalid after a refresh.
        ATDBCOM_FreeDbList(info->dbList);
        info->dbList = nullptr;
        const char* name = CBOX_GetCurText(box);
        if (CWIN_AppIsConnected(mainWindow, name)) info->dbList = S_GetAppDBList(CWIN_AppGetQUORSession(mainWindow, name));
    }
    WMGR_SetWaitState(mainWindow, 0);
    S_ShowFirst(box);
}

void S_ReadAppServerLists(void* mainWindow, void* box) {
    std::string ini = annexd::ProfileIni(mainWindow);
    WMGR_SetWaitState(mainWindow, 1);
    int count = CBOX_GetCount(box);
    for (int i = 0; i < count && !ini.empty(); ++i) {
        CBOX_GoToIndex(box, i);
        AppAttachmentInfo* info = S_ItemInfo(box);
        // A server list already present is kept, so a repeated call fills gaps without replacing
        // lists in use.
        if (!info || info->serverList) continue;
        info->serverList = LDBAL_ReadServerList(ini.c_str(), CBOX_GetCurText(box));
    }
    WMGR_SetWaitState(mainWindow, 0);
    S_ShowFirst(box);
}

int S_AppNameNfy(void* box, int event) {
    if (event == 1) {
        // The records are released before the default handling runs, while the items can still be
        // read.
        while (CBOX_GetCount(box) > 0) {
            CBOX_GoToIndex(box, CBOX_GetCount(box) - 1);
            S_FreeInfo(S_ItemInfo(box));
            CBOX_DeleteItem(box);
        }
    }
    return CBOX_DefNfy(box, event);
}

AppAttachmentInfo* ATMAIN_ShownAppInfo(void* mainWindow, std::string* name) {
    void* box = annexd::Find(mainWindow, "AppName");
    if (!box || CBOX_GetCount(box) == 0) return nullptr;
    // An empty box or one without a selection gives null and leaves name untouched. Otherwise the
    // current item moves to the selection, and the record returned stays the box's own.
    int index = CBOX_HasSel(box) ? CBOX_GetSelIndex(box) : -1;
    if (index < 0) return nullptr;
    CBOX_GoToIndex(box, index);
    if (name) *name = CBOX_GetCurText(box) ? CBOX_GetCurText(box) : "";
    return S_ItemInfo(box);
}
