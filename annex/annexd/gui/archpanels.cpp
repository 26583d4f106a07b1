// The main window's Archive, Restore and Purge panels: their procedures, the section nodes of the
// three trees, the execute buttons kept enabled exactly while one of their two check boxes is on,
// the mouse in the trees and the trees' pop-up menu (new database, remove, add databases).
#include <cstring>

#include "annex/annexd/gui/archgui.h"
#include "annex/annexd/gui/atmain.h"
#include "platform/kit/kitext.h"

namespace {


// A control that the window lacks is skipped, and the set-up goes on with the others.
void S_Set(void* window, const char* name, NfyProc proc) {
    if (void* object = annexd::Find(window, name)) RES_SetNfy(object, proc);
}

// After the box toggled: enable the execute button when this box is on and its partner off, grey
// it when both are off.
int S_Option(void* box, int event, const char* first, const char* second, const char* execute) {
    // The default procedure runs first because it toggles the box: BUT_IsOn below has to read the
    // state after the press.
    int result = BUT_DefNfy(box, event);
    if (event != KEV_PRESS) return result;
    void* window = VOBJ_GetWindow(box);
    const char* self = RES_GetName(box);
    // Both boxes of a panel share this procedure, so the pressed box's own name decides which of
    // the two is the partner.
    void* partner = annexd::Find(window, self && std::strcmp(self, first) == 0 ? second : first);
    void* button = annexd::Find(window, execute);
    bool on = BUT_IsOn(box), partnerOn = partner && BUT_IsOn(partner);
    // With both boxes on, or this one off and the partner still on, the button is already enabled
    // and is left alone. Checking one box, then the other, then unchecking both in turn gives:
    // enable, nothing, nothing, disable.
    if (on && !partnerOn && button) VOBJ_Enable(button);
    else if (!on && !partnerOn && button) VOBJ_Disable(button);
    return result;
}

// The tree procedures: one shape; the Restore tree adds 0x40 at creation, ignores presses on its
// root and redraws after a press.
int S_Tree(void* view, int event, bool restore) {
    int own = 0;
    if (ArchiveTreeOwnEvent(view, event, &own)) return own;
    switch (event) {
    case KEV_CREATE: {
        int result = TVIEW_DefNfy(view, event);
        // The bits are added to the options the view has after its default creation, so those
        // already set stay set.
        TVIEW_SetOptions(view, TVIEW_GetOptions(view) | 0x04u | (restore ? 0x40u : 0u));
        TVIEW_SetSelMode(view, 2);
        return result;
    }
    case KEV_MOUSE_DOWN: {
        TVIEW_Node* node = TVIEW_GetHit(view);
        if (!node) {   // a press in the empty area
            if (EVT_GetButton() == 3) {
                ArchiveTreePopup(view, nullptr);
                return 1;
            }
            return TVIEW_DefNfy(view, event);
        }
        // This test stands before the button test, so a press on the Restore root neither selects
        // it nor opens the pop-up menu.
        if (restore && node == ArchiveTreeRoot(view)) return 1;
        if (EVT_GetButton() == 3) {
            ArchiveTreePopup(view, node);
            return 1;
        }
        int result = TVIEW_DefNfy(view, event);
        if (restore) VOBJ_Redraw(view, 0);
        return result;
    }
    default:
        return TVIEW_DefNfy(view, event);
    }
}

// A section node with a new empty server list.
TVIEW_Node* S_Section(void* view, TVIEW_Node* parent, TVIEW_Node* after, const char* label) {
    // The list is ours until the node exists; from then on ArchiveTreeReleaseItem frees it
    // together with the node. A failed insertion leaves it with us, hence the free below.
    ArchiveServerList* list = ARR_New();
    if (!list) return nullptr;
    TVIEW_Node* node = parent ? ArchiveInsertNode(view, parent, after, label, "RootIcon", list, kArchiveRecordList)
                              : ArchiveTreeSetRoot(view, label, list);
    if (!node) ArchiveServerListFree(list);
    return node;
}

// In the Archive and Purge trees the root is itself the section and carries the server list,
// unlike the Restore tree, whose root has none.
void S_InitSingle(void* mainWindow, const char* viewName, const char* label) {
    void* view = annexd::Find(mainWindow, viewName);
    if (!view) return;
    TVIEW_Node* root = S_Section(view, nullptr, nullptr, label);
    if (root) TVIEW_SetNodeFlag(root, 1);
    TVIEW_Update(view);
}

}  // namespace

// The two box names may stand in either order, since each box looks up the other. They must be the
// names ArchiveRun reads its stages from.
int ArchiveOptionNfy(void* b, int e) { return S_Option(b, e, "ArchRetrieveRecords", "ArchArchive", "ArchExecute"); }
int RestoreOptionNfy(void* b, int e) { return S_Option(b, e, "RestUpdateRecords", "Restore", "RestExecute"); }
int PurgeOptionNfy(void* b, int e) { return S_Option(b, e, "PurgeRetrieve", "Purge", "PurgeExecute"); }

// The whole run takes place inside the press. ArchiveRun finds the panel through the button's
// window and reports to the user itself, so the result returned here is just the default
// procedure's.
int ArchiveExecuteNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) ArchiveRun(button);
    return result;
}

int RestoreExecuteNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) RestoreRun(button);
    return result;
}

int PurgeExecuteNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) PurgeRun(button);
    return result;
}

