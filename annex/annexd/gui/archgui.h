// The main window's Archive, Restore and Purge panels: their database trees (section nodes that
// carry an ArchiveServerList, server nodes, database nodes), the Load and Save of the sections
// in "hl_archv.ini", the runs behind the execute buttons, the database select window, the new
// database window and its folder window. Everything here runs on the GUI thread.
#pragma once

#include "annex/annexd/archive_list.h"
#include "annex/annexdesk/arch.h"
#include "platform/kit/kit.h"
#include "platform/nsfstore/nsfstore.h"
#include "platform/rlx/rlx.h"

// ---- Tree nodes ---------------------------------------------------------------------------------

// The item of every node of the archive, browse and folder trees: its label, its two pictures and
// a record slot (a section's ArchiveServerList, a browse node's BrowseNodeRec, or none).
struct ArchiveNodeItem {
    char* label;
    void* picture;
    void* openPicture;
    void* record;
    int recordKind;          // kArchiveRecordList or kArchiveRecordBrowse
};
enum { kArchiveRecordNone = 0, kArchiveRecordList = 1, kArchiveRecordBrowse = 2 };

// A (server, database path) pair handed to the trees; the receiver frees it.
struct ArchiveDbPair {
    char* server;
    char* path;
};
ArchiveDbPair* ArchiveDbPairNew(const char* server, const char* path);
void ArchiveDbPairFree(ArchiveDbPair* pair);

// Where a browse window was opened from: the archive tree and the node the pop-up was opened on.
struct SelectDbContext {
    void* view;
    TVIEW_Node* node;
};

// A picture of the resource library "annexd" (kept by the kit), or null.
void* ArchivePicture(const char* name);
// Inserts a node with a new item (label, picture, record) under parent after `after` (null: first).
TVIEW_Node* ArchiveInsertNode(void* view, TVIEW_Node* parent, TVIEW_Node* after, const char* label,
                              const char* picture, void* record, int recordKind);
// The top node of a tree (the only child of the kit's invisible root), or null; setting a new
// top node deletes the former one.
TVIEW_Node* ArchiveTreeRoot(void* view);
TVIEW_Node* ArchiveTreeSetRoot(void* view, const char* label, void* record);
// The record of a node's item (null without one).
void* ArchiveNodeRecord(const TVIEW_Node* node);
// Releases the items of every node (a tree view being destroyed: the kit sends no 227 then).
void ArchiveTreeReleaseAll(void* view);
// What every tree of these windows does alike: releasing the items on destroy and on a deleted
// node, and refusing an in-place label edit (the trees find their nodes by label, so a renamed
// node would no longer match its server or database). True when the event was one of those, its
// answer in *result.
bool ArchiveTreeOwnEvent(void* view, int event, int* result);

// ---- Archive database trees ---------------------------------------------------------------------

void ArchiveTreeAddPair(void* view, TVIEW_Node* section, ArchiveDbPair* pair);
void ArchiveListAddPair(void* view, TVIEW_Node* section, ArchiveDbPair* pair);
void ArchiveTreeAddDatabase(SelectDbContext* context, ArchiveDbPair* pair);
int ArchiveTreeNameIsFree(void* view, TVIEW_Node* node, const char* name);
void ArchiveTreeRemoveNode(void* view, TVIEW_Node* node);
void ArchiveTreeFocusNode(void* view, TVIEW_Node* node);
// Shows a section's branch again after a change: the section and its servers opened.
void ArchiveTreeRefreshBranch(void* view, TVIEW_Node* section);
TVIEW_Node* ArchiveTreeReplaceSection(void* view, TVIEW_Node* section, ArchiveServerList* list);
void ArchiveTreeReleaseItem(void* item);
AttachmentDbList* ArchiveTreeBuildDbList(void* view, TVIEW_Node* section);
// The catalog entries (AttachmentDbEntry) of the application shown in the window's "AppName" box.
HlLst* CurrentAppDbEntries(void* window);
// The host session of the application shown in the main window's "AppName" box, or null.
QUORSESSION CurrentAppSession();

// ---- Panels --------------------------------------------------------------------------------------

void ArchivePanelsSetUp(void* mainWindow);
void ArchiveTreeInit(void* mainWindow);
void RestoreTreeInit(void* mainWindow);
void PurgeTreeInit(void* mainWindow);
void ArchiveTreePopup(void* view, TVIEW_Node* node);
int ArchiveOptionNfy(void* button, int event);
int RestoreOptionNfy(void* button, int event);
int PurgeOptionNfy(void* button, int event);
int ArchiveExecuteNfy(void* button, int event);
int RestoreExecuteNfy(void* button, int event);
int PurgeExecuteNfy(void* button, int event);
int ArchiveTreeNfy(void* view, int event);
int RestoreTreeNfy(void* view, int event);
int PurgeTreeNfy(void* view, int event);

// ---- Load and Save -------------------------------------------------------------------------------

int ArchiveLoadNfy(void* button, int event);
int ArchiveSaveNfy(void* button, int event);
int PurgeLoadNfy(void* button, int event);
int PurgeSaveNfy(void* button, int event);
int RestoreLoadNfy(void* button, int event);
int RestoreSaveNfy(void* button, int event);

// ---- Runs ------------------------------------------------------------------------------------------

// -1 blank; 0 blanks inside (after the alert); 1 trimmed and upper-cased in place.
int CheckIdentifier(char* text);
void ArchiveRun(void* button);
void RestoreRun(void* button);
void PurgeRun(void* button);
int RestoreUpdateHostDbList(HlLst* records);
int RestoreFindDbId(ArchiveRecord* record);
void RestoreRefreshDbIds(HlLst* records);

// ---- Database select window ------------------------------------------------------------------------

enum BrowseNodeKind { kBrowseServer = 0, kBrowseFolder = 1, kBrowseDatabase = 2 };
struct BrowseNodeRec {
    char server[256];
    char path[256];
    int kind;
};
void SelectDbWinOpen(void* view, TVIEW_Node* node);
void SampleDbWinOpen(void* createWindow, const char* server);
void BrowseTreeFillServers(void* view);
void BrowseTreeExpand(void* view, TVIEW_Node* node, const char* server, const char* path);
void NotesServerShortName(const char* canonical, char* out);
ArchiveDbPair* BrowseNodePairCopy(const BrowseNodeRec* record);
void SelectDbUpdateAddButton(void* view, TVIEW_Node* node);
// The new database window a select-mode window was opened for (null in add mode).
void* SelectDbCreateWindow(void* selectWindow);
// Whether the node's first child is the placeholder "Dummy" (children not loaded yet).
bool BrowseHasPlaceholder(const TVIEW_Node* node);
// Inserts a folder or database node of a listing with its record (and a placeholder under a folder).
TVIEW_Node* BrowseInsertEntry(void* view, TVIEW_Node* parent, TVIEW_Node* after, const char* server,
                              const char* parentPath, const char* entry, int kind);

// ---- New database window ----------------------------------------------------------------------------

void CreateDbWinOpen(void* view, TVIEW_Node* node);
void CreateDbInit(void* window);
void CreateDbFillServers(void* choiceBox);
void CreateDbSetSample(void* selectWindow, ArchiveDbPair* pair);
void SelectFolderWinOpen(void* createWindow);
void FolderTreeExpand(void* view, TVIEW_Node* node, const char* server, const char* path);
void CreateDbSetFolder(void* folderWindow, ArchiveDbPair* pair);
