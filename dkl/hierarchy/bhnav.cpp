// The navigator's Business Functions object: start and end, the tree of areas, functions and
// windows, opening a business function from a node, and the paste and drop checks.
#include "dkl/hierarchy/bhnav.h"
#include "platform/kit/tview_detail.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/hierarchy/bftbr.h"
#include "dkl/hierarchy/bhdet.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/goto.h"
#include "dkl/shell/goto_db.h"
#include "dkl/shell/hlnav.h"
#include "dkl/datawin/oicom.h"
#include "dkl/hierarchy/hier_bits.h"
#include "platform/os/os.h"
#include "utilbox/prof.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres_access.h"

namespace {

using hier_bits::ChildIndex;

using hier_bits::NavTree;

using hier_bits::NewBFInfo;

using hier_bits::AppendItem;

using hier_bits::ItemAt;

constexpr int kLabelColumnWidth = 150;   // the detail list's first column

// The object's pop-up menu, shared by every navigator window (the navigator keeps one per object).
void* g_popupMenu = nullptr;
// Set while a row of the detail list selects its business function in the tree.
bool g_fromDetail = false;

constexpr const char* kSaveQuestion = "Do you want to save the changes you made to the Business Functions?";

// The current directory first, then HL_PATH.
std::string S_Search(const std::string& name) {
    std::vector<std::string> path = os::SearchPath("HL_PATH");
    path.insert(path.begin(), ".");
    return os::FindFile(name, path);
}

// The user's file ("<user id>.BF"), else the shared one ("HL.BF"), along HL_PATH.
std::string S_FindFile(std::string* bareName) {
    // Each missing piece, be it the profile, the variable, a non-empty user id or the file itself,
    // falls through to the shared file. bareName is set again there, so on return it names the
    // file that was last looked for, even if none was found.
    char* user = nullptr;
    _ProfileRec* profile = CWIN_GetProfile(WMGR_GetMainWin());
    if (profile && ProfGetVarValue(profile, "DESKTOP", "USERID", &user) == PROF_DONE && user && *user) {
        *bareName = std::string(user) + ".BF";
        std::string found = S_Search(*bareName);
        if (!found.empty()) return found;
    }
    *bareName = "HL.BF";
    return S_Search(*bareName);
}

// Wraps each area and function record in an info record for the navigator. The wrappers only point
// into the tree, so the tree must outlive them. A null tree counts as -1 areas and gives an empty
// list.
DynArray* S_BuildBAInfoList(HierIR* tree) {
    DynArray* list = ARR_New();
    for (int a = 0; a < BHIR_GetBACount(tree); ++a) {
        BAreaInfo* area = BHWGT_NewBAInfo();
        area->area = BHIR_GetBA(tree, static_cast<int16_t>(a));
        area->functions = ARR_New();
        for (int f = 0; f < BHIR_GetBFCount(area->area); ++f)
            AppendItem(area->functions, NewBFInfo(BHIR_GetBF(area->area, static_cast<int16_t>(f))));
        AppendItem(list, area);
    }
    return list;
}

// Frees the wrappers, the instances and their lists, but not the area and function records they
// refer to; those belong to the HierIR.
void S_FreeBAInfoList(DynArray* list) {
    for (int a = 0; a < ARR_Count(list); ++a) {
        auto* area = ItemAt<BAreaInfo>(list, a);
        for (int f = 0; f < ARR_Count(area->functions); ++f) {
            auto* info = ItemAt<BFuncInfo>(area->functions, f);
            for (int i = 0; i < ARR_Count(info->instances); ++i) BHWGT_FreeBFInstanceInfo(ItemAt<BFuncInstanceInfo>(info->instances, i));
            ARR_Dispose(info->instances);
            PTR_Dispose(info);
        }
        ARR_Dispose(area->functions);
        PTR_Dispose(area);
    }
    ARR_Dispose(list);
}

// Clearing the pointer keeps a later paste check or a second release from using the freed item.
void S_FreePasteItem(BFCommonData* common) {
    BHEDT_FreeNodeData(common->pasteItem);
    common->pasteItem = nullptr;
}

void S_FreeCommon(BFCommonData* common) {
    if (!common) return;
    if (BFNavState* state = common->state) {
        // The wrappers point into the tree, so they are released before it.
        S_FreeBAInfoList(state->areas);
        BHIR_FreeHierIR(state->tree);
        PTR_Dispose(state);
    }
    S_FreePasteItem(common);
    PTR_Dispose(common->fileName);
    PTR_Dispose(common);
}

// Keeps the data pointer as given. For tree nodes the data is borrowed from the info lists or the
// hierarchy, while for the paste item it is a record of its own.
NodePrivateData* S_NewNodeData(int type, void* data) {
    NodePrivateData* node = BHWGT_NewPrivateData();
    node->type = type;
    node->data = data;
    return node;
}

// The format has to take an int and then a string, in that order. With 3 and "Orders", "%d
// window(s) in '%s' " gives "3 window(s) in 'Orders' ". A result longer than the buffer is cut at
// 399 characters.
std::string S_FormatNav(const char* format, int count, const char* label) {
    char text[400];
    snprintf(text, sizeof text, format, count, label ? label : "");
    return text;
}

// The node data holds the BFWindowRec itself, whereas area and function nodes hold their BAreaInfo
// and BFuncInfo wrappers. Code that casts the data must look at the node type first.
TVIEW_Node* S_AddWindowNode(void* navWin, TVIEW_Node* parent, TVIEW_Node* after, BFWindowRec* window) {
    const char* label = window->label ? window->label : "";
    TVIEW_Node* node = HLNAV_AddActObjChildNode(BHNAV_OBJECT, navWin, parent, after, nullptr, label, label, label,
                                                S_NewNodeData(BHWGT_NODE_WINDOW, window));
    if (node) TVIEW_SetNodeFlag(node, 1);
    return node;
}

// Builds three levels under the object's node from the shared info lists. At each level the node
// just added is passed as the "after" of the next one, which keeps the tree in list order; null
// starts a new level. Every navigator window gets its own nodes over the same records.
void S_BuildObjectTree(void* navWin, TVIEW_Node* objectNode) {
    DynArray* areas = BHWGT_GetBAInfoList(BHWGT_GetNavState(BHNAV_GetCommonData()));
    TVIEW_Node* areaAfter = nullptr;
    for (int a = 0; a < ARR_Count(areas); ++a) {
        auto* area = ItemAt<BAreaInfo>(areas, a);
        const char* label = area->area->label ? area->area->label : "";
        std::string shortText = S_FormatNav("%d business function(s) in '%s' ", ARR_Count(area->functions), label);
        TVIEW_Node* areaNode = HLNAV_AddActObjChildNode(BHNAV_OBJECT, navWin, objectNode, areaAfter, nullptr, label,
                                                        shortText.c_str(), " Double click on business function to open ",
                                                        S_NewNodeData(BHWGT_NODE_AREA, area));
        areaAfter = areaNode;
        // There is one node field per shared area, so it holds the node of the tree that was built
        // last.
        area->node = areaNode;
        HLNAV_SetActObjNodeEditable(navWin, areaNode, 1);
        TVIEW_Node* fnAfter = nullptr;
        for (int f = 0; f < ARR_Count(area->functions); ++f) {
            auto* info = ItemAt<BFuncInfo>(area->functions, f);
            const char* fl = info->function->label ? info->function->label : "";
            std::string fnShort = S_FormatNav("%d window(s) in '%s' ", BHIR_GetWinCount(info->function), fl);
            TVIEW_Node* fnNode = HLNAV_AddActObjChildNode(BHNAV_OBJECT, navWin, areaNode, fnAfter, nullptr, fl,
                                                          fnShort.c_str(), info->function->info ? info->function->info : "",
                                                          S_NewNodeData(BHWGT_NODE_FUNCTION, info));
            fnAfter = fnNode;
            HLNAV_SetActObjNodeEditable(navWin, fnNode, 1);
            TVIEW_Node* winAfter = nullptr;
            for (int w = 0; w < BHIR_GetWinCount(info->function); ++w)
                winAfter = S_AddWindowNode(navWin, fnNode, winAfter, BHIR_GetWin(info->function, static_cast<int16_t>(w)));
        }
    }
}

// A node selected in the tree: the detail list shows the node's area (refilled when the area
// changes or the list was marked for it) with the node's business function selected.
void S_NodeSelected(void* tview, TVIEW_Node* node) {
    void* nav = VOBJ_GetWindow(tview);
    void* container = HLNAV_GetActObjDetailContainer(nav, BHNAV_OBJECT);
    NodePrivateData* data = BHNAV_NodeData(tview, node);
    if (!data || !container) return;
    if (g_fromDetail) return;   // the row is being worked on: the list stays as it is
    TVIEW_Node* shown = BHNAV_GetCurShownBArea(nav);
    // The mark is set by S_ActObjHandler. It forces a refill although the area is the same, and
    // the function and area cases clear it once the list is up to date.
    bool refresh = BHNAV_GetDetailData(nav) != 0;
    switch (data->type) {
    case BHWGT_NODE_ROOT: {
        // The object's own node has no rows to show, so its first area stands in for it. With no
        // areas the list is left empty, the texts say so and no area counts as shown.
        TVIEW_Node* first = TVIEW_GetRelative(tview, node, TVIEW_CHILD, 0);
        BHNAV_ClearDetailList(container);
        if (!first) {
            HLNAV_SetActObjShortName(nav, BHNAV_OBJECT, "0 business areas");
            HLNAV_SetActObjStatusName(nav, BHNAV_OBJECT, " ");
            HLNAV_DisplayNodeTEds(nav, BHNAV_OBJECT);
            BHNAV_SetCurShownBArea(nav, nullptr);
            TVIEW_Expand(tview, node, 0);
        } else {
            BHNAV_FillDetailList(tview, first);
            BHNAV_SetCurShownBArea(nav, first);
            VOBJ_SetFocus(tview);
        }
        break;
    }
    case BHWGT_NODE_FUNCTION: {
        TVIEW_Node* area = TVIEW_GetRelative(tview, node, TVIEW_PARENT, 0);
        // Moving between functions of one area changes only the selected row. The list is refilled
        // for another area or when it was marked.
        if (area != shown || refresh) BHNAV_FillDetailList(tview, node);
        // A function's position among its siblings is also its row in the detail list.
        BHNAV_SelectDetailRow(container, ChildIndex(tview, node));
        BHNAV_SetDetailData(nav, 0);
        BHNAV_SetCurShownBArea(nav, area);
        break;
    }
    case BHWGT_NODE_WINDOW: {
        BHNAV_FillDetailList(tview, node);
        // The list has rows for functions, not windows, so the row is the position of the window's
        // parent.
        BHNAV_SelectDetailRow(container, ChildIndex(tview, TVIEW_GetRelative(tview, node, TVIEW_PARENT, 0)));
        break;
    }
    case BHWGT_NODE_AREA:
        if (node != shown || refresh) BHNAV_FillDetailList(tview, node);
        // An area node stands for no single function, so no row may stay selected from before.
        TVIEW_UnselectAll(container);
        BHNAV_SetDetailData(nav, 0);
        BHNAV_SetCurShownBArea(nav, node);
        break;
    default: break;
    }
}

// The second event does not refill the list; it only leaves the mark that S_NodeSelected reads at
// the next selection.
void S_ActObjHandler(void* tview, int event, void* node) {
    if (event == KEV_NODE_SELECTED) S_NodeSelected(tview, static_cast<TVIEW_Node*>(node));
    if (event == 10073) BHNAV_SetDetailData(VOBJ_GetWindow(tview), 1);
}

// The BFuncInfo of a function node, or of a window node's function.
BFuncInfo* S_FunctionOf(void* tview, TVIEW_Node* node) {
    NodePrivateData* data = BHNAV_NodeData(tview, node);
    if (!data) return nullptr;
    if (data->type == BHWGT_NODE_FUNCTION) return static_cast<BFuncInfo*>(data->data);
    if (data->type == BHWGT_NODE_WINDOW) {
        NodePrivateData* parent = BHNAV_NodeData(tview, TVIEW_GetRelative(tview, node, TVIEW_PARENT, 0));
        if (parent && parent->type == BHWGT_NODE_FUNCTION) return static_cast<BFuncInfo*>(parent->data);
    }
    return nullptr;
}

// The comparison is exact, including case, unlike BHIR_FindWinBySection: "Orders" and "orders"
// count as two windows. A window without a label never matches.
bool S_HasWindowLabel(BFRec* function, const char* label) {
    for (int w = 0; w < BHIR_GetWinCount(function); ++w) {
        const char* other = BHIR_GetWinLabelAt(function, static_cast<int16_t>(w));
        if (other && label && std::strcmp(other, label) == 0) return true;
    }
    return false;
}

}  // namespace

