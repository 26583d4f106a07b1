// The Notes database select window "SelectDBWin": a browse tree of the Notes servers ("Local"
// first), their folders and databases, loaded when a node is first opened. In add mode every
// database picked goes to the archive tree the window was opened from and the window stays
// open; in select mode the one database picked becomes the new database window's sample.
#include <cstring>
#include <string>

#include "annex/annexd/gui/archgui.h"
#include "annex/annexd/gui/atmain.h"
#include "dkl/shell/dkl.h"
#include "dkl/datawin/oicom.h"
#include "platform/kit/tview_detail.h"

namespace {

constexpr const char* kNoDatabase = "No database selected.";

// Points at a local of SelectDbWinOpen, so it is valid while that call's modal run lasts and must
// be null outside it.
SelectDbContext* g_addTarget = nullptr;     // add mode: where picked databases go
// Set by SampleDbWinOpen for the length of its modal run and read through SelectDbCreateWindow.
void* g_newDbWindow = nullptr;           // select mode: the new database window


// The kind is checked before the cast because the tree item can carry other records. The root,
// inserted with kArchiveRecordNone, gives null, and callers take null as "not a server, folder or
// database".
BrowseNodeRec* S_NodeRecord(const TVIEW_Node* node) {
    auto* item = node ? static_cast<ArchiveNodeItem*>(TVIEW_GetNodeItem(node)) : nullptr;
    return item && item->recordKind == kArchiveRecordBrowse ? static_cast<BrowseNodeRec*>(item->record) : nullptr;
}

// The caller owns the record until a node takes it, and must dispose of it if the insertion fails.
// Server and path are cut to the size of their fields, and a null server becomes an empty text.
BrowseNodeRec* S_NewRecord(const char* server, const std::string& path, int kind) {
    auto* record = static_cast<BrowseNodeRec*>(PTR_New(sizeof(BrowseNodeRec)));
    if (!record) return nullptr;
    std::memset(record, 0, sizeof *record);
    std::snprintf(record->server, sizeof record->server, "%s", server ? server : "");
    std::snprintf(record->path, sizeof record->path, "%s", path.c_str());
    record->kind = kind;
    return record;
}

TVIEW_Node* S_Root(void* view) { return ArchiveTreeRoot(view); }

// The node the buttons act on: the focused node, else the selected one.
TVIEW_Node* S_Current(void* view) {
    TVIEW_Node* node = TVIEW_GetFocusNode(view);
    return node ? node : HLNAV_GetNodeSelected(view);
}

// The child marks a node whose contents have not been loaded yet. Its text must stay the one
// BrowseHasPlaceholder compares with, or nodes would never load.
void S_Placeholder(void* view, TVIEW_Node* node) { TVIEW_InsertNode(view, node, nullptr, "Dummy", nullptr); }

// A server or folder opening, whatever opened it (its expander, Right, a double click): its
// children are loaded the first time; a folder shows its open icon in add mode.
void S_Opening(void* view, TVIEW_Node* node, bool folderIcons) {
    BrowseNodeRec* record = node && node != S_Root(view) ? S_NodeRecord(node) : nullptr;
    if (!record || record->kind == kBrowseDatabase) return;
    if (folderIcons && record->kind == kBrowseFolder) TVIEW_SetNodeIcon(node, ArchivePicture("OpenFolderIcon"), ArchivePicture("OpenFolderIcon"));
    // Once the placeholder is gone the listing is not read again, so closing and reopening a node
    // keeps the children it has.
    if (BrowseHasPlaceholder(node)) BrowseTreeExpand(view, node, record->server, record->path);
}

// A double click on a node: servers and folders open (loaded once), a database is picked.
// The picked database's pair, or null.
ArchiveDbPair* S_Open(void* view, TVIEW_Node* node, bool folderIcons) {
    if (!node || node == S_Root(view)) return nullptr;
    // The old selection is cleared first so that the node opened is the one selected, and the
    // focus follows because S_Current looks at the focus before the selection.
    TVIEW_UnselectAll(view);
    TVIEW_SelectNode(view, node, 1);
    TVIEW_SetFocusNode(view, node);
    BrowseNodeRec* record = S_NodeRecord(node);
    if (!record) return nullptr;
    if (record->kind == kBrowseDatabase) return BrowseNodePairCopy(record);
    // Children are loaded before the node expands. An expand event that follows a successful load
    // finds no placeholder and does nothing more.
    S_Opening(view, node, folderIcons);
    TVIEW_Expand(view, node, 1);
    return nullptr;
}

// Shared by both modes. The pair made by a double click goes to the archive tree in add mode and
// to the new database window in select mode.
int S_TreeCommon(void* view, int event, bool addMode) {
    int released = 0;
    // Events the archive tree code handles itself end here with its own return value, before any
    // browsing logic sees them.
    if (ArchiveTreeOwnEvent(view, event, &released)) return released;
    if (event == KEV_TVIEW_EXPAND && TVIEW_GetRequestNode(view)) S_Opening(view, TVIEW_GetRequestNode(view), addMode);
    TVIEW_Node* hit = TVIEW_GetHit(view);
    if (event == KEV_MOUSE_DOWN) {
        // A press on the root is swallowed, so the mouse cannot select the heading line.
        if (hit && hit == S_Root(view)) return 1;
        // The button is set from the node under the mouse, because TVIEW_DefNfy has not yet
        // handled the press. A press on empty space gives a null node and disables Add.
        if (addMode) SelectDbUpdateAddButton(view, hit);
        return TVIEW_DefNfy(view, event);
    }
    if (event == KEV_KEY && addMode) {
        // The keys move the selection as the mouse does, and Add follows the node reached; Enter
        // adds the database the selection is on.
        int result = TVIEW_DefNfy(view, event);
        // The default handling may have ended the view, so it is checked before being touched
        // again.
        if (!RES_IsLive(view)) return result;
        SelectDbUpdateAddButton(view, S_Current(view));
        void* add = annexd::Find(VOBJ_GetWindow(view), "SelectAdd");
        // Add was just updated for the node reached, so an enabled button means that this node is
        // a database. Pressing it runs S_AddNfy, as a click would.
        if (EVT_GetKey() == KEY_CODE_ENTER && !VOBJ_IsConsumed() && add && VOBJ_IsEnabled(add)) {
            VOBJ_ConsumeKey(view);
            BUT_Press(add);
        }
        return result;
    }
    if (event == KEV_DOUBLE_CLICK && EVT_GetButton() == 1) {
        ArchiveDbPair* pair = S_Open(view, hit, addMode);
        if (pair && addMode) {
            // The pair is handed to the target's tree. Without a target nobody would take it, so
            // it is freed here.
            if (g_addTarget) ArchiveTreeAddDatabase(g_addTarget, pair);
            else ArchiveDbPairFree(pair);
            TVIEW_Update(view);
            SelectDbUpdateAddButton(view, S_Current(view));
        } else if (pair) {
            // The sample is stored before the modal run ends, and TVIEW_DefNfy is skipped because
            // the window is on its way out.
            CreateDbSetSample(VOBJ_GetWindow(view), pair);
            WIN_EndModal(VOBJ_GetWindow(view), 0);
            return 1;
        }
        return TVIEW_DefNfy(view, event);
    }
    return TVIEW_DefNfy(view, event);
}

int SelectDbTreeNfy(void* view, int event) { return S_TreeCommon(view, event, true); }
int SampleDbTreeNfy(void* view, int event) { return S_TreeCommon(view, event, false); }

// The database node the buttons act on as a pair; null after the alert.
ArchiveDbPair* S_PickedPair(void* window, bool* noRecord) {
    void* view = annexd::Find(window, "DBTView");
    TVIEW_Node* node = S_Current(view);
    *noRecord = false;
    // The root is only a heading, so having it current counts as no choice.
    if (!node || node == S_Root(view)) {
        annexd::Inform(kNoDatabase);
        return nullptr;
    }
    BrowseNodeRec* record = S_NodeRecord(node);
    *noRecord = !record;
    // A database gives a new pair that the caller must hand on or free. A server or folder gets
    // the alert here, while a node without a record is reported through noRecord and the caller
    // shows the alert.
    if (record && record->kind == kBrowseDatabase) return BrowseNodePairCopy(record);
    if (record) annexd::Inform(kNoDatabase);
    return nullptr;
}

int S_AddNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    bool noRecord = false;
    ArchiveDbPair* pair = S_PickedPair(VOBJ_GetWindow(button), &noRecord);
    if (noRecord) annexd::Inform(kNoDatabase);
    // The modal run is not ended here, so further databases can be added until Done is pressed.
    if (pair && g_addTarget) ArchiveTreeAddDatabase(g_addTarget, pair);
    else ArchiveDbPairFree(pair);
    return result;
}

