// The archive panels' database trees: section nodes carrying their ArchiveServerList, server and
// database nodes mirroring it without duplicates, removal after a question, a section recreated
// from a loaded list, and the database list the engines take. Also the two lookups of the
// application shown in the main window: its catalog and its host session.
#include <cstdlib>
#include <cstring>
#include <string>

#include "annex/annexd/archive_sections.h"
#include "annex/annexd/gui/archgui.h"
#include "annex/annexd/gui/atmain.h"
#include "dkl/shell/dkl.h"
#include "wkres/wkres.h"

namespace {

// Null text is copied as an empty string, so a null result means only that memory ran out. The
// caller frees the copy with std::free.
char* S_CopyText(const char* text) {
    size_t n = std::strlen(text ? text : "");
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy) std::memcpy(copy, text ? text : "", n + 1);
    return copy;
}

// Strips spaces at the end only: "HUB1  " becomes "HUB1", while leading spaces and tabs stay.
std::string S_TrimRight(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A missing node reads as an empty label, so callers can compare labels without a null test.
const char* S_Label(const TVIEW_Node* node) { return node ? TVIEW_GetNodeText(node) : ""; }
bool S_Is(const TVIEW_Node* node, const char* label) { return node && std::strcmp(S_Label(node), label) == 0; }

// The view's own root lies above the tree's visible root. It is reported as null here, which ends
// an upward walk at the topmost visible node.
TVIEW_Node* S_Parent(void* view, TVIEW_Node* node) {
    TVIEW_Node* parent = TVIEW_GetRelative(view, node, TVIEW_PARENT, 0);
    return parent == TVIEW_GetRoot(view) ? nullptr : parent;
}

TVIEW_Node* S_FirstChild(void* view, TVIEW_Node* node) { return TVIEW_GetRelative(view, node, TVIEW_FIRST_CHILD, 0); }
TVIEW_Node* S_Next(void* view, TVIEW_Node* node) { return TVIEW_GetRelative(view, node, TVIEW_NEXT, 0); }

// The first "Restore To" or "Restore From" node from the node upward; null when none.
TVIEW_Node* S_RestoreSectionUp(void* view, TVIEW_Node* node) {
    for (; node; node = S_Parent(view, node))
        if (S_Is(node, "Restore To") || S_Is(node, "Restore From")) return node;
    return nullptr;
}

// Null when the section is missing or carries no list, as the Restore root does. The cast holds
// for section nodes, whose record is an ArchiveServerList.
ArchiveServerList* S_List(TVIEW_Node* section) { return static_cast<ArchiveServerList*>(ArchiveNodeRecord(section)); }

ArchiveServerEntry* S_Entry(ArchiveServerList* list, int i) { return static_cast<ArchiveServerEntry*>(ARR_Get(list, i)); }

// Removal from a kit array: the last element moves into the removed one's place.
void S_RemoveAt(DynArray* array, int i) {
    int last = ARR_Count(array) - 1;
    // The order of the array is not kept: removing index 0 of (a, b, c) leaves (c, b). The removed
    // element is not freed, so the caller must have fetched it beforehand.
    if (i != last) ARR_Set(array, i, ARR_Get(array, last));
    ARR_Delete(array, last);
}

}  // namespace

ArchiveDbPair* ArchiveDbPairNew(const char* server, const char* path) {
    auto* pair = static_cast<ArchiveDbPair*>(std::calloc(1, sizeof(ArchiveDbPair)));
    if (!pair) return nullptr;
    pair->server = S_CopyText(server);
    pair->path = S_CopyText(path);
    // The pair starts zeroed, so ArchiveDbPairFree can take it half filled: the member whose copy
    // failed is null, and freeing null does nothing.
    if (!pair->server || !pair->path) {
        ArchiveDbPairFree(pair);
        return nullptr;
    }
    return pair;
}

void ArchiveDbPairFree(ArchiveDbPair* pair) {
    if (!pair) return;
    std::free(pair->server);
    std::free(pair->path);
    std::free(pair);
}

void* ArchivePicture(const char* name) { return name ? RES_Get("annexd", name) : nullptr; }

