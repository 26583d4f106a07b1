// The Load and Save buttons of the archive panels: a section node's server list written to its
// section of "hl_archv.ini", or read back into a recreated section node with its server and
// database nodes. Every outcome is told in the panel's status line; only questions are alerts.
#include <string>
#include <vector>

#include "annex/annexd/archive_ini.h"
#include "annex/annexd/gui/archgui.h"
#include "annex/annexd/gui/atmain.h"

namespace {

// Moves server lists between tree section nodes and the ini file when a Load or Save button is
// pressed. Archive and Purge share S_Save and S_Load, which take their control names, ini section
// and messages from a table; Restore has handlers of its own because its tree holds two sections.
// A save writes the list record attached to a node, while a load makes the list read from the file
// the record of a new section node and builds the child nodes from it. The path from
// ArchiveIniLocate belongs to the caller and is disposed of on every way out.
struct PanelTexts {
    const char* view;
    const char* status;
    const char* section;
    const char* noRoot;
    const char* saved;
    const char* empty;
    const char* loaded;
};

// The initializers follow the field order of PanelTexts; as all fields are strings, a swapped pair
// would still compile.
const PanelTexts kArchive{"ArchTView", "StatusBar", "ARCHIVE_DATABASES",
                          "Error while saving archive DB information to the ini file ",
                          "Archive databases saved successfully.",
                          "The INI file does not contain any information on Archive databases.",
                          "Archive databases loaded successfully."};
const PanelTexts kPurge{"PurgeTView", "PurgeStatusBar", "PURGE_DATABASES",
                        "Error while saving purge database information to the ini file ",
                        "Purge databases saved successfully.",
                        "The INI file does not contain any information on Purge databases.",
                        "Purge databases loaded successfully."};

constexpr const char* kOverwriteIni = "Are you sure you want to overwrite the existing INI file ? ";
constexpr const char* kLoseDatabases = "Loading would delete the existing databases. Continue ? ";

void S_ShowStatus(void* window, const char* name, const std::string& text) {
    // If the window has no such control, the text is dropped silently.
    if (void* status = annexd::Find(window, name)) TED_SetText(status, text.c_str());
}

bool S_WarnOk(const char* text) {
    ALRTW_Alert* alert = ALRTW_DefWarningAlrtW(text);
    // The alert is released after its answer is taken, and an answer other than OK counts as a
    // refusal.
    int answer = ALRTW_Process(alert, text);
    ALRTW_Release(alert);
    return answer == ALRTW_OK;
}

TVIEW_Node* S_Child(void* view, TVIEW_Node* node, int relation) { return TVIEW_GetRelative(view, node, relation, 0); }

// Every (server, database) pair of the list as nodes under the section.
void S_AddPairs(void* view, TVIEW_Node* section, ArchiveServerList* list) {
    for (int i = 0; i < ARR_Count(list); ++i) {
        auto* entry = static_cast<ArchiveServerEntry*>(ARR_Get(list, i));
        // One pair per database: a server with 3 databases makes 3 calls, and a server without
        // databases gets no call and so no node from here.
        for (int j = 0; j < ARR_Count(entry->databases); ++j) {
            ArchiveDbPair* pair = ArchiveDbPairNew(entry->name, static_cast<const char*>(ARR_Get(entry->databases, j)));
            ArchiveTreeAddPair(view, section, pair);
            // The pair lives for a single call and is released before the next one is made.
            ArchiveDbPairFree(pair);
        }
    }
}

void S_Refresh(void* view, TVIEW_Node* node) {
    // A null node means there is no section to reopen, so the whole view is updated instead.
    if (node) ArchiveTreeRefreshBranch(view, node);
    else TVIEW_Update(view);
}

// Checks everything that can stop the save before it asks the user, and writes last. Any early
// return leaves the file's section as it was.
void S_Save(void* button, const PanelTexts& t) {
    void* window = VOBJ_GetWindow(button);
    void* view = annexd::Find(window, t.view);
    S_ShowStatus(window, t.status, "");
    TVIEW_Node* root = ArchiveTreeRoot(view);
    if (!root) return S_ShowStatus(window, t.status, t.noRoot);
    auto* list = static_cast<ArchiveServerList*>(ArchiveNodeRecord(root));
    // The list is borrowed from the root node, which goes on using it, so it must not be freed
    // here. What gets saved is this record; the visible child nodes are not walked.
    if (!list) return S_ShowStatus(window, t.status, "No database information found to save");
    int created = 0;
    char* path = ArchiveIniLocate(&created);
    if (!path) return S_ShowStatus(window, t.status, "Error while opening the ini file");
    // Tested before the overwrite question, so the user is not asked to confirm a save that would
    // then be refused.
    std::string tooLong = ArchiveIniTooLong({{list, t.section}});
    if (!tooLong.empty()) {
        PTR_Dispose(path);
        return S_ShowStatus(window, t.status, tooLong.c_str());
    }
    // The question is skipped when ArchiveIniLocate reports through created that it made the file.
    // A refusal disposes of the path and leaves the status line blank.
    if (!created && !S_WarnOk(kOverwriteIni)) return PTR_Dispose(path);
    S_ShowStatus(window, t.status, ArchiveIniWriteSection(path, list, t.section) ? t.saved : "Error occurred while saving to the ini file");
    PTR_Dispose(path);
}

void S_Load(void* button, const PanelTexts& t) {
    void* window = VOBJ_GetWindow(button);
    void* view = annexd::Find(window, t.view);
    S_ShowStatus(window, t.status, "");
    TVIEW_Node* root = ArchiveTreeRoot(view);
    // Asks just when the root has children to lose. It runs before the path is obtained, so a
    // refusal has nothing to release.
    if (root && TVIEW_GetChildCount(root) > 0 && !annexd::Ask(kLoseDatabases)) return;
    int created = 0;
    char* path = ArchiveIniLocate(&created);
    if (!path) return S_ShowStatus(window, t.status, "Cannot locate ini file ");
    ArchiveServerList* list = ArchiveIniReadSection(path, t.section);
    // A missing or empty section ends the load before the tree is touched, so the databases shown
    // stay even if the user agreed to lose them.
    if (!list || ARR_Count(list) == 0) {
        ArchiveServerListFree(list);
        PTR_Dispose(path);
        return S_ShowStatus(window, t.status, t.empty);
    }
    // The list passes to the new section node as its record, which is why it is not freed on this
    // path. The old root pointer must not be used after this call; the code goes on with the
    // returned node.
    TVIEW_Node* section = ArchiveTreeReplaceSection(view, root, list);
    if (section) S_AddPairs(view, section, list);
    S_Refresh(view, section);
    S_ShowStatus(window, t.status, t.loaded);
    PTR_Dispose(path);
}

// A Load or Save button's notifier: the button's own handling, then the action when pressed.
int S_OnPress(void* button, int event, void (*action)(void*, const PanelTexts&), const PanelTexts& texts) {
    // The button's default handling runs first and its result is returned whatever the action
    // does; the outcome of the action is told in the status line.
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) action(button, texts);
    return result;
}

}  // namespace

