// The new Notes database window "CreateNewDBWin": a database copied from a sample onto a chosen
// server under a chosen file name and title, the sample taken from the tree node or picked in
// the select window, the folder picked in "SelectFolderWin"; once created, the database may go
// into the archive tree the window was opened from.
#include <cstdlib>
#include <cstring>
#include <string>

#include "annex/annexd/gui/archgui.h"
#include "annex/annexd/gui/atmain.h"
#include "dkl/shell/dkl.h"
#include "dkl/datawin/oicom.h"
#include "platform/kit/tview_detail.h"

namespace {

// Runs the window that copies a sample database to a new place, with a folder window on top of it.
// CreateDbWinOpen sets the handlers, publishes the tree and node through g_context, fills the
// fields and runs the window modally; S_CreateNfy then reads the fields back and makes the copy.
// The choices made in the other windows return through CreateDbSetSample and CreateDbSetFolder,
// which write into the create window's fields and free the pair they are given. Both globals hold
// only while their modal window is open.
SelectDbContext* g_context = nullptr;   // the open window's tree and node
void* g_createWindow = nullptr;         // the create window the folder window serves

std::string S_Text(void* window, const char* name) { return annexd::Text(annexd::Find(window, name)); }
void S_SetText(void* window, const char* name, const std::string& text) { annexd::SetText(annexd::Find(window, name), text); }

// The windows show the local server as "Local", while the store functions take an empty name for
// it. Names read from a field pass through here; the reverse change is made where a pair is shown.
std::string S_ServerOf(const std::string& shown) { return shown == "Local" ? "" : shown; }

// The net path of a database on a server ("" for the local one).
std::string S_NetPath(const std::string& server, const std::string& file) {
    // Zeroed, then given the two names from which NSFSTORE_WriteNetPath makes the path. The result
    // is returned as a string of its own, because this entry ends with the function.
    AttachmentDbEntry entry{};
    std::snprintf(entry.serverName, sizeof entry.serverName, "%s", server.c_str());
    std::snprintf(entry.fileName, sizeof entry.fileName, "%s", file.c_str());
    NSFSTORE_WriteNetPath(&entry);
    return entry.netPath;
}

void S_ShowTitle(void* window, const std::string& server, const std::string& file) {
    // The title belongs to the caller and is freed here after it has been shown; a null one
    // empties the field.
    char* title = NSFSTORE_GetDBTitle(S_NetPath(server, file).c_str());
    S_SetText(window, "SampleTitle", title ? title : "");
    std::free(title);
}

// Reads the fields, copies the sample and reports the outcome. The window is ended after a failure
// as well as after a success, so another try means opening it again.
int S_CreateNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    void* window = VOBJ_GetWindow(button);
    void* box = annexd::Find(window, "NewServer");
    std::string sampleServer = S_ServerOf(S_Text(window, "SampleServer"));
    std::string newServer = S_ServerOf(box && CBOX_GetCurText(box) ? CBOX_GetCurText(box) : "");
    std::string sampleFile = S_Text(window, "SampleFileName"), newFile = S_Text(window, "NewFileName");
    std::string title = S_Text(window, "NewTitle");
    annexd::Wait(nullptr, 1);
    // A null result means success. Otherwise it is the error text, which this handler owns and
    // frees after showing it.
    char* error = NSFSTORE_CopyDB(S_NetPath(sampleServer, sampleFile).c_str(), S_NetPath(newServer, newFile).c_str(), title.c_str());
    annexd::Wait(nullptr, 0);
    if (error) {
        annexd::Inform(error);
        std::free(error);
    } else if (g_context && g_context->node) {
        // Asked only when the window was opened from a tree node, since the new entry needs a
        // place in the tree; without a node the user is told how to add the database later.
        if (annexd::Ask("The database has been created. Would you like to add it to the database list?"))
            ArchiveTreeAddDatabase(g_context, ArchiveDbPairNew(newServer.c_str(), newFile.c_str()));
    } else {
        annexd::Inform("Database has been created.\nYou may add it to your list by selecting it from the list of databases.");
    }
    WIN_EndModal(window, 0);
    return result;
}

int S_NewDbCancelNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) WIN_EndModal(VOBJ_GetWindow(button), 0);
    return result;
}