int S_DoneNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) {
        // Dropped before the modal run ends, so no later event of the closing window can add to
        // the tree.
        g_addTarget = nullptr;
        WIN_EndModal(VOBJ_GetWindow(button), 0);
    }
    return result;
}

int S_SelectNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    void* window = VOBJ_GetWindow(button);
    bool noRecord = false;
    ArchiveDbPair* pair = S_PickedPair(window, &noRecord);
    // A placeholder (a listing that failed) picks nothing: the window stays for another choice.
    if (noRecord) annexd::Inform(kNoDatabase);
    // Null means the alert has been shown. Returning without ending the modal run keeps the window
    // open.
    if (!pair) return result;
    CreateDbSetSample(window, pair);
    WIN_EndModal(window, 0);
    return result;
}

int S_SelectDbCancelNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) WIN_EndModal(VOBJ_GetWindow(button), 0);
    return result;
}

// One window resource holds the buttons of both modes. Those of the other mode are hidden and also
// disabled, and a button missing from the resource is skipped.
void S_Button(void* window, const char* name, NfyProc proc, bool shown) {
    void* button = annexd::Find(window, name);
    if (!button) return;
    RES_SetNfy(button, proc);
    if (shown) {
        VOBJ_Show(button);
        VOBJ_Enable(button);
    } else {
        VOBJ_Hide(button);
        VOBJ_Disable(button);
    }
}