BFCommonData* BHNAV_GetCommonData() {
    return static_cast<BFCommonData*>(HLNAV_GetActObjCommonClientData(BHNAV_OBJECT));
}

// Loads the hierarchy and publishes it as the object's common data. When no file is found or it
// cannot be read, the common data is set to null, and that is how other methods here know that
// there are no business functions. It is published last, after the state is complete.
void BHNAV_InitActObj() {
    std::string bareName;
    std::string found = S_FindFile(&bareName);
    if (found.empty()) {
        HLNAV_SetActObjCommonClientData(BHNAV_OBJECT, nullptr);
        return;
    }
    HierIR* tree = BHIR_FormHierIR(found.c_str());
    if (!tree) {
        HLNAV_SetActObjCommonClientData(BHNAV_OBJECT, nullptr);
        return;
    }
    BFCommonData* common = BHWGT_NewCommonData();
    BFNavState* state = BHWGT_NewNavState();
    state->tree = tree;
    if (void* toolbar = BFTBR_CreateBFTBar()) {
        RES_SetNfy(toolbar, BFTBR_BFTBarNfy);
        state->toolbar = toolbar;
    }
    state->areas = S_BuildBAInfoList(tree);
    // The bare name is kept, for instance "HL.BF", not the path where the file was found;
    // BHNAV_SaveHierarchy passes this name to the writer. It is duplicated because bareName ends
    // with this call, and S_FreeCommon releases the duplicate.
    BHWGT_SetBFFileName(common, STR_Dup(bareName.c_str(), -1));
    common->state = state;
    HLNAV_SetActObjCommonClientData(BHNAV_OBJECT, common);
}