int ArchiveSaveNfy(void* button, int event) { return S_OnPress(button, event, S_Save, kArchive); }

int ArchiveLoadNfy(void* button, int event) { return S_OnPress(button, event, S_Load, kArchive); }

int PurgeSaveNfy(void* button, int event) { return S_OnPress(button, event, S_Save, kPurge); }

int PurgeLoadNfy(void* button, int event) { return S_OnPress(button, event, S_Load, kPurge); }

// Gathers the lists of the root's children, then checks, asks and writes once for both sections.
// The steps follow the order of S_Save, but a child without a list does not stop the other one
// from being saved.
int RestoreSaveNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    void* window = VOBJ_GetWindow(button);
    void* view = annexd::Find(window, "RestoreTView");
    const char* status = "RestoreStatusBar";
    S_ShowStatus(window, status, "");
    TVIEW_Node* root = ArchiveTreeRoot(view);
    if (!root) {
        S_ShowStatus(window, status, "Error in saving restore databases");
        return result;
    }
    int created = 0;
    char* path = ArchiveIniLocate(&created);
    if (!path) {
        S_ShowStatus(window, status, "Error while opening the ini file");
        return result;
    }
    // Turns false when a child has no list or the write fails, which holds back the success
    // message at the end and keeps an earlier message in place.
    bool all = true;
    bool first = true;
    // Both sections go into the file in one rewrite, so a failure or a kill never leaves the
    // new "Restore From" beside the old "Restore To".
    std::vector<ArchiveIniSection> sections;
    for (TVIEW_Node* child = S_Child(view, root, TVIEW_FIRST_CHILD); child; child = S_Child(view, child, TVIEW_NEXT)) {
        auto* list = static_cast<ArchiveServerList*>(ArchiveNodeRecord(child));
        // The section name depends on position alone: the first child is written as Restore From,
        // a later one as Restore To. Changing the order of the nodes would swap the two in the
        // file.
        const char* section = first ? "RESTOREFROM_DATABASES" : "RESTORETO_DATABASES";
        if (!list) {
            if (first) S_ShowStatus(window, status, "No Restore From database information found.");
            all = false;
        } else {
            sections.push_back({list, section});
        }
        // Cleared even when the first child had no list, so the second is still named Restore To.
        first = false;
    }
    std::string tooLong = ArchiveIniTooLong(sections);
    if (!tooLong.empty()) {
        S_ShowStatus(window, status, tooLong.c_str());
        PTR_Dispose(path);
        return result;
    }
    if (!created && !S_WarnOk(kOverwriteIni)) {
        PTR_Dispose(path);
        return result;
    }
    // With no list gathered the write is skipped, and the status keeps what the loop above
    // reported.
    if (!sections.empty() && !ArchiveIniWriteSections(path, sections)) {
        S_ShowStatus(window, status, "No information found to save");
        all = false;
    }
    VOBJ_Redraw(view, 0);
    if (all) S_ShowStatus(window, status, "Restore databases saved successfully.");
    PTR_Dispose(path);
    return result;
}

