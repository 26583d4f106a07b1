// An application's attachment database information, read on first request through the
// application's host session from the catalog that the host keeps for the attachments server.
#include <cstdlib>

#include "annex/annexd/catalog.h"
#include "wkres/appwin/cwinattdb.h"
#include "wkres/internal.h"

void S_FreeAttDBInfo(CwinAttDBInfo* info) {
    if (!info) return;
    ATDBCOM_FreeDbList(info->catalog);
    std::free(info);
}

namespace {

// The information built from a catalog list (taken over), or null when memory runs out.
CwinAttDBInfo* S_InfoFromCatalog(AttachmentDbList* catalog) {
    auto* info = static_cast<CwinAttDBInfo*>(std::calloc(1, sizeof(CwinAttDBInfo)));
    if (!info) {
        ATDBCOM_FreeDbList(catalog);
        return nullptr;
    }
    info->catalog = catalog;
    info->count = catalog->count;
    info->entries = catalog->count > 0 ? catalog->entries : nullptr;
    return info;
}

}  // namespace

CwinAttDBInfo* CWIN_AppGetAttDBInfo(void* mainWin, const char* logicalName) {
    if (!mainWin || !logicalName) return nullptr;
    LogicalAppRec* app = S_FindApp(mainWin, logicalName);
    if (!app || !app->quorSession) return nullptr;
    if (app->attDbInfo) return app->attDbInfo;
    AttachmentDbList* catalog = S_GetAppDBList(app->quorSession);
    if (!catalog) return nullptr;
    app->attDbInfo = S_InfoFromCatalog(catalog);
    return app->attDbInfo;
}