// Returns 1 when the file was written. A failed write is reported to the user and returns 0;
// without common data the answer is 0 with no message.
int BHNAV_SaveHierarchy() {
    BFCommonData* common = BHNAV_GetCommonData();
    if (!common) return 0;
    const char* name = BHWGT_GetBFFileName(common);
    if (BHIR_WriteHierIR(NavTree(), name)) return 1;
    std::string text = std::string("Business Functions could not be saved to ") + name;
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text.c_str());
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    return 0;
}

// The order matters: the question and the save need the hierarchy, so they come first; then the
// toolbar lets go of the records, and only then are they freed.
void BHNAV_TerminateActObj() {
    BFCommonData* common = BHNAV_GetCommonData();
    if (!common || !common->state) return;
    if (common->changed) {
        ALRTW_Alert* ask = ALRTW_DefQuestionAlrtW(kSaveQuestion);
        int answer = ALRTW_Process(ask, nullptr);
        ALRTW_Release(ask);
        if (answer == ALRTW_YES) BHNAV_SaveHierarchy();
    }
    if (void* toolbar = common->state->toolbar; toolbar && RES_IsLive(toolbar)) {
        // The toolbar lives on with the main window; it forgets the records freed here.
        BHWGT_SetBFInfoInTBar(toolbar, nullptr);
        BHWGT_SetBFInstanceInfoInTBar(toolbar, nullptr);
        HLTBR_Show(toolbar, 0);
    }
    // Taken out of the navigator before it is freed, so that BHNAV_GetCommonData answers null
    // rather than a released record.
    HLNAV_SetActObjCommonClientData(BHNAV_OBJECT, nullptr);
    S_FreeCommon(common);
    // The menu is unregistered before it is disposed of, and the pointer is cleared so that the
    // next BHNAV_OpenActObj loads it again.
    HLNAV_RegisterActObjPopupMenu(BHNAV_OBJECT, nullptr);
    if (g_popupMenu) MENU_Dispose(g_popupMenu);
    g_popupMenu = nullptr;
}