int ArchiveTreeNfy(void* view, int event) { return S_Tree(view, event, false); }
int PurgeTreeNfy(void* view, int event) { return S_Tree(view, event, false); }
int RestoreTreeNfy(void* view, int event) { return S_Tree(view, event, true); }

void ArchivePanelsSetUp(void* mainWindow) {
    S_Set(mainWindow, "ArchLoad", ArchiveLoadNfy);
    S_Set(mainWindow, "ArchSave", ArchiveSaveNfy);
    S_Set(mainWindow, "ArchExecute", ArchiveExecuteNfy);
    S_Set(mainWindow, "ArchRetrieveRecords", ArchiveOptionNfy);
    S_Set(mainWindow, "ArchArchive", ArchiveOptionNfy);
    S_Set(mainWindow, "RestoreLoad", RestoreLoadNfy);
    S_Set(mainWindow, "RestoreSave", RestoreSaveNfy);
    S_Set(mainWindow, "RestExecute", RestoreExecuteNfy);
    S_Set(mainWindow, "RestUpdateRecords", RestoreOptionNfy);
    S_Set(mainWindow, "Restore", RestoreOptionNfy);
    S_Set(mainWindow, "PurgeLoad", PurgeLoadNfy);
    S_Set(mainWindow, "PurgeSave", PurgeSaveNfy);
    S_Set(mainWindow, "PurgeExecute", PurgeExecuteNfy);
    S_Set(mainWindow, "PurgeRetrieve", PurgeOptionNfy);
    S_Set(mainWindow, "Purge", PurgeOptionNfy);
    S_Set(mainWindow, "ArchTView", ArchiveTreeNfy);
    S_Set(mainWindow, "RestoreTView", RestoreTreeNfy);
    S_Set(mainWindow, "PurgeTView", PurgeTreeNfy);
    // S_Option changes a button only on a press, so the starting state is set here. It fits boxes
    // that start unchecked; one that started checked would leave its button grey until pressed.
    for (const char* name : {"ArchExecute", "RestExecute", "PurgeExecute"})
        if (void* button = annexd::Find(mainWindow, name)) VOBJ_Disable(button);
}

// The label is also a key: the pop-up menu, ArchiveTreeAddDatabase and ArchiveTreeReplaceSection
// compare it to recognize a tree whose root is the section. A changed text has to be changed there
// too.
void ArchiveTreeInit(void* mainWindow) { S_InitSingle(mainWindow, "ArchTView", "Archive To"); }
void PurgeTreeInit(void* mainWindow) { S_InitSingle(mainWindow, "PurgeTView", "Purge From"); }

void RestoreTreeInit(void* mainWindow) {
    void* view = annexd::Find(mainWindow, "RestoreTView");
    if (!view) return;
    TVIEW_Node* root = ArchiveTreeSetRoot(view, "Restore", nullptr);
    if (!root) return;
    TVIEW_Node* from = S_Section(view, root, nullptr, "Restore From");
    // The order of the sections matters: RestoreRun takes the root's first child as the source and
    // its last child as the target.
    S_Section(view, root, from, "Restore To");
    TVIEW_Expand(view, root, 1);
    if (from) TVIEW_SetFocusNode(view, from);
    TVIEW_Update(view);
}

void ArchiveTreePopup(void* view, TVIEW_Node* node) {
    // The pressed node is selected before the menu opens, so the user sees what the chosen item
    // will act on. A null node leaves the selection as it was.
    ArchiveTreeFocusNode(view, node);
    void* window = VOBJ_GetWindow(view);
    for (const char* name : {"StatusBar", "RestoreStatusBar"})
        if (void* status = annexd::Find(window, name)) TED_SetText(status, "");
    void* menu = MENU_Load("annexd", "ArchivePopupMenu");
    if (!menu) return;
    TVIEW_Node* root = ArchiveTreeRoot(view);
    const char* rootLabel = root ? TVIEW_GetNodeText(root) : "";
    bool single = std::strcmp(rootLabel, "Archive To") == 0 || std::strcmp(rootLabel, "Purge From") == 0;
    if (!node) {
        // Without a node there is nothing to remove. Databases can still be added when the root is
        // the section; in the Restore tree a node is needed to tell the source from the target.
        MENU_SetItemEnabled(menu, 110, 0);
        MENU_SetItemEnabled(menu, 111, single ? 1 : 0);
    } else if (node == root || std::strcmp(TVIEW_GetNodeText(node), "Restore To") == 0 ||
               std::strcmp(TVIEW_GetNodeText(node), "Restore From") == 0) {
        // The root and the two Restore sections are fixed parts of the tree and cannot be removed.
        MENU_SetItemEnabled(menu, 110, 0);
    }
    if (std::strcmp(rootLabel, "Purge From") == 0) MENU_SetItemEnabled(menu, 109, 0);
    EVT_BeginTrack(view);
    VOBJ_Point point{};
    // The body is empty because only the end of the tracking counts. The limit of 100000 moves
    // keeps the loop finite should that end never be reported.
    for (int moves = 0; EVT_TrackMouse(&point) && moves < 100000; ++moves) {
    }
    EVT_EndTrack();
    int id = MENU_Popup(menu, view);
    // The choice is already held in id, so the menu can go before a window opens or a question is
    // asked.
    MENU_Dispose(menu);
    switch (id) {
    case 109: CreateDbWinOpen(view, node); break;
    case 110: ArchiveTreeRemoveNode(view, node); break;
    case 111: SelectDbWinOpen(view, node); break;
    default: break;
    }
}