// Loads the two sections one after the other, each list ending either in the tree or freed here.
// Restore From can be loaded alone, but Restore To is loaded just when both sections have content.
int RestoreLoadNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    void* window = VOBJ_GetWindow(button);
    void* view = annexd::Find(window, "RestoreTView");
    const char* status = "RestoreStatusBar";
    S_ShowStatus(window, status, "");
    int created = 0;
    char* path = ArchiveIniLocate(&created);
    if (!path) {
        S_ShowStatus(window, status, "Cannot locate ini file ");
        return result;
    }
    TVIEW_Node* root = ArchiveTreeRoot(view);
    TVIEW_Node* from = root ? S_Child(view, root, TVIEW_FIRST_CHILD) : nullptr;
    // The path is already held at this point, unlike in S_Load, so a refusal has to dispose of it.
    if (from && TVIEW_GetChildCount(from) > 0 && !annexd::Ask(kLoseDatabases)) {
        PTR_Dispose(path);
        return result;
    }
    ArchiveServerList* fromList = ArchiveIniReadSection(path, "RESTOREFROM_DATABASES");
    bool haveFrom = fromList && ARR_Count(fromList) > 0;
    if (haveFrom && from) {
        // The tree takes over fromList here, and from is set to the replacement node because the
        // former one is gone. The else branch frees the list when it was not handed over.
        from = ArchiveTreeReplaceSection(view, from, fromList);
        if (from) S_AddPairs(view, from, fromList);
        S_Refresh(view, from);
    } else {
        ArchiveServerListFree(fromList);
    }
    ArchiveServerList* toList = ArchiveIniReadSection(path, "RESTORETO_DATABASES");
    bool haveTo = toList && ARR_Count(toList) > 0;
    // At most one of these messages appears. If Restore To alone is empty, the Restore From branch
    // has already been replaced above and stays loaded.
    if (!haveFrom && !haveTo) S_ShowStatus(window, status, "Restore Sections in INI file found to be empty");
    else if (!haveTo) S_ShowStatus(window, status, "Restore To Section in INI file found to be empty");
    else if (!haveFrom) S_ShowStatus(window, status, "Restore From Section in INI file found to be empty");
    // Looked up after the first section was replaced, so the pointer comes from the tree as it now
    // stands.
    TVIEW_Node* to = root ? S_Child(view, root, TVIEW_LAST_CHILD) : nullptr;
    // A file with content in Restore To alone leaves that branch of the tree unchanged, and the
    // list read for it is freed below.
    if (haveFrom && haveTo && to) {
        S_ShowStatus(window, status, "Restore databases loaded successfully.");
        to = ArchiveTreeReplaceSection(view, to, toList);
        if (to) S_AddPairs(view, to, toList);
        S_Refresh(view, to);
    } else {
        ArchiveServerListFree(toList);
    }
    // Runs on both paths, so the root is reopened over whatever was replaced; without a root the
    // view is simply updated.
    S_Refresh(view, root);
    PTR_Dispose(path);
    return result;
}