// Sets up one navigator window: handlers and menus, the detail list's columns and headers, then
// the tree. Without a container, a node or loaded business functions it does nothing.
void BHNAV_OpenActObj(void* navWin, void* container, void* node) {
    if (!container || !node || !BHNAV_GetCommonData()) return;
    BHDetailRecord* record = BHNAV_NewDetailRecord(container);
    if (!record) {
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("Unable to open Business Functions!");
        ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        return;
    }
    HLNAV_RegisterActObjHandler(BHNAV_OBJECT, S_ActObjHandler);
    HLNAV_RegisterActObjMenuHandler(BHNAV_OBJECT, BHNAV_MenuHandler);
    HLNAV_RegisterActObjMenuUpdateHandler(BHNAV_OBJECT, BHNAV_MenuUpdateHandler);
    // Loaded for the first window only; later windows register the same menu again.
    if (!g_popupMenu) g_popupMenu = MENU_Load("BHNAV", "BFuncActObjNodePopup");
    HLNAV_RegisterActObjPopupMenu(BHNAV_OBJECT, g_popupMenu);
    RES_SetNfy(container, BHNAV_DetailNfy);
    // The label's column, then the windows' column over the rest of the list's width.
    VOBJ_Rect area{};
    VOBJ_GetRect(container, &area);
    TVIEW_SetColWidth(container, 1, kLabelColumnWidth);
    // The second column takes what the first leaves, less 4, but is never narrower than the first.
    // A list 500 wide gives 346; one 200 wide would give 46 and gets 150.
    TVIEW_SetColWidth(container, 2, std::max(kLabelColumnWidth, area.right - area.left - kLabelColumnWidth - 4));
    // Header buffers of the fitting size: a width change refits them in place.
    DynArray* headers = ARR_New();
    for (const char* text : {" Business Function ", "Windows"}) {
        int at = ARR_Append(headers, sizeof(void*));
        ARR_Items(headers)[at] = const_cast<char*>(text);
    }
    OICOM_SetTViewHeaders(container, 2, headers);
    // The items are string literals, so only the list that held them is released.
    ARR_Dispose(headers);
    // Labels renamed in place, in the tree or in the detail list, take at most 32 characters.
    TVIEW_SetLabelMaxChars(container, BHEDT_MAX_LABEL);
    if (void* tree = HLNAV_GetActObjTView(navWin)) TVIEW_SetLabelMaxChars(tree, BHEDT_MAX_LABEL);
    HLNAV_SetActObjShortName(navWin, BHNAV_OBJECT, "Business Functions");
    HLNAV_SetActObjStatusName(navWin, BHNAV_OBJECT, "HALCYON - Business Functions");
    HLNAV_ActObjChangeIcon(navWin, BHNAV_OBJECT, RES_Get("HLNAV", "CloseFolderIcon"), nullptr);
    record->menu = MENU_Load("BHNAV", "BFuncActObjNodePopup");
    DND_EnableDrop(HLNAV_GetActObjTView(navWin));
    S_BuildObjectTree(navWin, static_cast<TVIEW_Node*>(node));
    // The object's node exists before this method runs, so it gets its private data here.
    // S_NodeSelected and the paste check rely on its type to recognise the root; it has no record,
    // hence the null.
    HLNAV_SetActObjNodePrivateData(HLNAV_GetActObjTView(navWin), static_cast<TVIEW_Node*>(node),
                                   S_NewNodeData(BHWGT_NODE_ROOT, nullptr));
    STBAR_SetMessage1("");
    TVIEW_SetViewMode(container, TVIEW_MODE_TREE);
}