// The record passes to the node only on success. On a null return the caller still owns it, which
// S_Section and ArchiveTreeReplaceSection rely on when they free their list.
TVIEW_Node* ArchiveInsertNode(void* view, TVIEW_Node* parent, TVIEW_Node* after, const char* label,
                              const char* picture, void* record, int recordKind) {
    auto* item = static_cast<ArchiveNodeItem*>(std::calloc(1, sizeof(ArchiveNodeItem)));
    if (!item) return nullptr;
    item->label = S_CopyText(label);
    item->picture = item->openPicture = ArchivePicture(picture);
    item->record = record;
    item->recordKind = recordKind;
    TVIEW_Node* node = TVIEW_InsertNode(view, parent, after, label, item);
    if (!node) {
        // Detached first, because ArchiveTreeReleaseItem would otherwise free the record that the
        // caller still owns and frees itself.
        item->record = nullptr;
        ArchiveTreeReleaseItem(item);
        return nullptr;
    }
    TVIEW_SetNodeIcon(node, item->picture, item->openPicture);
    return node;
}

TVIEW_Node* ArchiveTreeRoot(void* view) { return view ? S_FirstChild(view, TVIEW_GetRoot(view)) : nullptr; }

// Replaces the whole tree: the old top nodes are deleted until none is left. With a null record
// the node is marked as carrying none, as for the Restore root.
TVIEW_Node* ArchiveTreeSetRoot(void* view, const char* label, void* record) {
    while (TVIEW_Node* old = ArchiveTreeRoot(view)) TVIEW_DeleteNode(view, old);
    return ArchiveInsertNode(view, nullptr, nullptr, label, "RootIcon", record, record ? kArchiveRecordList : kArchiveRecordNone);
}

void* ArchiveNodeRecord(const TVIEW_Node* node) {
    auto* item = node ? static_cast<ArchiveNodeItem*>(TVIEW_GetNodeItem(node)) : nullptr;
    return item ? item->record : nullptr;
}

void ArchiveTreeReleaseItem(void* raw) {
    auto* item = static_cast<ArchiveNodeItem*>(raw);
    if (!item) return;
    // The kind decides how the record is freed: a server list goes with its entries through its
    // own function, another record through PTR_Dispose. The pictures are not freed here.
    if (item->record && item->recordKind == kArchiveRecordList)
        ArchiveServerListFree(static_cast<ArchiveServerList*>(item->record));
    else if (item->record)
        PTR_Dispose(item->record);
    std::free(item->label);
    std::free(item);
}

// Looks at the node itself and its siblings, so a caller passes any child of the branch to be
// searched, here the first. The wanted name is trimmed at its end before the comparison, the
// labels are not.
int ArchiveTreeNameIsFree(void* view, TVIEW_Node* node, const char* name) {
    if (!node) return 0;
    std::string wanted = S_TrimRight(name);
    TVIEW_Node* parent = TVIEW_GetRelative(view, node, TVIEW_PARENT, 0);
    for (TVIEW_Node* n = S_FirstChild(view, parent); n; n = S_Next(view, n))
        if (wanted == S_Label(n)) return 0;
    return 1;
}

void ArchiveTreeAddPair(void* view, TVIEW_Node* section, ArchiveDbPair* pair) {
    if (!section || !pair) return;
    TVIEW_Node* first = S_FirstChild(view, section);
    // A server not yet shown gets its node together with its first database. The test on the first
    // child comes first, since ArchiveTreeNameIsFree answers 0 for a null node and an empty
    // section would look occupied.
    if (!first || ArchiveTreeNameIsFree(view, first, pair->server)) {
        TVIEW_Node* server = ArchiveInsertNode(view, section, nullptr, S_TrimRight(pair->server).c_str(), "ServerIcon",
                                               nullptr, kArchiveRecordNone);
        if (server) ArchiveInsertNode(view, server, nullptr, pair->path, "DBIcon", nullptr, kArchiveRecordNone);
        return;
    }
    std::string wanted = S_TrimRight(pair->server);
    TVIEW_Node* server = first;
    while (server && wanted != S_Label(server)) server = S_Next(view, server);
    if (!server) return;
    TVIEW_Node* db = S_FirstChild(view, server);
    // The server is already shown, so only the database may be new. One that is there already is
    // left alone and no second node appears.
    if (!db || ArchiveTreeNameIsFree(view, db, pair->path))
        ArchiveInsertNode(view, server, nullptr, pair->path, "DBIcon", nullptr, kArchiveRecordNone);
}