int S_SampleBrowseNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) {
        void* window = VOBJ_GetWindow(button);
        SampleDbWinOpen(window, S_Text(window, "SampleServer").c_str());
    }
    return result;
}

int S_NewBrowseNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) SelectFolderWinOpen(VOBJ_GetWindow(button));
    return result;
}

int S_NewServerNfy(void* box, int event) {
    // The items are deleted before the default handling of the destroy event. CBOX_First makes an
    // item current and CBOX_DeleteItem takes it out, so the count falls to 0 and the loop ends.
    if (event == KEV_DESTROY)
        while (CBOX_GetCount(box) > 0) {
            CBOX_First(box);
            CBOX_DeleteItem(box);
        }
    return CBOX_DefNfy(box, event);
}

// ---- Folder window ----------------------------------------------------------------------------

// A folder opening, whatever opened it (its expander, Right, a double click): its open icon, and
// its sub-folders loaded the first time.
void S_FolderOpening(void* view, TVIEW_Node* node) {
    // The root and nodes without a record, such as placeholders, give null here and are left
    // alone.
    auto* record = node && node != ArchiveTreeRoot(view) ? static_cast<BrowseNodeRec*>(ArchiveNodeRecord(node)) : nullptr;
    if (!record) return;
    TVIEW_SetNodeIcon(node, ArchivePicture("OpenFolderIcon"), ArchivePicture("OpenFolderIcon"));
    // A placeholder child marks a folder not yet read. FolderTreeExpand deletes it once a listing
    // has arrived, so a second opening reads nothing; after a failed listing it stays and the next
    // opening tries again.
    if (BrowseHasPlaceholder(node)) FolderTreeExpand(view, node, record->server, record->path);
}

int S_FolderTreeNfy(void* view, int event) {
    int released = 0;
    // The shared tree handling gets the event first; when it takes the event, its own result is
    // returned and nothing below runs.
    if (ArchiveTreeOwnEvent(view, event, &released)) return released;
    if (event == KEV_TVIEW_EXPAND && TVIEW_GetRequestNode(view)) S_FolderOpening(view, TVIEW_GetRequestNode(view));
    TVIEW_Node* hit = TVIEW_GetHit(view);
    // Returning here keeps the default handling from acting on a press on the root, which is no
    // folder to choose.
    if (event == KEV_MOUSE_DOWN && hit == ArchiveTreeRoot(view)) return 1;
    if (event == KEV_DOUBLE_CLICK && hit && hit != ArchiveTreeRoot(view) && EVT_GetButton() == 1) {
        TVIEW_UnselectAll(view);
        TVIEW_SelectNode(view, hit, 1);
        // S_SelectFolderNfy looks at the focus node first, so the focus has to follow the
        // selection made here.
        TVIEW_SetFocusNode(view, hit);
        if (ArchiveNodeRecord(hit)) {
            // The sub-folders are loaded before the node is expanded, so that there are children
            // to show.
            S_FolderOpening(view, hit);
            TVIEW_Expand(view, hit, 1);
        }
    }
    return TVIEW_DefNfy(view, event);
}

// Takes the chosen folder back to the create window. The returns with an alert leave out
// WIN_EndModal, so the folder window stays open.
int S_SelectFolderNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    void* window = VOBJ_GetWindow(button);
    void* view = annexd::Find(window, "CopyDBTview");
    // The focus node comes first and the selected node is the substitute. Without a tree the node
    // stays null and the root is not asked for.
    TVIEW_Node* node = view ? TVIEW_GetFocusNode(view) : nullptr;
    if (!node && view) node = HLNAV_GetNodeSelected(view);
    if (!node || node == ArchiveTreeRoot(view)) {
        annexd::Inform("No folder selected.");
        return result;
    }
    // A placeholder (a listing that failed) is no folder: the window stays for another choice.
    auto* record = static_cast<BrowseNodeRec*>(ArchiveNodeRecord(node));
    if (!record) {
        annexd::Inform("No folder selected.");
        return result;
    }
    // A copy is handed over because CreateDbSetFolder frees the pair it gets, while the record
    // still belongs to its node. If no copy could be made, the create window's fields stay as they
    // were and this window still closes.
    if (ArchiveDbPair* pair = BrowseNodePairCopy(record)) CreateDbSetFolder(window, pair);
    WIN_EndModal(window, 0);
    return result;
}