void BHNAV_BuildTree(void* nav, TVIEW_Node* objectNode) { S_BuildObjectTree(nav, objectNode); }

// The flag makes S_NodeSelected return early, so the list is not refilled under the row the user
// is working on. It covers only selection events delivered inside HLNAV_SelectGivenNode, since it
// is lowered right after that call.
void BHNAV_SelectFromDetail(void* nav, TVIEW_Node* node) {
    g_fromDetail = true;
    HLNAV_SelectGivenNode(nav, node);
    g_fromDetail = false;
}

// Detaches the node data from its record without releasing the record, which belongs to the
// hierarchy or its info lists. BHNAV_DestroyNodeData does this first and then frees the node data
// itself.
void BHNAV_ResetNodePrivateData(void* data) {
    auto* node = static_cast<NodePrivateData*>(data);
    BHWGT_SetPrivateNodeType(node, BHWGT_NODE_CLEARED);
    BHWGT_SetPrivatePrivateData(node, nullptr);
}

// Both indexes count from 0 in list order, and one out of range returns 0. If
// BHNAV_CheckConnections answers 1, the call ends with 1 before the toolbar is touched or
// BHNAV_OpenBFunc is reached.
int BHNAV_OpenBFuncByIndex(int area, int function) {
    DynArray* areas = BHWGT_GetBAInfoList(BHWGT_GetNavState(BHNAV_GetCommonData()));
    if (area < 0 || area >= ARR_Count(areas)) return 0;
    DynArray* functions = ItemAt<BAreaInfo>(areas, area)->functions;
    if (function < 0 || function >= ARR_Count(functions)) return 0;
    BFuncInfo* info = ItemAt<BFuncInfo>(functions, function);
    if (BHNAV_CheckConnections(info->function) == 1) return 1;
    if (void* toolbar = BHWGT_GetBFTBar()) {
        // The toolbar is shared, so it is told which navigator window it serves, and its button
        // limit is worked out again, before the function opens.
        BHWGT_SetNavWinInTBar(toolbar, HLNAV_GetMainNavWin());
        BFTBR_CalculateBFToolbarMaxBut(toolbar);
    }
    return BHNAV_OpenBFunc(info) ? 1 : 0;
}