void ArchiveListAddPair(void* view, TVIEW_Node* section, ArchiveDbPair* pair) {
    (void)view;
    ArchiveServerList* list = S_List(section);
    if (!list || !pair) return;
    ArchiveServerListAddPair(list, pair->server, pair->path);
}

// Takes over the pair and frees it on every path, even when no section is found. The caller must
// not use it afterwards.
void ArchiveTreeAddDatabase(SelectDbContext* context, ArchiveDbPair* pair) {
    if (!pair) return;
    // A missing or empty server name means a local database, shown and stored as "Local".
    std::string server = pair->server && *pair->server ? pair->server : "Local";
    std::string path = pair->path ? pair->path : "";
    ArchiveDbPairFree(pair);
    if (!context || !context->view) return;
    void* view = context->view;
    TVIEW_Node* root = ArchiveTreeRoot(view);
    TVIEW_Node* section = nullptr;
    // The root settles the section in the Archive and Purge trees. In the Restore tree it is found
    // by climbing from the node the window was opened on, so a null node there adds nothing.
    if (S_Is(root, "Archive To") || S_Is(root, "Purge From")) section = root;
    else section = S_RestoreSectionUp(view, context->node);
    if (!section) return;
    // This pair only borrows the two strings' buffers and must never reach ArchiveDbPairFree. It
    // serves both calls below, which keep the visible nodes and the section's list in step.
    ArchiveDbPair copy{server.data(), path.data()};
    ArchiveTreeAddPair(view, section, &copy);
    ArchiveListAddPair(view, section, &copy);
    ArchiveTreeRefreshBranch(view, section);
}

void ArchiveTreeRefreshBranch(void* view, TVIEW_Node* section) {
    if (!section) return;
    TVIEW_Expand(view, section, 1);
    for (TVIEW_Node* server = S_FirstChild(view, section); server; server = S_Next(view, server)) TVIEW_Expand(view, server, 1);
    TVIEW_Update(view);
}

void ArchiveTreeFocusNode(void* view, TVIEW_Node* node) {
    if (!node) return;
    TVIEW_UnselectAll(view);
    TVIEW_SelectNode(view, node, 1);
    TVIEW_ShowNode(view, node);
    TVIEW_SetFocusNode(view, node);
}

void ArchiveTreeRemoveNode(void* view, TVIEW_Node* node) {
    if (!node) return;
    TVIEW_Node* root = ArchiveTreeRoot(view);
    TVIEW_Node* parent = S_Parent(view, node);
    // The search in the Restore tree starts at the parent, so for a section node itself no section
    // and no list is found, and nothing is removed.
    TVIEW_Node* section = S_Is(root, "Restore") ? S_RestoreSectionUp(view, parent) : root;
    ArchiveServerList* list = S_List(section);
    std::string label = S_Label(node), parentLabel = S_Label(parent);
    for (int i = 0; list && i < ARR_Count(list); ++i) {
        ArchiveServerEntry* entry = S_Entry(list, i);
        if (label == entry->name) {
            // The question comes before any change, so a refusal leaves both list and tree as they
            // were.
            if (!annexd::Ask("Are you sure you want to remove the server and all its databases ? ")) return;
            S_RemoveAt(list, i);
            ArchiveServerEntryFree(entry);
            TVIEW_DeleteNode(view, node);
            TVIEW_Update(view);
            return;
        }
        int count = ARR_Count(entry->databases);
        for (int j = 0; j < count; ++j) {
            auto* db = static_cast<char*>(ARR_Get(entry->databases, j));
            // The same path may stand under several servers, so the parent's label must match the
            // entry as well.
            if (label != db || parentLabel != entry->name) continue;
            if (!annexd::Ask("Are you sure you want to remove the database ? ")) return;
            // With its last database the server goes too, from list and tree alike, so no empty
            // server stays behind. The child node is deleted before its parent.
            if (count == 1) {
                S_RemoveAt(list, i);
                ArchiveServerEntryFree(entry);
                TVIEW_DeleteNode(view, node);
                TVIEW_DeleteNode(view, parent);
            } else {
                S_RemoveAt(entry->databases, j);
                std::free(db);
                TVIEW_DeleteNode(view, node);
            }
            TVIEW_Update(view);
            return;
        }
    }
    TVIEW_Update(view);
}