// Loads and fills the window; null when it cannot be loaded.
void* S_OpenWindow(bool addMode) {
    // On success the wait state is still on when the window is returned, and S_Run turns it off
    // just before the modal run. The failure path below has to turn it off itself.
    WMGR_SetWaitState(nullptr, 1);
    EVT_Flush();
    void* window = WIN_Load("annexd", "SelectDBWin");
    if (!window) {
        WMGR_SetWaitState(nullptr, 0);
        return nullptr;
    }
    void* view = annexd::Find(window, "DBTView");
    if (view) RES_SetNfy(view, addMode ? SelectDbTreeNfy : SampleDbTreeNfy);
    S_Button(window, "SelectAdd", S_AddNfy, addMode);
    S_Button(window, "SelectDone", S_DoneNfy, addMode);
    S_Button(window, "Select", S_SelectNfy, !addMode);
    S_Button(window, "Cancel", S_SelectDbCancelNfy, !addMode);
    WIN_Init(window);
    // S_Button has enabled Add along with showing it, but no database is current yet.
    // SelectDbUpdateAddButton enables it once one is.
    if (void* add = annexd::Find(window, "SelectAdd"); add && addMode) VOBJ_Disable(add);
    if (view) {
        TVIEW_SetSelMode(view, 2);
        // The root has to exist before BrowseTreeFillServers, which looks it up and inserts the
        // servers under it.
        TVIEW_Node* root = ArchiveInsertNode(view, nullptr, nullptr, "Double-click to view databases:", "RootIcon", nullptr,
                                             kArchiveRecordNone);
        BrowseTreeFillServers(view);
        if (root) {
            TVIEW_SetFocusNode(view, root);
            TVIEW_Expand(view, root, 1);
        }
    }
    return window;
}

// Ends what S_OpenWindow began: the wait state is lifted so the person can work, and the window is
// closed here whichever button ended the modal run.
void S_Run(void* window) {
    WMGR_SetWaitState(nullptr, 0);
    WIN_RunModal(window);
    WIN_Close(window);
}

}  // namespace