int BHNAV_IsBFuncNode(void* tview, void* node) { return S_FunctionOf(tview, static_cast<TVIEW_Node*>(node)) ? 1 : 0; }

// The tree view also holds nodes of other objects, whose private data has another layout. The
// actObj test comes before the cast for that reason, so callers need only test for null.
NodePrivateData* BHNAV_NodeData(void* tview, TVIEW_Node* node) {
    auto* item = node ? static_cast<const NavNodeItem*>(TVIEW_GetNodeItem(node)) : nullptr;
    if (!item || item->actObj != HLNAV_ACT_BFUNC) return nullptr;
    return static_cast<NodePrivateData*>(HLNAV_GetActObjNodePrivateData(tview, node));
}

void BHNAV_DestroyNodeData(void* data) {
    BHNAV_ResetNodePrivateData(data);
    PTR_Dispose(data);
}

// Same path as BHNAV_OpenBFuncByIndex, but starting from a function or window node and using that
// tree's own window for the toolbar. A node that stands for no function returns 0, as does a 1
// from BHNAV_CheckConnections.
int BHNAV_GotoSelectedBFuncNode(void* tview, void* node) {
    BFuncInfo* info = S_FunctionOf(tview, static_cast<TVIEW_Node*>(node));
    if (!info || BHNAV_CheckConnections(info->function) == 1) return 0;
    if (void* toolbar = BHWGT_GetBFTBar()) {
        BHWGT_SetNavWinInTBar(toolbar, VOBJ_GetWindow(tview));
        BFTBR_CalculateBFToolbarMaxBut(toolbar);
    }
    return BHNAV_OpenBFunc(info) ? 1 : 0;
}

