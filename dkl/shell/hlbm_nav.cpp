// Bookmarks in the navigator: activity object 3 with the lists "Documents" and "Tables" (one tree
// view each, one node per bookmark), its tree, menu and menu-update handlers, and the lists'
// procedures (open on a double click, status texts, the in-place rename).
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/shell/hlbm.h"
#include "dkl/shell/hlnav.h"
#include "dkl/datawin/oicom.h"
#include "dkl/shell/dkl_bits.h"
#include "platform/kit/tview_detail.h"
#include "wkres/appwin/dwin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

int S_BookmarkDialog(BookmarkRec* rec, int mode, const BookmarkRec* stored);

namespace {

using dkl_bits::ShowStatusMessage;

enum { kAdd = 1609, kDelete = 1610, kEdit = 1611, kOpen = 1612, kToggleView = 1613 };
constexpr const char* kBookmarkTitle = " HALCYON - Bookmarks";
constexpr const char* kOpenHint = " Double click on bookmark to open";
constexpr const char* kShortName = " Bookmarks ";

struct ViewRec {
    int sortColumn = 1;
    int loaded = 0;
    char type = 'D';
    int mode = 3;  // 3 detail, 0 plain
    TVIEW_Node* node = nullptr;  // the list's node in the navigator's tree
    bool columnSized = false;    // the heading press that ends a width change is not a sort
};

constexpr const char* kDocHeadings[] = {"Bookmark Name", "Key", "Document Type", "Application"};
constexpr const char* kTableHeadings[] = {"Bookmark Name", "Table Name", "Application"};

const char* S_Heading(char type, int col) {
    if (col < 1) return nullptr;
    if (type == 'D') return col <= 4 ? kDocHeadings[col - 1] : nullptr;
    return col <= 3 ? kTableHeadings[col - 1] : nullptr;
}

struct ContainerRec {
    void* docView = nullptr;
    void* tableView = nullptr;
    void* popup = nullptr;
    TVIEW_Node* activityNode = nullptr;
};

std::map<void*, ViewRec>& Views() {
    static std::map<void*, ViewRec> views;
    return views;
}
std::map<void*, ContainerRec>& Containers() {
    static std::map<void*, ContainerRec> containers;
    return containers;
}

// The container whose document view goes: its pop-up menu goes with it.
void S_ForgetContainerOf(void* view) {
    for (auto it = Containers().begin(); it != Containers().end(); ++it) {
        if (it->second.docView != view) continue;
        if (void* popup = it->second.popup) {
            if (CWIN_GetCommonNavigatorData(WMGR_GetMainWin())) HLNAV_RegisterActObjPopupMenu(HLNAV_ACT_BOOKMARKS, nullptr);
            RES_Destroy(popup);
        }
        Containers().erase(it);
        return;
    }
}

ContainerRec* S_BookmarkContainer(void* navWin) {
    auto it = Containers().find(HLNAV_GetActObjDetailContainer(navWin, HLNAV_ACT_BOOKMARKS));
    return it == Containers().end() ? nullptr : &it->second;
}

DynArray* S_BookmarkList(char type) {
    BookmarkData* data = S_BookmarkData();
    return data ? (type == 'D' ? data->docs : data->tables) : nullptr;
}

// A column's text: cut to its width, "<Unknown>" when missing.
std::string S_Cell(void* view, int col, const char* text) {
    if (!text || !*text) return "<Unknown>";
    char* cut = OICOM_TruncateString(text, TVIEW_GetColWidth(view, col), nullptr);
    std::string out = cut ? cut : text;
    if (cut) PTR_Dispose(cut);
    return out;
}

std::string S_RowText(void* view, const BookmarkRec* rec, char type) {
    std::string row = S_Cell(view, 1, rec->name);
    if (type == 'D') {
        char* key = rec->docKey ? DWIN_GetDocKeyString(rec->docKey) : nullptr;
        row += "\t" + (key && *key ? S_Cell(view, 2, key) : std::string());
        if (key) PTR_Dispose(key);
    }
    row += "\t" + S_Cell(view, type == 'D' ? 3 : 2, rec->codeName);
    row += "\t" + S_Cell(view, type == 'D' ? 4 : 3, rec->applicationName);
    return row;
}

// A row of the detail view: its text, and each tab-separated part in its own column.
void S_SetRow(void* view, TVIEW_Node* node, const std::string& text) {
    TVIEW_SetNodeText(view, node, text.c_str());
    size_t start = 0;
    for (int col = 1;; ++col) {
        size_t tab = text.find('\t', start);
        TVIEW_SetNodeColText(node, col, text.substr(start, tab == std::string::npos ? std::string::npos : tab - start).c_str());
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
}

void S_ShowBookmarkStatus(void* view, char type) {
    void* navWin = VOBJ_GetWindow(view);
    ViewRec& v = Views()[view];
    DynArray* list = S_BookmarkList(type);
    char text[128];
    std::snprintf(text, sizeof text, " %d bookmark(s) in '%s' ", ARR_Count(list), type == 'D' ? "Documents" : "Tables");
    if (v.node) HLNAV_SetActObjChildShortName(navWin, HLNAV_ACT_BOOKMARKS, v.node, text);
    if (type == 'D') HLNAV_SetActObjShortName(navWin, HLNAV_ACT_BOOKMARKS, text);
    DynArray* selected = TVIEW_GetSelNodes(view);
    const char* status = kOpenHint;
    if (ARR_Count(selected) == 1) {
        auto* rec = static_cast<BookmarkRec*>(TVIEW_GetNodeItem(static_cast<TVIEW_Node*>(ARR_Get(selected, 0))));
        if (rec && *rec->description && std::strcmp(rec->description, " ") != 0) status = rec->description;
    }
    ARR_Dispose(selected);
    HLNAV_SetObjStatusStr(navWin, status, nullptr);
}

void S_ClearRows(void* view) {
    while (TVIEW_Node* first = TVIEW_GetRelative(view, TVIEW_GetRoot(view), TVIEW_CHILD, 0)) TVIEW_DeleteNode(view, first);
}

int S_RefreshBookmarkList(void* view, char type) {
    BookmarkData* data = S_BookmarkData();
    if (!data) return 0;
    int& loaded = type == 'D' ? data->docsLoaded : data->tablesLoaded;
    if (!loaded && !S_LoadBookmarks(type)) {
        ShowStatusMessage("Error refreshing bookmark list");
        return 0;
    }
    ViewRec& v = Views()[view];
    if (!v.loaded) {
        S_ClearRows(view);
        DynArray* list = S_BookmarkList(type);
        TVIEW_Node* after = nullptr;
        for (int i = 0; i < ARR_Count(list); ++i) {
            auto* rec = static_cast<BookmarkRec*>(ARR_Get(list, i));
            std::string text = v.mode == 3 ? S_RowText(view, rec, type) : std::string(rec->name);
            after = TVIEW_InsertNode(view, nullptr, after, text.c_str(), rec);
            if (after && v.mode == 3) S_SetRow(view, after, text);
        }
        v.loaded = 1;
    }
    S_ShowBookmarkStatus(view, type);
    return 1;
}

void S_MarkStale(void* navWin) {
    ContainerRec* c = S_BookmarkContainer(navWin);
    if (!c) return;
    // Rows point at bookmarks that may be gone: every view drops its rows now, the shown one
    // builds them again at once, a hidden one when it is next shown.
    for (void* view : {c->docView, c->tableView}) {
        if (!view) continue;
        S_ClearRows(view);
        Views()[view].loaded = 0;
        if (!VOBJ_IsHidden(view)) S_RefreshBookmarkList(view, Views()[view].type);
    }
}

void* S_ShownView(ContainerRec* c) {
    return c->docView && VOBJ_IsHidden(c->docView) && c->tableView ? c->tableView : c->docView;
}

void S_ShowList(ContainerRec* c, char type) {
    void* show = type == 'D' ? c->docView : c->tableView;
    void* hide = type == 'D' ? c->tableView : c->docView;
    if (hide) VOBJ_Hide(hide);
    if (show) {
        VOBJ_Show(show);
        S_RefreshBookmarkList(show, type);
    }
}

std::vector<BookmarkRec*> S_Selected(void* view) {
    std::vector<BookmarkRec*> out;
    DynArray* nodes = TVIEW_GetSelNodes(view);
    for (int i = 0; i < ARR_Count(nodes); ++i)
        if (auto* rec = static_cast<BookmarkRec*>(TVIEW_GetNodeItem(static_cast<TVIEW_Node*>(ARR_Get(nodes, i)))))
            out.push_back(rec);
    ARR_Dispose(nodes);
    return out;
}

// A column's width changed: that column's text in every row and its heading are fitted to it.
void S_FitBookmarkColumn(void* view, int col) {
    ViewRec& v = Views()[view];
    const char* heading = S_Heading(v.type, col);
    if (!heading) return;
    if (char* fitted = OICOM_TruncateString(heading, TVIEW_GetColWidth(view, col), nullptr)) TVIEW_SetColHeader(view, col, fitted);
    if (v.mode != 3) return;
    TVIEW_Node* root = TVIEW_GetRoot(view);
    for (TVIEW_Node* node = TVIEW_GetRelative(view, root, TVIEW_FIRST_CHILD, 0); node;
         node = TVIEW_GetRelative(view, node, TVIEW_NEXT, 0))
        if (auto* rec = static_cast<BookmarkRec*>(TVIEW_GetNodeItem(node)))
            S_SetRow(view, node, S_RowText(view, rec, v.type));
}

// Opens the selected bookmarks in list order. From the menu, the desktop waits a second before
// each document bookmark but the first; bookmarks of an application found not connected are
// skipped after the first one of it was tried.
void S_OpenSelected(void* view, bool fromMenu) {
    ViewRec& v = Views()[view];
    std::vector<std::string> unconnected;
    bool firstDocument = true;
    for (BookmarkRec* rec : S_Selected(view)) {
        std::string app = rec->application;
        if (std::find(unconnected.begin(), unconnected.end(), app) != unconnected.end()) continue;
        if (v.type == 'D' && fromMenu && !firstDocument) EVT_Wait(1000);
        if (v.type == 'D') firstDocument = false;
        if (!CWIN_AppIsConnected(WMGR_GetMainWin(), rec->application)) unconnected.push_back(app);
        S_OpenBookmark(rec, v.type, view);
    }
}

// Removes the record from the file and from its list.
void S_DeleteBookmarks(void* view) {
    ViewRec& v = Views()[view];
    std::vector<BookmarkRec*> selected = S_Selected(view);
    if (selected.empty()) return;
    char question[128];
    if (selected.size() == 1)
        std::snprintf(question, sizeof question, "Are you sure you want to delete this bookmark?");
    else
        std::snprintf(question, sizeof question, "Are you sure you want to delete these %d bookmarks?",
                      static_cast<int>(selected.size()));
    ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW(question);
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    if (answer != ALRTW_YES) return;
    DynArray* list = S_BookmarkList(v.type);
    bool any = false;
    for (BookmarkRec* rec : selected) {
        if (!S_DeleteBookmarkRecord(rec, v.type)) {
            std::string text = any ? std::string("Could not delete selected bookmark: ") + rec->name
                                   : std::string("Could not delete selected bookmarks");
            ShowStatusMessage(text.c_str());
            break;
        }
        any = true;
        // The last bookmark of the list takes the deleted one's place.
        int at = ARR_Find(list, rec);
        int last = ARR_Count(list) - 1;
        if (at >= 0) {
            ARR_Set(list, at, ARR_Get(list, last));
            ARR_Delete(list, last);
        }
        S_FreeBookmarkRec(rec);
    }
    TVIEW_UnselectAll(view);
    HLNAV_Synchronize(HLNAV_ACT_BOOKMARKS);
}

// The positions (from 0) of the selected rows, to select the same rows again after a rebuild.
std::vector<int> S_SelectedPositions(void* view) {
    std::vector<int> positions;
    TVIEW_Node* root = TVIEW_GetRoot(view);
    for (int i = 0; TVIEW_Node* node = TVIEW_GetRelative(view, root, TVIEW_CHILD, i); ++i)
        if (TVIEW_IsSelected(node)) positions.push_back(i);
    return positions;
}

void S_SelectPositions(void* view, const std::vector<int>& positions) {
    TVIEW_Node* root = TVIEW_GetRoot(view);
    for (int i : positions)
        if (TVIEW_Node* node = TVIEW_GetRelative(view, root, TVIEW_CHILD, i)) TVIEW_SelectNode(view, node, 1);
}

// Runs the edit dialog for one bookmark and stores the new name and description in one write. A
// write that fails is told and the dialog comes back with the edit, to store again or cancel.
void S_EditOne(BookmarkRec* rec, char type, bool* cancelled) {
    BookmarkRec edited = *rec;
    edited.docKey = nullptr;
    edited.tableData = nullptr;
    for (int result = S_BookmarkDialog(&edited, 1, nullptr);; result = S_BookmarkDialog(&edited, 1, rec)) {
        if (result == 1) *cancelled = true;  // Cancel stops the whole edit
        if (result != 0) return;
        if (S_ReplaceBookmark(rec->name, type, edited.name, edited.description)) break;
        ShowStatusMessage("Could not update bookmark(s)");
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("Could not update bookmark: the bookmark file could not be written.");
        ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
    }
    std::memcpy(rec->name, edited.name, sizeof rec->name);
    std::memcpy(rec->description, edited.description, sizeof rec->description);
}

void S_EditBookmarks(void* view) {
    ViewRec& v = Views()[view];
    const char type = v.type;
    std::vector<int> positions = S_SelectedPositions(view);
    {
        TryFrame frame("hlbm");
        try {
            bool cancelled = false;
            for (BookmarkRec* rec : S_Selected(view)) {
                S_EditOne(rec, type, &cancelled);
                if (cancelled) break;
            }
        } catch (const os::NonLocalJump& jump) {
            if (!ERR_Catched(&frame, jump)) throw;
            ERR_Recover(&frame);
            ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("Could not update bookmark(s)");
            ALRTW_Process(alert, nullptr);
            ALRTW_Release(alert);
        }
    }
    HLNAV_Synchronize(HLNAV_ACT_BOOKMARKS);
    S_SelectPositions(view, positions);
}

void S_ToggleView(void* view) {
    ViewRec& v = Views()[view];
    v.mode = v.mode == 3 ? 0 : 3;
    TVIEW_SetViewMode(view, v.mode == 3 ? TVIEW_MODE_DETAIL : TVIEW_MODE_TREE);
    v.loaded = 0;
    S_RefreshBookmarkList(view, v.type);
}

// A label edited in place: trimmed, line breaks removed, checked and renamed; the row shows the
// valid name afterwards.
void S_RenameInPlace(void* view) {
    ViewRec& v = Views()[view];
    TVIEW_Node* node = TVIEW_GetFocusNode(view);
    auto* rec = node ? static_cast<BookmarkRec*>(TVIEW_GetNodeItem(node)) : nullptr;
    if (!rec) return;
    std::string label = TVIEW_GetNodeText(node);
    label = label.substr(0, label.find('\t'));
    std::erase(label, '\n');
    std::erase(label, '\r');
    size_t b = label.find_first_not_of(' '), e = label.find_last_not_of(' ');
    label = b == std::string::npos ? "" : label.substr(b, e - b + 1);
    if (label == rec->name) {
    } else if (std::string fault = HLBM_NameFault(label); !fault.empty()) {
        ShowStatusMessage(fault.c_str());
    } else if (!S_IsBookmarkNameFree(label.c_str(), nullptr)) {
        ShowStatusMessage("There is another bookmark with that name");
    } else if (!S_RenameBookmark(rec->name, label.c_str(), v.type)) {
        ShowStatusMessage("Could not rename bookmark");
        HLNAV_Synchronize(HLNAV_ACT_BOOKMARKS);
        // The row keeps the name typed, to be edited and stored again.
        for (int i = 0; TVIEW_Node* row = TVIEW_GetRelative(view, TVIEW_GetRoot(view), TVIEW_CHILD, i); ++i)
            if (TVIEW_GetNodeItem(row) == rec) TVIEW_SetNodeText(view, row, label.c_str());
        return;
    } else {
        os::Utf8CopyTo(rec->name, sizeof rec->name, label);
    }
    HLNAV_Synchronize(HLNAV_ACT_BOOKMARKS);
}

// The text a column sorts by.
std::string S_SortKey(const BookmarkRec* rec, char type, int col) {
    if (type == 'D' && col == 2) return rec->docKey ? std::string(rec->docKey, HLBM_DOCKEY_LEN) : std::string();
    if ((type == 'D' && col == 3) || (type == 'T' && col == 2)) return rec->codeName;
    if ((type == 'D' && col == 4) || (type == 'T' && col >= 3)) return rec->applicationName;
    return rec->name;
}

// Sorts the list by the column (name breaking ties, case ignored; the document key bytewise);
// each press flips the direction.
void S_SortBookmarks(void* view, int col) {
    ViewRec& v = Views()[view];
    DynArray* list = S_BookmarkList(v.type);
    if (!list) return;
    bool descending = v.sortColumn == -col;
    v.sortColumn = descending ? col : -col;
    std::vector<BookmarkRec*> recs;
    for (int i = 0; i < ARR_Count(list); ++i) recs.push_back(static_cast<BookmarkRec*>(ARR_Get(list, i)));
    auto compare = [&](const std::string& a, const std::string& b, bool bytes) {
        return bytes ? a.compare(b) : strcasecmp(a.c_str(), b.c_str());
    };
    std::stable_sort(recs.begin(), recs.end(), [&](const BookmarkRec* a, const BookmarkRec* b) {
        int c = compare(S_SortKey(a, v.type, col), S_SortKey(b, v.type, col), v.type == 'D' && col == 2);
        if (c == 0) c = strcasecmp(a->name, b->name);
        return descending ? c > 0 : c < 0;
    });
    for (size_t i = 0; i < recs.size(); ++i) ARR_Set(list, static_cast<int>(i), recs[i]);
    S_ClearRows(view);
    v.loaded = 0;
    S_RefreshBookmarkList(view, v.type);
}

int S_ViewNfy(void* view, int event) {
    ViewRec& v = Views()[view];
    switch (event) {
    case KEV_DOUBLE_CLICK: {
        int rc = TVIEW_DefNfy(view, event);
        if (EVT_GetButton() <= 1) S_OpenSelected(view, false);
        return rc;
    }
    case KEV_KEY: {
        int key = EVT_GetKey();
        if (key == 8 || key == 10) {
            S_OpenSelected(view, false);
            return 1;
        }
        if (key == 5) {
            S_DeleteBookmarks(view);
            return 1;
        }
        int rc = TVIEW_DefNfy(view, event);
        if (key >= 20 && key <= 28) S_ShowBookmarkStatus(view, v.type);
        return rc;
    }
    case KEV_EDIT_BEGIN: {
        // The editor holds the bookmark's name alone, whole: a detail row's text holds every
        // column, fitted to its width.
        int rc = TVIEW_DefNfy(view, event);
        TVIEW_Node* node = TVIEW_GetFocusNode(view);
        auto* rec = node ? static_cast<BookmarkRec*>(TVIEW_GetNodeItem(node)) : nullptr;
        if (void* editor = TVIEW_GetLabelEditor(view); editor && rec) TED_SetText(editor, rec->name);
        return rc;
    }
    case KEV_EDIT_END: {
        int rc = TVIEW_DefNfy(view, event);
        S_RenameInPlace(view);
        return rc;
    }
    case KEV_TVIEW_NODE_CLICK:
    case KEV_TVIEW_CLIENT_CLICK: {
        // A right click on a row selects it and pops the bookmarks' menu up (Open, Edit, Delete,
        // Details); on the list's empty area the menu comes without a row selected.
        if (EVT_GetButton() != 3) return TVIEW_DefNfy(view, event);
        void* rows = nullptr;
        if (event == KEV_TVIEW_NODE_CLICK)
            HLNAV_TViewNfyNodeClick(view, static_cast<TVIEW_Node*>(RES_GetNfyData(view)), &rows, HLNAV_ACT_BOOKMARKS);
        else
            HLNAV_TViewNfyClientAreaClick(view, &rows, HLNAV_ACT_BOOKMARKS, nullptr);
        if (RES_IsLive(view)) S_ShowBookmarkStatus(view, v.type);
        return 1;
    }
    case KEV_PRESS: {
        // A column heading was pressed: the data word is the column.
        int col = static_cast<int>(reinterpret_cast<intptr_t>(RES_GetNfyData(view)));
        if (v.columnSized) v.columnSized = false;
        else if (col >= 1) S_SortBookmarks(view, col);
        return 1;
    }
    case KEV_COLUMN_SIZED: {
        int col = static_cast<int>(reinterpret_cast<intptr_t>(RES_GetNfyData(view)));
        S_FitBookmarkColumn(view, col);
        v.columnSized = true;
        return 1;
    }
    case KEV_NODE_SELECTED: {
        int rc = TVIEW_DefNfy(view, event);
        S_ShowBookmarkStatus(view, v.type);
        return rc;
    }
    case KEV_ACTIVATE:
        if (!v.loaded) S_RefreshBookmarkList(view, v.type);
        return TVIEW_DefNfy(view, event);
    case KEV_DESTROY:
        Views().erase(view);
        S_ForgetContainerOf(view);
        return TVIEW_DefNfy(view, event);
    default: return TVIEW_DefNfy(view, event);
    }
}

void S_TreeHandler(void* tview, int event, void* node) {
    void* navWin = VOBJ_GetWindow(tview);
    BookmarkData* data = S_BookmarkData();
    if (event == 10073) {
        S_MarkStale(navWin);
        return;
    }
    if (event != KEV_NODE_SELECTED) return;
    if (!data || !data->enabled) {
        ShowStatusMessage("Bookmarks are disabled");
        return;
    }
    ContainerRec* c = S_BookmarkContainer(navWin);
    if (!c) {
        ShowStatusMessage("Unknown bookmark error");
        return;
    }
    void* view = HLNAV_GetActObjNodePrivateData(tview, static_cast<TVIEW_Node*>(node));
    S_ShowList(c, view == c->tableView ? 'T' : 'D');
}

void S_MenuHandler(void* navWin, int id, void*) {
    // The add command lies in this range: when a navigator menu offers it, it bookmarks the
    // active window of the main panel like the menu bar's own command.
    if (id == kAdd) {
        HLBM_AddBookmark();
        return;
    }
    ContainerRec* c = S_BookmarkContainer(navWin);
    if (!c) return;
    TVIEW_Node* selected = HLNAV_GetSelectedActObjNode(navWin);
    if (id == kToggleView && selected == HLNAV_GetActObjPtr(navWin, HLNAV_ACT_BOOKMARKS)) {
        for (void* view : {c->tableView, c->docView}) if (view) S_ToggleView(view);
        return;
    }
    void* view = S_ShownView(c);
    if (!view) return;
    switch (id) {
    case kDelete: S_DeleteBookmarks(view); break;
    case kEdit: S_EditBookmarks(view); break;
    case kOpen: S_OpenSelected(view, true); break;
    case kToggleView: S_ToggleView(view); break;
    default: break;
    }
}

void S_MenuUpdate(void* navWin, void* menu) {
    ContainerRec* c = S_BookmarkContainer(navWin);
    BookmarkData* data = S_BookmarkData();
    void* view = c ? S_ShownView(c) : nullptr;
    DynArray* nodes = view ? TVIEW_GetSelNodes(view) : nullptr;
    int any = ARR_Count(nodes) > 0;
    ARR_Dispose(nodes);
    for (int id : {kDelete, kEdit, kOpen}) MENU_SetItemEnabled(menu, id, any);
    MENU_SetItemEnabled(menu, kToggleView, data && data->enabled);
}

// The width a heading needs: it is drawn in bold, about seven fifths of the measure of the plain
// text, after a small inset.
int S_HeadingWidth(const char* heading) {
    void* scratch = TED_GetScratch();
    int text = scratch ? TED_MeasureText(scratch, heading) : 0;
    return text * 7 / 5 + 6;
}

// The list's columns: each wide enough for its whole heading and at least the usual width; when
// together they are wider than the list, the columns with room to spare beyond their headings (the
// short ones) give it up, so that every heading is seen whole in the list as it opens.
void S_SizeColumns(void* view, char type) {
    const int usual = TVIEW_GetColWidth(view, 0);
    std::vector<int> need, width;
    for (int col = 1; const char* text = S_Heading(type, col); ++col) {
        need.push_back(S_HeadingWidth(text));
        width.push_back(std::max(usual, need.back()));
    }
    VOBJ_Rect box{};
    VOBJ_GetRect(view, &box);
    int over = 0;
    for (int w : width) over += w;
    over -= box.right - box.left - 2;  // inside the list's frame
    for (size_t i = 0; i < width.size() && over > 0; ++i) {
        int spare = std::min(over, width[i] - need[i]);
        width[i] -= spare;
        over -= spare;
    }
    for (size_t i = 0; i < width.size(); ++i) TVIEW_SetColWidth(view, static_cast<int>(i) + 1, width[i]);
}

void S_SetUpView(void* view, char type) {
    VOBJ_Hide(view);
    RES_SetNfy(view, S_ViewNfy);
    TVIEW_SetSelMode(view, 2);  // several bookmarks may be opened, edited or deleted at once
    ViewRec& v = Views()[view];
    v = ViewRec{};
    v.type = type;
    TVIEW_SetViewMode(view, TVIEW_MODE_DETAIL);
    for (int col = 1; const char* text = S_Heading(type, col); ++col) {
        char* header = static_cast<char*>(PTR_New(std::strlen(text) + 1));
        std::strcpy(header, text);
        TVIEW_SetColHeader(view, col, header);
    }
    S_SizeColumns(view, type);
}

}  // namespace

void HLBM_NAV_Init(void* navWin, void* container, void* activityNode) {
    BookmarkData* data = S_BookmarkData();
    if (!data || !data->enabled || !container) return;
    bool ok = false;
    {
        TryFrame frame("dkl");
        try {
            HLNAV_RegisterActObjHandler(HLNAV_ACT_BOOKMARKS, S_TreeHandler);
            HLNAV_RegisterActObjMenuHandler(HLNAV_ACT_BOOKMARKS, S_MenuHandler);
            HLNAV_RegisterActObjMenuUpdateHandler(HLNAV_ACT_BOOKMARKS, S_MenuUpdate);
            ContainerRec& c = Containers()[container];
            c = ContainerRec{};
            c.popup = RES_Load("HLBM", "BookmarkPopupMenu");
            if (c.popup) HLNAV_RegisterActObjPopupMenu(HLNAV_ACT_BOOKMARKS, c.popup);
            HLNAV_SetActObjShortName(navWin, HLNAV_ACT_BOOKMARKS, kBookmarkTitle);
            HLNAV_SetActObjStatusName(navWin, HLNAV_ACT_BOOKMARKS, kOpenHint);
            c.docView = PANEL_FindObject(container, "DocumentTView");
            c.tableView = PANEL_FindObject(container, "TableTView");
            c.activityNode = static_cast<TVIEW_Node*>(activityNode);
            if (!c.docView || !c.tableView) ERR_FailSilent();
            S_SetUpView(c.docView, 'D');
            S_SetUpView(c.tableView, 'T');
            TVIEW_Node* docs = HLNAV_AddActObjChildNode(HLNAV_ACT_BOOKMARKS, navWin, c.activityNode, nullptr,
                                                        RES_Get("HLBM", "HLBMDocSmall"), "Documents", kShortName,
                                                        kOpenHint, c.docView);
            TVIEW_Node* tables = HLNAV_AddActObjChildNode(HLNAV_ACT_BOOKMARKS, navWin, c.activityNode, docs,
                                                          RES_Get("HLBM", "HLBMTableSmall"), "Tables", kShortName,
                                                          kOpenHint, c.tableView);
            Views()[c.docView].node = docs;
            Views()[c.tableView].node = tables;
            STBAR_SetMessage1("");
            HLNAV_ActObjChangeIcon(navWin, HLNAV_ACT_BOOKMARKS, nullptr, RES_Get("HLBM", "BookmarkIcon"));
            ok = true;
        } catch (const os::NonLocalJump& jump) {
            if (!ERR_Catched(&frame, jump)) throw;
        }
    }
    if (!ok) {
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("Could not initialize bookmarks; they will be disabled");
        ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        data->enabled = 0;
    }
}
