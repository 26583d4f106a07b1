// The Restore panel's identifier list: the archive identifiers of the attachments database in a
// modal window, the chosen one put into "Restore_Identifier".
#include <cstdlib>
#include <string>

#include "annex/annexdesk/archc.h"
#include "annex/annexdesk/console.h"
#include "annex/annexdesk/console_bits.h"
#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"

namespace {

using console_bits::S_Alert;
using console_bits::S_FreeIds;

// Row 0 is the heading; identifier n is in row n + 1 (its text and, as value, its address).
void S_FillIdentifierList(void* lbox, HlLst* ids) {
    // The cells keep the addresses of the list's own strings, not copies, so the list has to
    // outlive the window's use of them.
    int row = 1;
    for (HlLstElt* node = ids->head; node; node = node->next, ++row) {
        LBOX_SetText(lbox, row, 1, static_cast<const char*>(node->data));
        LBOX_SetCellValue(lbox, row, 1, reinterpret_cast<intptr_t>(node->data));
    }
}

// The identifier of the list box's current data row, or 0.
intptr_t S_CurrentId(void* lbox) {
    // The heading row and rows without a value give 0, the same value that Cancel ends the window
    // with.
    LBOX_Cell cell = LBOX_GetCur(lbox);
    if (cell.row < 1 || !LBOX_HasValue(lbox, cell.row, 1)) return 0;
    return LBOX_GetCellValue(lbox, cell.row, 1);
}

// Draws the heading and the identifiers itself and leaves other cells and events to the default
// handling. The value is tested before it is used as a pointer, so a row without an identifier is
// never read as text.
int S_IdentifierLBoxNfy(void* lbox, int event) {
    if (event == KEV_CELL_DRAW) {
        LBOX_DrawInfo info{};
        if (LBOX_GetCurDrawInfo(lbox, &info) && info.col == 1) {
            if (info.row == 0) return LBOX_DrawText(lbox, "Identifiers"), 0;
            if (LBOX_HasValue(lbox, info.row, 1))
                return LBOX_DrawText(lbox, reinterpret_cast<const char*>(LBOX_GetCellValue(lbox, info.row, 1))), 0;
        }
        return LBOX_DefNfy(lbox, event);
    }
    int result = LBOX_DefNfy(lbox, event);
    // A double click on the heading or an empty row yields 0 and leaves the window open.
    if (event == KEV_DOUBLE_CLICK)
        if (intptr_t id = S_CurrentId(lbox)) WIN_EndModal(VOBJ_GetWindow(lbox), id);
    return result;
}

// Unlike a double click, OK closes the window even when no identifier is current; the result is
// then 0, as for Cancel.
int S_ListOKNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    void* w = VOBJ_GetWindow(button);
    void* lbox = PANEL_FindObject(w, "IdentifierLBox");
    WIN_EndModal(w, lbox ? S_CurrentId(lbox) : 0);
    return result;
}

int S_ListCancelNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) WIN_EndModal(VOBJ_GetWindow(button), 0);
    return result;
}

}  // namespace

// Runs the whole choice: it fetches the identifiers, shows them in a modal window and returns a
// copy of the chosen one. It owns the fetched list and frees it on each path after the fetch. An
// empty result covers failure, an empty database and Cancel alike.
std::string S_ChooseArchiveIdentifier(void* button, AnnexConnection* connection) {
    (void)button;
    if (!connection || !connection->handle) {
        S_Alert("Connection to the Object Attachments database was not initialized.");
        return std::string();
    }
    WMGR_SetWaitState(nullptr, 1);
    EVT_Flush();
    HlLst* ids = ARCHC_GetIdListFromOracle(connection);
    // The wait state ends before the alert below, which waits for the user.
    WMGR_SetWaitState(nullptr, 0);
    if (!ids || HlLstGetCount(ids) == 0) {
        S_FreeIds(ids);
        S_Alert("There are no identifiers in the Object Attachments database.");
        return std::string();
    }
    WMGR_SetWaitState(nullptr, 1);
    EVT_Flush();
    void* window = WIN_Load("annexdesk", "IdentifierWin");
    void* lbox = window ? PANEL_FindObject(window, "IdentifierLBox") : nullptr;
    // Without the list box nothing can be chosen, so the window is destroyed without having run,
    // and the caller gets an empty text with no alert.
    if (!lbox) {
        WMGR_SetWaitState(nullptr, 0);
        if (window) RES_Destroy(window);
        S_FreeIds(ids);
        return std::string();
    }
    RES_SetNfy(lbox, S_IdentifierLBoxNfy);
    if (void* b = PANEL_FindObject(window, "List_OK")) RES_SetNfy(b, S_ListOKNfy);
    if (void* b = PANEL_FindObject(window, "List_Cancel")) RES_SetNfy(b, S_ListCancelNfy);
    S_FillIdentifierList(lbox, ids);
    if (void* count = PANEL_FindObject(window, "NumOfIdentifiers"))
        LABEL_SetText(count, std::to_string(HlLstGetCount(ids)).c_str());
    WMGR_SetWaitState(nullptr, 0);
    // The handlers end the window with the address of the chosen string inside ids, or with 0.
    intptr_t chosen = WIN_RunModal(window);
    WIN_Close(window);
    // The copy must be made before S_FreeIds, which frees the string that chosen points to.
    std::string id = chosen ? reinterpret_cast<const char*>(chosen) : "";
    S_FreeIds(ids);
    return id;
}

int S_RestoreListNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    void* w = VOBJ_GetWindow(button);
    // A null connection may be passed on, since the callee tests for it and alerts.
    std::string id = S_ChooseArchiveIdentifier(button, S_CurrentConnection(w));
    // An empty answer leaves what the field already holds.
    if (!id.empty())
        if (void* field = PANEL_FindObject(w, "Restore_Identifier")) TED_SetText(field, id.c_str());
    return result;
}