// Looks at the first child alone, since a node not yet loaded has the placeholder as its single
// child. A null node or one without children gives false.
bool BrowseHasPlaceholder(const TVIEW_Node* node) {
    TVIEW_Node* first = node ? TVIEW_GetRelative(nullptr, node, TVIEW_FIRST_CHILD, 0) : nullptr;
    return first && std::strcmp(TVIEW_GetNodeText(first), "Dummy") == 0;
}

// Returns the new node, or null with nothing left allocated. The record keeps the full path while
// the node shows the entry alone: parent path "mail" and entry "a.nsf" give "mail\a.nsf", and an
// empty parent path gives just "a.nsf".
TVIEW_Node* BrowseInsertEntry(void* view, TVIEW_Node* parent, TVIEW_Node* after, const char* server,
                              const char* parentPath, const char* entry, int kind) {
    std::string path = parentPath && *parentPath ? std::string(parentPath) + "\\" + entry : std::string(entry);
    BrowseNodeRec* record = S_NewRecord(server, path, kind);
    if (!record) return nullptr;
    TVIEW_Node* node = ArchiveInsertNode(view, parent, after, entry, kind == kBrowseDatabase ? "DBIcon" : "CloseFolderIcon",
                                         record, kArchiveRecordBrowse);
    if (!node) {
        // The record was not taken by a node, so it is still owned here.
        PTR_Dispose(record);
        return nullptr;
    }
    // Folders get a placeholder so that they load when first opened. Databases have nothing below
    // them.
    if (kind == kBrowseFolder) S_Placeholder(view, node);
    return node;
}

// Drops the labels and keeps the separators: "CN=srv/OU=unit/O=org" gives "srv/" + "unit/" +
// "org", that is "srv/unit/org". The out buffer must hold 256 bytes, and a longer result is cut to
// 255 characters.
void NotesServerShortName(const char* canonical, char* out) {
    std::string name = canonical ? canonical : "";
    std::string result;
    size_t ou = name.find("OU="), o = name.find("O=");
    if (size_t cn = name.find("CN="); cn != std::string::npos) {
        size_t start = cn + 3;
        // The name part runs to the unit if one follows, else to the organisation, else to the
        // end. Labels found before the start are ignored, so the length cannot go negative.
        size_t end = ou != std::string::npos && ou >= start ? ou : (o != std::string::npos && o >= start ? o : name.size());
        result += name.substr(start, end - start);
    }
    if (ou != std::string::npos) {
        size_t start = ou + 3;
        size_t end = name.find("O=", start);
        result += name.substr(start, (end == std::string::npos ? name.size() : end) - start);
    }
    if (o != std::string::npos) result += name.substr(o + 2);
    std::snprintf(out, 256, "%s", result.c_str());
}

// A fresh pair is made for each pick, so the receiver can keep or free it without touching the
// node's record.
ArchiveDbPair* BrowseNodePairCopy(const BrowseNodeRec* record) {
    return record ? ArchiveDbPairNew(record->server, record->path) : nullptr;
}

// Does nothing when the window has no Add button. A null node, the root, a placeholder, a server
// or a folder all disable it.
void SelectDbUpdateAddButton(void* view, TVIEW_Node* node) {
    void* add = annexd::Find(VOBJ_GetWindow(view), "SelectAdd");
    if (!add) return;
    BrowseNodeRec* record = S_NodeRecord(node);
    if (record && record->kind == kBrowseDatabase) VOBJ_Enable(add);
    else VOBJ_Disable(add);
}

void BrowseTreeFillServers(void* view) {
    TVIEW_Node* root = S_Root(view);
    HlLst* listing = NSFSTORE_GetServerListings(0);
    // The local machine is a server record with empty server and path, which is what
    // BrowseTreeExpand then passes on for its listing.
    BrowseNodeRec* local = S_NewRecord("", "", kBrowseServer);
    TVIEW_Node* last = local ? ArchiveInsertNode(view, root, nullptr, "Local", "ServerIcon", local, kArchiveRecordBrowse) : nullptr;
    if (last) S_Placeholder(view, last);
    else PTR_Dispose(local);
    // Each server goes after the one before, so the tree keeps the order of the listing behind
    // "Local". If "Local" could not be inserted, no servers are added.
    for (HlLstElt* e = listing ? listing->head : nullptr; e && last; e = e->next) {
        char shortName[256];
        NotesServerShortName(static_cast<const char*>(e->data), shortName);
        BrowseNodeRec* record = S_NewRecord(shortName, "", kBrowseServer);
        TVIEW_Node* node = record ? ArchiveInsertNode(view, root, last, shortName, "ServerIcon", record, kArchiveRecordBrowse) : nullptr;
        if (!node) {
            PTR_Dispose(record);
            break;
        }
        S_Placeholder(view, node);
        last = node;
    }
    HlLstDestroy(listing);
    TVIEW_Update(view);
}

