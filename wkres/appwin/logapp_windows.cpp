// The windows of the logical applications: closing an application's windows, and the sorted
// lists of document, table and free-form windows built from the GoTo records of every application.
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"

namespace {

// Closes the open windows of an application and keeps three sorted name lists, for documents,
// tables and free forms, on the desktop record. Closing searches the parent's children for a
// matching window, closes it and searches again until none is left or one refuses. Each list is
// built complete from the GoTo records of all applications and then swapped in for the old one,
// whose strings are freed. CWIN_GetWinListByType hands out the stored list itself, so a caller's
// pointer goes stale at the next rebuild.
bool S_IsAppWindowClass(const void* window) {
    if (CWIN_IsCWin(window)) return true;
    for (const char* name : {"TWin", "FWin", "DWin"})
        if (CLASS_Rec* cls = CLASS_Find(name); cls && CLASS_IsSubclass(RES_GetClass(window), cls)) return true;
    return false;
}

// The last child window of the window that is an application window of the named application.
void* S_FindAppWindow(void* window, const char* name) {
    void* ebox = CWIN_GetEBoxWin(window);
    // Child positions count from 1, so the search runs from the count down to 1.
    for (int i = WIN_GetChildCount(window); i >= 1; --i) {
        void* child = WIN_GetChild(window, i);
        // The EBox window is passed over, which keeps CWIN_AppCloseOpenWindows from ever closing
        // it.
        if (!child || child == ebox || !S_IsAppWindowClass(child)) continue;
        CWinRec* w = wkres::AsCWin(child);
        if (w && w->app && w->app->logicalName && std::strcmp(w->app->logicalName, name) == 0) return child;
    }
    return nullptr;
}

bool S_IsDocumentWindow(const void* window) {
    CLASS_Rec* cls = CLASS_Find("DWin");
    return cls && CLASS_IsSubclass(RES_GetClass(window), cls);
}

int S_CompareEntries(const void* a, const void* b) {
    return STR_CompareNoCase(static_cast<const char*>(a), static_cast<const char*>(b));
}

// A new sorted list of "<ModuleSuffix><description>{<code>}" entries of the type's GoTo records.
DynArray* S_BuildWinList(char type) {
    void* mainWin = WMGR_GetMainWin();
    HlLst* apps = CWIN_GetListOfApp(mainWin);
    // Created before anything is looked up, so a missing main window or application list gives an
    // empty list, not a null one.
    DynArray* list = ARR_New();
    for (HlLstElt* e = apps ? apps->head : nullptr; e; e = e->next) {
        auto* app = static_cast<LogicalAppRec*>(e->data);
        DynArray* items = nullptr;
        GOTO_GetRecordList(type, app->logicalName, &items);
        for (int i = 0; i < ARR_Count(items); ++i) {
            auto* item = static_cast<const GotoItem*>(ARR_Get(items, i));
            // With suffix "_A", description "Invoice" and code "INV" the entry is
            // "_AInvoice{INV}". The suffix comes first, so it also leads the sort order.
            std::string entry = std::string(app->moduleSuffix ? app->moduleSuffix : "") +
                                GOTO_GetItemDescription(item) + "{" + GOTO_GetItemCode(item) + "}";
            ARR_InsertSorted(list, wkres::Dup(entry.c_str()), S_CompareEntries);
        }
        // The entries hold copies of the text, so the GoTo items can go now: first the items, then
        // their array.
        for (int i = 0; i < ARR_Count(items); ++i) PTR_Dispose(ARR_Get(items, i));
        ARR_Dispose(items);
    }
    return list;
}

// The strings must come from the heap, as those from S_BuildWinList do. The new list is already
// complete when the old one is freed.
void S_ReplaceList(DynArray*& field, DynArray* list) {
    for (int i = 0; i < ARR_Count(field); ++i) std::free(ARR_Get(field, i));
    ARR_Dispose(field);
    field = list;
}

}  // namespace

// Returns 1 when no window of the application is left, also for a null window or name, and 0 as
// soon as one stays open. Windows closed before a refusal stay closed.
int CWIN_AppCloseOpenWindows(void* window, const char* name, int force) {
    if (!window || !name) return 1;
    // The search starts afresh after each close because the child positions may have shifted. The
    // loop relies on a closed window leaving the parent's children.
    while (void* found = S_FindAppWindow(window, name)) {
        if (WIN_IsMinimized(found)) {
            WIN_Restore(found);
            WIN_Raise(found);
        }
        if (S_IsDocumentWindow(found)) {
            if (force) {
                // With force there is no question about unsaved changes. The notice goes out
                // before the close, while the window still exists to receive it.
                RES_Notify(found, 10003);
                WIN_Close(found);
            } else if (!DWIN_ConfirmCloseUnsavedDoc(found)) {
                return 0;
            }
        } else if (!WIN_Close(found)) {
            return 0;
        }
    }
    return 1;
}

// Besides prompting, this closes the windows of each application in turn, and the first refusal
// stops the round.
int CWIN_PromptSaveAllChangedDocs(void* window) {
    HlLst* apps = CWIN_GetListOfApp(window);
    for (HlLstElt* e = apps ? apps->head : nullptr; e; e = e->next)
        if (!CWIN_AppCloseOpenWindows(window, static_cast<LogicalAppRec*>(e->data)->logicalName, 0)) return 0;
    return 1;
}

// The list is a snapshot: S_ReloadApplications does not rebuild it, so this has to be called again
// when the applications change. The same holds for the table and free-form lists.
void CWIN_CreateDocumentList() {
    if (DesktopRec* d = wkres::DesktopOf(WMGR_GetMainWin())) S_ReplaceList(d->documentList, S_BuildWinList('D'));
}

void CWIN_CreateTableList() {
    if (DesktopRec* d = wkres::DesktopOf(WMGR_GetMainWin())) S_ReplaceList(d->tableList, S_BuildWinList('T'));
}

void CWIN_CreateFreeFormList() {
    if (DesktopRec* d = wkres::DesktopOf(WMGR_GetMainWin())) S_ReplaceList(d->freeFormList, S_BuildWinList('F'));
}

// A result of 1 says only that the type letter is known and a desktop exists. The array belongs to
// the desktop and must not be freed by the caller.
int CWIN_GetWinListByType(char type, DynArray** result) {
    DesktopRec* d = wkres::DesktopOf(WMGR_GetMainWin());
    if (!result) return 0;
    *result = nullptr;
    if (!d) return 0;
    switch (type) {
        case 'D': *result = d->documentList; return 1;
        case 'F': *result = d->freeFormList; return 1;
        case 'T': *result = d->tableList; return 1;
        default: return 0;
    }
}