// Decides by the types of the pending paste item and the target: areas go on the root or an area,
// functions on an area or a function, windows on a function or a window. With no pending item the
// answer is 0, so the item must be set before a drag is checked.
int BHNAV_CheckPossiblePasteBFuncNode(void* tview, TVIEW_Node* target, int copyDrag) {
    NodePrivateData* item = BHWGT_GetPasteItem(BHNAV_GetCommonData());
    NodePrivateData* data = BHNAV_NodeData(tview, target);
    if (!item || !data) return 0;
    switch (data->type) {
    case BHWGT_NODE_ROOT: return item->type == BHWGT_NODE_AREA;
    case BHWGT_NODE_AREA: return item->type == BHWGT_NODE_AREA || item->type == BHWGT_NODE_FUNCTION;
    case BHWGT_NODE_FUNCTION:
        if (item->type == BHWGT_NODE_FUNCTION) return 1;
        if (item->type != BHWGT_NODE_WINDOW) return 0;
        // A function takes a window only if none of its windows has that label, whatever copyDrag
        // says.
        return S_HasWindowLabel(static_cast<BFuncInfo*>(data->data)->function, BHWGT_AsWinRec(item)->label) ? 0 : 1;
    case BHWGT_NODE_WINDOW: {
        if (item->type != BHWGT_NODE_WINDOW) return 0;
        BFuncInfo* owner = S_FunctionOf(tview, target);
        bool taken = owner && S_HasWindowLabel(owner->function, BHWGT_AsWinRec(item)->label);
        // A window moved among its siblings finds its own label in the function, so a taken label
        // refuses only a copy.
        return !taken || !copyDrag ? 1 : 0;
    }
    default: return 0;
    }
}

// Takes over the window: it is freed at once when there is no common data, otherwise it becomes
// the pending item and the former one is released. The returned node data stays owned by the
// common data, so callers must not free it.
NodePrivateData* BHNAV_SetPasteWindow(BFWindowRec* window) {
    BFCommonData* common = BHNAV_GetCommonData();
    if (!common) {
        BHIR_FreeWinRec(window);
        return nullptr;
    }
    S_FreePasteItem(common);
    BHWGT_SetPasteItem(common, S_NewNodeData(BHWGT_NODE_WINDOW, window));
    return common->pasteItem;
}