void BrowseTreeExpand(void* view, TVIEW_Node* node, const char* server, const char* path) {
    WMGR_SetWaitState(nullptr, 1);
    EVT_Flush();
    HlLst* listing = NSFSTORE_GetDBsInDirectory(server, path);
    // The listing is read before the placeholder is removed. When it fails the placeholder stays,
    // so opening the node again tries once more.
    if (!listing) {
        WMGR_SetWaitState(nullptr, 0);
        return;
    }
    // A listing that succeeds but is empty also removes the placeholder, which leaves the node
    // childless and marks it as loaded.
    if (BrowseHasPlaceholder(node)) {
        TVIEW_DeleteNode(view, TVIEW_GetRelative(view, node, TVIEW_FIRST_CHILD, 0));
        TVIEW_Update(view);
    }
    TVIEW_Node* lastDb = nullptr;
    for (HlLstElt* e = listing->head; e; e = e->next) {
        const char* entry = static_cast<const char*>(e->data);
        // An entry with ".ns" anywhere in its name, such as "a.nsf", is taken as a database, and
        // anything else as a folder.
        bool database = std::strstr(entry, ".ns") != nullptr;
        // Databases are chained after the last one inserted, which keeps them in listing order.
        // Folders are inserted without a preceding node.
        TVIEW_Node* made = BrowseInsertEntry(view, node, database ? lastDb : nullptr, server, path, entry,
                                             database ? kBrowseDatabase : kBrowseFolder);
        if (!made) break;
        if (database) lastDb = made;
    }
    WMGR_SetWaitState(nullptr, 0);
    HlLstDestroy(listing);
    TVIEW_Update(view);
}

void SelectDbWinOpen(void* view, TVIEW_Node* node) {
    // Lives on this stack frame. That is enough because S_Run does not return until the window is
    // done, and the pointer is cleared right after.
    SelectDbContext context{view, node};
    void* window = S_OpenWindow(true);
    if (!window) return;
    g_addTarget = &context;
    S_Run(window);
    g_addTarget = nullptr;
}

void SampleDbWinOpen(void* createWindow, const char* server) {
    void* window = S_OpenWindow(false);
    if (!window) return;
    // Must be set before S_Run, as the window's procedures work during the modal run.
    g_newDbWindow = createWindow;
    void* view = annexd::Find(window, "DBTView");
    TVIEW_Node* root = view ? S_Root(view) : nullptr;
    for (TVIEW_Node* n = root ? TVIEW_GetRelative(view, root, TVIEW_FIRST_CHILD, 0) : nullptr; n;
         n = TVIEW_GetRelative(view, n, TVIEW_NEXT, 0)) {
        // Compared with the text shown in the tree, so server has to be in the short form that
        // BrowseTreeFillServers inserts, or "Local". Without a match the window opens with the
        // root focused.
        if (std::strcmp(TVIEW_GetNodeText(n), server ? server : "") != 0) continue;
        TVIEW_SetFocusNode(view, n);
        // Loaded directly instead of waiting for an expand event, so the databases of the server
        // already chosen are there when the window appears.
        if (BrowseNodeRec* record = S_NodeRecord(n)) BrowseTreeExpand(view, n, record->server, record->path);
        TVIEW_Expand(view, n, 1);
        break;
    }
    S_Run(window);
    g_newDbWindow = nullptr;
}

// The new database window that a select-mode window serves.
void* SelectDbCreateWindow(void* selectWindow) {
    (void)selectWindow;
    return g_newDbWindow;
}