// Takes over the list: it ends up in the new node or is freed. The old section's list is not
// reused, since deleting that node releases it.
TVIEW_Node* ArchiveTreeReplaceSection(void* view, TVIEW_Node* section, ArchiveServerList* list) {
    if (!section) return nullptr;
    // Copied before the deletion, because the label decides below where the new node goes.
    std::string label = S_Label(section);
    TVIEW_DeleteNode(view, section);
    TVIEW_Node* node = nullptr;
    if (label == "Archive To" || label == "Purge From") {
        node = ArchiveTreeSetRoot(view, label.c_str(), list);
    } else {
        TVIEW_Node* root = ArchiveTreeRoot(view);
        // "Restore To" is placed after the root's first child, which is "Restore From" once the
        // old target is gone. RestoreRun depends on this order when it picks source and target.
        TVIEW_Node* after = label == "Restore From" ? nullptr : S_FirstChild(view, root);
        node = ArchiveInsertNode(view, root, after, label.c_str(), "RootIcon", list, kArchiveRecordList);
    }
    if (!node) ArchiveServerListFree(list);
    TVIEW_Update(view);
    return node;
}

// The databases come from the section's list, not from the visible nodes, so a change to the tree
// alone would not reach a run. Null means there is no list; the runs treat it like an empty
// result.
AttachmentDbList* ArchiveTreeBuildDbList(void* view, TVIEW_Node* section) {
    ArchiveServerList* list = S_List(section);
    if (!list) return nullptr;
    return ArchiveServerListToDbList(list, CurrentAppDbEntries(VOBJ_GetWindow(view)));
}

// Null when no application is shown or its catalog is not there. The callers pass the list on
// without destroying it.
HlLst* CurrentAppDbEntries(void* window) {
    AppAttachmentInfo* info = window ? ATMAIN_ShownAppInfo(window, nullptr) : nullptr;
    return info && info->dbList ? info->dbList->entries : nullptr;
}

QUORSESSION CurrentAppSession() {
    void* mainWindow = WMGR_GetMainWin();
    if (!mainWindow) return nullptr;
    void* box = annexd::Find(mainWindow, "AppName");
    if (!box || !CBOX_HasSel(box)) return nullptr;
    std::string name;
    // Missing attachment information does not matter as long as the name was filled in, because
    // the session is looked up by name alone.
    if (!ATMAIN_ShownAppInfo(mainWindow, &name) && name.empty()) return nullptr;
    if (name.empty()) return nullptr;
    return CWIN_AppGetQUORSession(mainWindow, name.c_str());
}

namespace {
void S_ReleaseUnder(void* view, TVIEW_Node* node) {
    // Children are released before their parent, and the nodes themselves stay in place, so the
    // walk to the next sibling still works.
    for (TVIEW_Node* child = S_FirstChild(view, node); child; child = S_Next(view, child)) S_ReleaseUnder(view, child);
    if (node == TVIEW_GetRoot(view)) return;
    ArchiveTreeReleaseItem(TVIEW_GetNodeItem(node));
    // Clearing the pointer prevents a second release: a later KEV_NODE_DELETED for this node finds
    // null, which ArchiveTreeReleaseItem ignores.
    TVIEW_SetNodeItem(node, nullptr);
}
}  // namespace

void ArchiveTreeReleaseAll(void* view) {
    if (view) S_ReleaseUnder(view, TVIEW_GetRoot(view));
}

// True means the event is fully handled and the result is set; S_Tree then returns at once. On
// false the result is untouched and S_Tree goes on with the event.
bool ArchiveTreeOwnEvent(void* view, int event, int* result) {
    if (event == KEV_EDIT_BEGIN) {
        VOBJ_ConsumeKey(view);
        *result = 1;
        return true;
    }
    if (event == KEV_DESTROY) {
        // The items are released before the default procedure destroys the view, while its nodes
        // can still be walked.
        ArchiveTreeReleaseAll(view);
        *result = TVIEW_DefNfy(view, event);
        return true;
    }
    if (event == KEV_NODE_DELETED) {
        // For this event the view's nfyData holds the node being deleted. Code that calls
        // TVIEW_DeleteNode therefore does not free the item or its list itself.
        auto* node = static_cast<TVIEW_Node*>(static_cast<RES_Part*>(view)->nfyData);
        if (node) {
            ArchiveTreeReleaseItem(TVIEW_GetNodeItem(node));
            TVIEW_SetNodeItem(node, nullptr);
        }
        *result = 1;
        return true;
    }
    return false;
}