namespace {

// The pending window pasted on a target: a copy goes last in the target's business function.
int S_PasteWindowOn(void* tview, TVIEW_Node* target) {
    BFCommonData* common = BHNAV_GetCommonData();
    NodePrivateData* item = BHWGT_GetPasteItem(common);
    if (!item || item->type != BHWGT_NODE_WINDOW || !target) return 0;
    BFuncInfo* owner = S_FunctionOf(tview, target);
    if (!owner) return 0;
    if (!BHNAV_CheckPossiblePasteBFuncNode(tview, target, 1)) {
        STBAR_SetHighlightText("Cannot paste, window ( screen ) exists");
        return 0;
    }
    // The hierarchy gets a copy, because the pending item keeps its own record and can be pasted
    // again or freed on its own.
    BFWindowRec* copy = BHIR_CloneWinRec(BHWGT_AsWinRec(item));
    AppendItem(owner->function->windows, copy);
    // Each open instance has a window list beside the function's own, and all of them grow by one.
    // If the function had three windows, the copy goes to index 3 and each instance gets an empty
    // slot, as the new window is not open anywhere yet.
    for (int i = 0; i < ARR_Count(owner->instances); ++i)
        AppendItem<void>(ItemAt<BFuncInstanceInfo>(owner->instances, i)->windows, nullptr);
    NodePrivateData* data = BHNAV_NodeData(tview, target);
    TVIEW_Node* fnNode = data->type == BHWGT_NODE_WINDOW ? TVIEW_GetRelative(tview, target, TVIEW_PARENT, 0) : target;
    // Counted before the new node is added: with three children the last is index 2 and the new
    // node follows it. With none, the null makes it the first child.
    int children = TVIEW_GetChildCount(fnNode);
    TVIEW_Node* last = children ? TVIEW_GetRelative(tview, fnNode, TVIEW_CHILD, children - 1) : nullptr;
    S_AddWindowNode(VOBJ_GetWindow(tview), fnNode, last, copy);
    TVIEW_Update(tview);
    // This flag is what makes BHNAV_TerminateActObj offer to save.
    common->changed = 1;
    return 1;
}

}  // namespace

// The window belongs to the common data from here on, even if the paste is refused; it then stays
// as the pending item. The caller must not use it as its own afterwards.
int BHNAV_DropGotoWindow(void* tview, TVIEW_Node* target, BFWindowRec* window) {
    if (!BHNAV_SetPasteWindow(window)) return 0;
    return S_PasteWindowOn(tview, target);
}

// Returns 1 for drags of the three types known here, whether or not the target accepts them, and 0
// for others so that the caller can treat them. Drag-over events only answer whether a drop is
// possible; the tree changes on the drop.
int BHNAV_HandleTreeDrop(void* tview, int event) {
    DND_Drag* drag = DND_GetDrag();
    if (!drag || !drag->type || !BHNAV_GetCommonData()) return 0;
    TVIEW_Node* target = TVIEW_GetHit(tview);
    // When no node is under the pointer, the selected node serves as the target.
    if (!target) target = HLNAV_GetNodeSelected(tview);
    bool move = std::strcmp(drag->type, BHNAV_NODE_DRAG_TYPE) == 0;
    if (move || std::strcmp(drag->type, BHNAV_NODE_COPY_DRAG_TYPE) == 0) {
        int copy = move ? 0 : 1;
        if (event == KEV_DRAG_OVER) DND_Accept(tview, target && BHNAV_CheckPossiblePasteBFuncNode(tview, target, copy) ? 1 : 0);
        if (event == KEV_DROP) BHNAV_DropOnNode(tview, drag->source, target, copy);
        return 1;
    }
    if (std::strcmp(drag->type, BHNAV_DRAG_TYPE) != 0) return 0;
    if (event == KEV_DRAG_OVER) {
        DND_Accept(tview, target && BHNAV_CheckPossiblePasteBFuncNode(tview, target, 1) ? 1 : 0);
        // The message is given only over a function or one of its windows. An area or the root
        // also refuses a window, but there a window that already exists is not the reason.
        if (target && S_FunctionOf(tview, target) && !BHNAV_CheckPossiblePasteBFuncNode(tview, target, 1))
            STBAR_SetHighlightText("Cannot paste, window ( screen ) exists");
        return 1;
    }
    // The paste tests the target again, so it does not depend on an earlier drag-over event.
    if (event == KEV_DROP) S_PasteWindowOn(tview, target);
    return 1;
}