int S_CancelFolderNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) WIN_EndModal(VOBJ_GetWindow(button), 0);
    return result;
}

}  // namespace

// Opens the create window for a tree node, or for none, and returns when it has been closed.
void CreateDbWinOpen(void* view, TVIEW_Node* node) {
    void* window = WIN_Load("annexd", "CreateNewDBWin");
    if (!window) return;
    RES_SetNfy(annexd::Find(window, "CancelDB"), S_NewDbCancelNfy);
    RES_SetNfy(annexd::Find(window, "CreateDB"), S_CreateNfy);
    RES_SetNfy(annexd::Find(window, "SampleBrowse"), S_SampleBrowseNfy);
    RES_SetNfy(annexd::Find(window, "NewBrowse"), S_NewBrowseNfy);
    RES_SetNfy(annexd::Find(window, "NewServer"), S_NewServerNfy);
    // Lives on the stack, which is enough because WIN_RunModal returns before this function does.
    // g_context must be set before CreateDbInit, which reads it, and is cleared after WIN_Close so
    // that it does not point to a dead variable.
    SelectDbContext context{view, node};
    g_context = &context;
    annexd::Wait(nullptr, 1);
    WIN_Init(window);
    CreateDbInit(window);
    annexd::Wait(nullptr, 0);
    WIN_RunModal(window);
    WIN_Close(window);
    g_context = nullptr;
}

// Fills in the defaults for the new database and, when the tree node is a database, the sample as
// well. A label "mail.nsf" under a node "Local" gives the sample file "mail.nsf" and the sample
// server "Local", and its title is looked up with an empty server name.
void CreateDbInit(void* window) {
    std::string label = g_context && g_context->node ? TVIEW_GetNodeText(g_context->node) : "";
    CreateDbFillServers(annexd::Find(window, "NewServer"));
    S_SetText(window, "NewFileName", "newfile.nsf");
    S_SetText(window, "NewTitle", "New Database");
    // A label without ".ns" is not taken for a database, so the sample fields are left for the
    // user to fill.
    if (label.find(".ns") == std::string::npos) return;
    TVIEW_Node* parent = TVIEW_GetRelative(g_context->view, g_context->node, TVIEW_PARENT, 0);
    std::string server = parent ? TVIEW_GetNodeText(parent) : "";
    S_SetText(window, "SampleFileName", label);
    S_SetText(window, "SampleServer", server);
    S_ShowTitle(window, S_ServerOf(server), label);
}

void CreateDbFillServers(void* box) {
    if (!box) return;
    HlLst* listing = NSFSTORE_GetServerListings(0);
    // Added before the listing is walked, so the local server is offered even when the listing is
    // null. It has id 0, and the listed servers count from 1.
    CBOX_AppendItem(box, "Local", 0, 0);
    // The listing names only other servers (the local data directory is not among them), so
    // every entry is offered.
    int id = 1;
    for (HlLstElt* e = listing ? listing->head : nullptr; e; e = e->next) {
        char shortName[256];
        // The box offers the short name, and S_CreateNfy later uses this same text as the server's
        // name.
        NotesServerShortName(static_cast<const char*>(e->data), shortName);
        CBOX_AppendItem(box, shortName, id++, 0);
    }
    HlLstDestroy(listing);
    CBOX_First(box);
    CBOX_SelectCur(box);
}

// Shows the picked sample in the create window and takes over the pair: it is freed here whether
// or not there is a window to fill.
void CreateDbSetSample(void* selectWindow, ArchiveDbPair* pair) {
    if (!pair) return annexd::Inform("No folder selected");
    void* window = SelectDbCreateWindow(selectWindow);
    if (window) {
        S_SetText(window, "SampleServer", *pair->server ? pair->server : "Local");
        S_SetText(window, "SampleFileName", pair->path);
        // The pair's server is passed as it is, already empty for the local one, so it needs no
        // S_ServerOf.
        S_ShowTitle(window, pair->server, pair->path);
    }
    ArchiveDbPairFree(pair);
}

// Runs the folder window for the server currently chosen in the create window.
void SelectFolderWinOpen(void* createWindow) {
    annexd::Wait(nullptr, 1);
    void* window = WIN_Load("annexd", "SelectFolderWin");
    // The wait state is already on, so this early return has to take it off.
    if (!window) return annexd::Wait(nullptr, 0);
    RES_SetNfy(annexd::Find(window, "SelectCopyDB"), S_SelectFolderNfy);
    RES_SetNfy(annexd::Find(window, "CancelCopyDB"), S_CancelFolderNfy);
    void* view = annexd::Find(window, "CopyDBTview");
    if (view) RES_SetNfy(view, S_FolderTreeNfy);
    // Set before the window runs, because CreateDbSetFolder finds the fields to fill through it;
    // cleared again once the window is closed.
    g_createWindow = createWindow;
    void* box = annexd::Find(createWindow, "NewServer");
    std::string server = box && CBOX_GetCurText(box) ? CBOX_GetCurText(box) : "";
    WIN_Init(window);
    S_SetText(window, "ServerNameTed", server);
    if (view) {
        TVIEW_SetSelMode(view, 2);
        // The two options are added to those already set, which stay as they are.
        TVIEW_SetOptions(view, TVIEW_GetOptions(view) | 0x04u | 0x40u);
        // The root has no text and no record. It only holds the top folders, and the handlers
        // compare nodes with it so that it cannot be chosen.
        TVIEW_Node* root = ArchiveInsertNode(view, nullptr, nullptr, "", nullptr, nullptr, kArchiveRecordNone);
        if (root) {
            FolderTreeExpand(view, root, S_ServerOf(server).c_str(), "");
            TVIEW_Expand(view, root, 1);
        }
    }
    annexd::Wait(nullptr, 0);
    WIN_RunModal(window);
    WIN_Close(window);
    g_createWindow = nullptr;
}

// Reads one directory of the server and inserts its sub-folders under the node. When the listing
// fails, the node is left unchanged, with its placeholder if it had one.
void FolderTreeExpand(void* view, TVIEW_Node* node, const char* server, const char* path) {
    annexd::Wait(nullptr, 1);
    HlLst* listing = NSFSTORE_GetDBsInDirectory(server, path);
    if (!listing) return annexd::Wait(nullptr, 0);
    if (BrowseHasPlaceholder(node)) {
        // The placeholder is the node's first child; it goes before the real entries are inserted.
        TVIEW_DeleteNode(view, TVIEW_GetRelative(view, node, TVIEW_FIRST_CHILD, 0));
        TVIEW_Update(view);
    }
    for (HlLstElt* e = listing->head; e; e = e->next) {
        const char* entry = static_cast<const char*>(e->data);
        // Names containing ".ns" are databases and are left out: "mail.nsf" is skipped, "archive"
        // becomes a folder node.
        if (std::strstr(entry, ".ns")) continue;
        // A failed insertion ends the loop but not the function, so the wait state is still taken
        // off and the listing destroyed.
        if (!BrowseInsertEntry(view, node, nullptr, server, path, entry, kBrowseFolder)) break;
    }
    annexd::Wait(nullptr, 0);
    HlLstDestroy(listing);
    TVIEW_Update(view);
}

// Puts the chosen folder into the create window and frees the pair, even when no create window is
// set.
void CreateDbSetFolder(void* folderWindow, ArchiveDbPair* pair) {
    (void)folderWindow;
    if (!pair) return annexd::Inform("No folder selected");
    void* window = g_createWindow;
    if (void* box = window ? annexd::Find(window, "NewServer") : nullptr) {
        // An empty server name is turned back into "Local", the text under which the box offers
        // it; otherwise the comparison below could not find it.
        std::string wanted = *pair->server ? pair->server : "Local";
        for (int i = 0; i < CBOX_GetCount(box); ++i) {
            CBOX_GoToIndex(box, i);
            if (wanted == CBOX_GetCurText(box)) {
                CBOX_SelectCur(box);
                break;
            }
        }
    }
    if (window) {
        // A folder "sales" gives "sales\newfile.nsf". This replaces whatever file name stood in
        // the field, and the next line does the same to the title.
        S_SetText(window, "NewFileName", std::string(pair->path) + "\\newfile.nsf");
        S_SetText(window, "NewTitle", "New Database");
    }
    ArchiveDbPairFree(pair);
}
