// Editing the Business Functions tree: new areas and functions, renaming in place, the cut check,
// copy and paste, and the record moves that keep the hierarchy, the navigator records and the
// tree nodes aligned.
#include "dkl/hierarchy/bhedit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/hierarchy/bftbr.h"
#include "dkl/hierarchy/bhdet.h"
#include "dkl/hierarchy/bhnav.h"
#include "dkl/hierarchy/hier_bits.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/shell/hlnav.h"
#include "platform/kit/utf8.h"
#include "platform/os/utf8.h"
#include "wkres/appwin/hltbr.h"

namespace {

using hier_bits::OrEmpty;

using hier_bits::Trimmed;

using hier_bits::PrivateData;

using hier_bits::NewBFInfo;

using hier_bits::ItemAt;

using dkl_bits::InfoAlert;

constexpr const char* kDoubleClick = " Double click on business function to open ";
constexpr const char* kWindowExists = "Cannot paste, window ( screen ) exists";

// Clamps the position into 0..count before inserting, so a position past the end appends: with 3
// entries, 7 becomes 3. ARR_Insert opens the slot and its result is the index that ARR_Set then
// fills.
void S_InsertAt(DynArray* list, int at, void* item) {
    if (at < 0) at = 0;
    if (at > ARR_Count(list)) at = ARR_Count(list);
    ARR_Set(list, ARR_Insert(list, at), item);
}

// Wraps a record or info in new node data without copying it. Two node data objects may therefore
// point at the same record, which the paste code relies on when it drops its own wrapper and
// leaves the node's in place.
NodePrivateData* S_NodeData(int type, void* data) {
    NodePrivateData* d = BHWGT_NewPrivateData();
    d->type = type;
    d->data = data;
    return d;
}
TVIEW_Node* S_Parent(void* view, TVIEW_Node* node) { return TVIEW_GetRelative(view, node, TVIEW_PARENT, 0); }
TVIEW_Node* S_ChildNode(void* view, TVIEW_Node* node, int n) { return TVIEW_GetRelative(view, node, TVIEW_CHILD, n); }
// May give null when there is no navigator state, so callers test the result before using it.
BFNavState* S_NavState() { return BHWGT_GetNavState(BHNAV_GetCommonData()); }

// The node's position among its siblings.
int S_NodeOrder(void* view, TVIEW_Node* node) {
    // Counts the steps back to the first sibling, so the third sibling gives 2. The result is used
    // directly as an index into the record lists, which holds only while tree order and list order
    // agree.
    int p = 0;
    for (TVIEW_Node* s = TVIEW_GetRelative(view, node, TVIEW_PREVIOUS, 0); s; s = TVIEW_GetRelative(view, s, TVIEW_PREVIOUS, 0)) ++p;
    return p;
}

// Labels count as equal when they differ only in letter case or in surrounding blanks: " Sales"
// and "sales" collide.
bool S_SameLabel(const std::string& a, const std::string& b) {
    return STR_CompareNoCase(Trimmed(a.c_str()).c_str(), Trimmed(b.c_str()).c_str()) == 0;
}
// Blanks, zero-width and format characters alone: nothing a reader sees, so no label.
bool S_EditBlank(const char* text) { return os::Utf8IsBlank(OrEmpty(text)); }

// The texts of the node's siblings (the node itself too unless skipped).
std::vector<std::string> S_SiblingLabels(void* view, TVIEW_Node* node, bool skipSelf) {
    // A null node, or one without a parent, gives an empty list, which callers treat as no label
    // being taken.
    std::vector<std::string> labels;
    TVIEW_Node* parent = node ? S_Parent(view, node) : nullptr;
    if (!parent) return labels;
    for (TVIEW_Node* s = S_ChildNode(view, parent, 0); s; s = TVIEW_GetRelative(view, s, TVIEW_NEXT, 0))
        if (!(skipSelf && s == node)) labels.emplace_back(OrEmpty(TVIEW_GetNodeText(s)));
    return labels;
}
// The node given is itself counted among the taken labels, because it stays in the tree beside the
// newcomer. A null node stands for a parent without children, where just the blank and length
// rules of BHEDT_UniqueLabel apply.
std::string S_UniqueAmong(void* view, TVIEW_Node* node, const char* wanted) {
    return BHEDT_UniqueLabel(node ? S_SiblingLabels(view, node, false) : std::vector<std::string>{}, OrEmpty(wanted));
}

// The format must take an int and then a string, in that order. Text beyond 399 bytes is cut by
// snprintf.
std::string S_FormatEdit(const char* format, int count, const char* label) {
    char text[400];
    snprintf(text, sizeof text, format, count, OrEmpty(label));
    return text;
}

// Builds the navigator's info over an area record, with one function info per function in the same
// order, so that index f means the same function in both lists. The record is referenced, not
// copied, and each function's parent is pointed at this area, which matters when the area is a
// clone.
BAreaInfo* S_NewBAInfo(BARec* area) {
    BAreaInfo* info = BHWGT_NewBAInfo();
    info->area = area;
    info->functions = ARR_New();
    for (int f = 0; f < ARR_Count(area->functions); ++f) {
        BFRec* function = ItemAt<BFRec>(area->functions, f);
        function->parent = area;
        ARR_Set(info->functions, ARR_Append(info->functions, sizeof(void*)), NewBFInfo(function));
    }
    return info;
}

// A copy to be pasted: nothing open in it.
void S_ClearOpen(BFRec* function) {
    function->openCount = 0;
    for (int w = 0; w < ARR_Count(function->windows); ++w) ItemAt<BFWindowRec>(function->windows, w)->openCount = 0;
}
// Clones the area and zeroes the open counts at each level (area, functions, windows), since
// nothing of the copy is open even if the source is.
BARec* S_FreshArea(const BARec* area) {
    BARec* copy = BHIR_CloneBARec(area);
    copy->openCount = 0;
    for (int f = 0; f < ARR_Count(copy->functions); ++f) S_ClearOpen(ItemAt<BFRec>(copy->functions, f));
    return copy;
}
BFRec* S_FreshFunction(const BFRec* function) {
    BFRec* copy = BHIR_CloneBFRec(function);
    S_ClearOpen(copy);
    return copy;
}
BFWindowRec* S_FreshWindow(const BFWindowRec* window) {
    BFWindowRec* copy = BHIR_CloneWinRec(window);
    copy->openCount = 0;
    return copy;
}

// Frees the info and its instances but not info->function. The function record has a separate
// owner, and a caller that wants it gone must free it before this call, while the pointer can
// still be read from the info.
void S_FreeBFInfo(BFuncInfo* info) {
    if (!info) return;
    for (int i = 0; i < ARR_Count(info->instances); ++i) BHWGT_FreeBFInstanceInfo(ItemAt<BFuncInstanceInfo>(info->instances, i));
    ARR_Dispose(info->instances);
    PTR_Dispose(info);
}

// Checks that the resource exists before fetching it; without it the node is simply added with a
// null icon.
void* S_ModuleIcon(const char* name) { return RES_Exists("BHNAV", name, nullptr) ? RES_Get("BHNAV", name) : nullptr; }

// The new node's finishing touches shared by New and paste.
void S_AfterPaste(void* view) {
    void* navWin = VOBJ_GetWindow(view);
    TVIEW_Update(view);
    if (BFNavState* state = S_NavState(); state && state->toolbar) HLTBR_SetBFToolbarMaxBut(state->toolbar, 0);
    BHNAV_SetDetailData(navWin, 1);
}

// Compares by label with S_SameLabel, so a window differing only in case or outer blanks counts as
// present.
bool S_FunctionHasWindow(const BFRec* function, const char* label) {
    for (int w = 0; w < BHIR_GetWinCount(function); ++w)
        if (S_SameLabel(OrEmpty(BHIR_GetWinLabelAt(function, static_cast<int16_t>(w))), OrEmpty(label))) return true;
    return false;
}

// Creates the record and points it at its area, but does not put it in the area's function list;
// BHEDT_InsertNodeRecords does that once the tree node exists.
BFRec* S_NewFunctionRecord(BARec* area, const char* label) {
    BFRec* function = BHIR_NewBFRec();
    // The count is raised before it is read back for the section name. In area BA2 with a count of
    // 3, the new function becomes "BF4.BA2".
    BHIR_SetBABFCount(area, static_cast<int16_t>(BHIR_GetBABFCount(area) + 1));
    char section[64];
    snprintf(section, sizeof section, "BF%d.%s", BHIR_GetBABFCount(area), OrEmpty(BHIR_GetBASectionName(area)));
    BHIR_SetBFSectionName(function, section);
    BHIR_SetBFState(function, BHIR_STATE_CREATED);
    BHIR_SetBFLabel(function, label);
    BHIR_SetBFInfo(function, label);
    BHIR_SetBFIcon(function, "bf_new.dbf");
    function->parent = area;
    return function;
}

// Raises the hierarchy's area count first and names the section from it, so a count of 2 gives
// "BA3". The record joins the area lists later, through BHEDT_InsertNodeRecords.
BARec* S_NewAreaRecord(HierIR* tree, const char* label) {
    BARec* area = BHIR_NewBARec();
    BHIR_SetHierBACount(tree, static_cast<int16_t>(BHIR_GetHierBACount(tree) + 1));
    char section[32];
    snprintf(section, sizeof section, "BA%d", BHIR_GetHierBACount(tree));
    BHIR_SetBASectionName(area, section);
    BHIR_SetBAState(area, BHIR_STATE_CREATED);
    BHIR_SetBALabel(area, label);
    return area;
}

// When the new node went under the selected one, the old selection is dropped and the parent
// expanded so that the new child can be seen. The selection is then announced with
// KEV_NODE_SELECTED, so listeners react to the new node.
void S_SelectNew(void* view, TVIEW_Node* selected, TVIEW_Node* created, bool childOfSelected) {
    if (childOfSelected) {
        TVIEW_UnselectAll(view);
        if (TVIEW_GetChildCount(selected) > 0) TVIEW_Expand(view, selected, 1);
    }
    TVIEW_SelectNode(view, created, 1);
    RES_Notify(view, KEV_NODE_SELECTED);
}

// Unlike the other pastes, this one goes through the properties step, which decides whether the
// window is added. The result is 0 only for a duplicate label; an unconfirmed step still returns
// 1, as the paste has been dealt with.
int S_PasteWindowOnFunction(void* view, TVIEW_Node* target, BFuncInfo* owner, NodePrivateData* item) {
    const char* label = BHWGT_AsWinRec(item)->label;
    if (S_FunctionHasWindow(owner->function, label)) {
        STBAR_SetHighlightText(kWindowExists);
        return 0;
    }
    // The copy belongs to this function and is freed straight after the call. The label used in
    // the message below points into the paste item's record, not into this copy, so it outlives
    // the free.
    NodePrivateData* fresh = BHEDT_CopyWinNodeData(item);
    int confirmed = BHEDT_LoadShowProperties(view, target, fresh);
    BHEDT_FreeNodeData(fresh);
    if (confirmed > 0) {
        std::string added = " " + std::string(OrEmpty(label)) + " has been added. ";
        STBAR_SetHighlightText(added.c_str());
        BHEDT_ShowWindowCount(view, target, owner);
    }
    return 1;
}

}  // namespace

std::string BHEDT_UniqueLabel(const std::vector<std::string>& siblings, const std::string& wanted) {
    constexpr size_t kMax = BHEDT_MAX_LABEL;   // characters
    // Utf8Prefix turns a limit in characters into a length in bytes, so the cut never falls inside
    // a multi-byte character. A blank request becomes "Untitled" and then goes through the same
    // uniqueness loop.
    std::string label = S_EditBlank(wanted.c_str()) ? "Untitled" : wanted.substr(0, kitcore::Utf8Prefix(wanted, kMax));
    auto taken = [&](const std::string& l) {
        for (const std::string& s : siblings)
            if (S_SameLabel(s, l)) return true;
        return false;
    };
    // Tries (1), (2) and so on until no sibling matches. With "New BF" and "New BF(1)" taken, a
    // request for "New BF" gets "New BF(1)", is cut back to "New BF" and ends as "New BF(2)".
    for (int n = 1; taken(label); ++n) {
        // Cuts at the first parenthesis so that suffixes replace each other instead of piling up.
        // This also drops a parenthesis the user typed: a taken "Sales (EU)" turns into "Sales
        // (1)".
        size_t open = label.find('(');
        if (open != std::string::npos) label.resize(open);
        std::string suffix = "(" + std::to_string(n) + ")";
        // Shortens the base rather than the suffix, since losing the number would repeat the same
        // label forever. The suffix is plain ASCII, so its byte size equals its character count;
        // "(1)" leaves room for kMax - 3 characters.
        if (kitcore::Utf8Count(label) + suffix.size() > kMax) label.resize(kitcore::Utf8Prefix(label, kMax - suffix.size()));
        label += suffix;
    }
    return label;
}

// Overwrites the caller's buffer in place, and the result can be longer than the input: an empty
// text becomes "Untitled", which needs 9 bytes. The buffer must hold BHEDT_MAX_LABEL characters in
// UTF-8 plus the terminator. The node's current label counts as taken.
char* BHEDT_MakeUniqueLabel(void* navWin, TVIEW_Node* node, char* text) {
    std::string label = S_UniqueAmong(HLNAV_GetActObjTView(navWin), node, text);
    std::memcpy(text, label.c_str(), label.size() + 1);
    return text;
}

// Besides raising the changed flag and synchronizing the navigator, this sets the detail data to
// 0. A caller that wants it at 1 must set it after this call, as S_AfterPaste and BHEDT_NewNode
// do.
void BHEDT_MarkChanged(void* navWin) {
    if (BFCommonData* common = BHNAV_GetCommonData()) BHWGT_SetChangedFlag(common, 1);
    HLNAV_Synchronize(BHNAV_OBJECT);
    BHNAV_SetDetailData(navWin, 0);
}

// The text is built from the function record's current window count, so call this after the record
// has changed, not before.
void BHEDT_ShowWindowCount(void* view, TVIEW_Node* node, BFuncInfo* function) {
    if (!node || !function) return;
    void* navWin = VOBJ_GetWindow(view);
    std::string text = S_FormatEdit("%d window(s) in '%s' ", BHIR_GetWinCount(function->function), function->function->label);
    HLNAV_SetActObjChildShortName(navWin, BHNAV_OBJECT, node, text.c_str());
    HLNAV_DisplayNodeTEds(navWin, BHNAV_OBJECT);
}

// Adds just the tree node; the window is neither copied nor entered in the hierarchy.
// BHEDT_AddBFNodes passes windows already in their function's list, while a paste must follow up
// with BHEDT_InsertNodeRecords. On null the window still belongs to the caller.
TVIEW_Node* BHEDT_PasteScr(void* view, TVIEW_Node* parent, TVIEW_Node* after, BFWindowRec* window) {
    void* navWin = VOBJ_GetWindow(view);
    const char* label = OrEmpty(window->label);
    TVIEW_Node* node = HLNAV_AddActObjChildNode(BHNAV_OBJECT, navWin, parent, after, S_ModuleIcon("ScreenIcon"), label,
                                                label, label, S_NodeData(BHWGT_NODE_WINDOW, window));
    if (!node) return nullptr;
    HLNAV_SetActObjNodeEditable(navWin, node, 1);
    BHEDT_MarkChanged(navWin);
    return node;
}

// Adds the function's node and then one child per window. It does not set info->node, so each
// caller stores the returned node itself.
TVIEW_Node* BHEDT_AddBFNodes(void* view, TVIEW_Node* parent, TVIEW_Node* after, BFuncInfo* info) {
    void* navWin = VOBJ_GetWindow(view);
    BFRec* function = info->function;
    std::string shortText = S_FormatEdit("%d window(s) in '%s' ", BHIR_GetWinCount(function), function->label);
    TVIEW_Node* node = HLNAV_AddActObjChildNode(BHNAV_OBJECT, navWin, parent, after, BHWGT_LoadBFIcon(function),
                                                OrEmpty(function->label), shortText.c_str(), OrEmpty(function->info),
                                                S_NodeData(BHWGT_NODE_FUNCTION, info));
    if (!node) return nullptr;
    HLNAV_SetActObjNodeEditable(navWin, node, 1);
    TVIEW_Node* last = nullptr;
    // Each window is placed after the one before it, which keeps the child order equal to the
    // record's window order that S_NodeOrder depends on.
    for (int w = 0; w < BHIR_GetWinCount(function); ++w)
        last = BHEDT_PasteScr(view, node, last, BHIR_GetWin(function, static_cast<int16_t>(w)));
    BHEDT_MarkChanged(navWin);
    return node;
}

// Builds the whole subtree of an area: its node, its functions and, through BHEDT_AddBFNodes,
// their windows. The records are not entered in the hierarchy's area lists here;
// BHEDT_InsertNodeRecords does that afterwards.
TVIEW_Node* BHEDT_AddBANodes(void* view, TVIEW_Node* parent, TVIEW_Node* after, BAreaInfo* info) {
    void* navWin = VOBJ_GetWindow(view);
    std::string shortText = S_FormatEdit("%d business function(s) in '%s' ", ARR_Count(info->functions), info->area->label);
    TVIEW_Node* node = HLNAV_AddActObjChildNode(BHNAV_OBJECT, navWin, parent, after, S_ModuleIcon("BAreaIcon"),
                                                OrEmpty(info->area->label), shortText.c_str(), "Business Area",
                                                S_NodeData(BHWGT_NODE_AREA, info));
    if (!node) return nullptr;
    info->node = node;
    HLNAV_SetActObjNodeEditable(navWin, node, 1);
    TVIEW_Node* last = nullptr;
    for (int f = 0; f < ARR_Count(info->functions); ++f) {
        BFuncInfo* function = ItemAt<BFuncInfo>(info->functions, f);
        // One assignment serves two needs: the info learns its node, and the next function is
        // placed after it.
        function->node = last = BHEDT_AddBFNodes(view, node, last, function);
    }
    BHEDT_MarkChanged(navWin);
    return node;
}

namespace {
// The hierarchy record a node stands for.
void* S_OwnRecord(const NodePrivateData* data) {
    // Areas and functions reach their record through an info object, while a window's node data
    // points at the record itself.
    switch (data->type) {
    case BHWGT_NODE_AREA: return data->data ? static_cast<BAreaInfo*>(data->data)->area : nullptr;
    case BHWGT_NODE_FUNCTION: return data->data ? static_cast<BFuncInfo*>(data->data)->function : nullptr;
    case BHWGT_NODE_WINDOW: return BHWGT_AsWinRec(data);
    default: return nullptr;
    }
}

// Takes a node's records out of the hierarchy lists (and a window's slot out of every open
// instance); gives the record taken out of the file's lists, or none when it was not there.
BHEDT_Taken S_RemoveRecords(BFNavState* state, NodePrivateData* data, void* view, TVIEW_Node* node) {
    BHEDT_Taken taken;
    // Position and parent are read from the tree, so the node must still be in it when this runs.
    // Deleting the node first would lose the index that says which entries to take out.
    int p = S_NodeOrder(view, node);
    NodePrivateData* parent = PrivateData(view, S_Parent(view, node));
    switch (data->type) {
    case BHWGT_NODE_AREA:
        // The hierarchy's areas and the navigator's area infos are parallel lists. The same index
        // is removed from both, or later areas would pair with the wrong info; each list is
        // checked for its own length.
        if (p < ARR_Count(state->tree->areas)) {
            taken = {data->type, ARR_Get(state->tree->areas, p)};
            ARR_Delete(state->tree->areas, p);
        }
        if (p < ARR_Count(state->areas)) {
            taken.info = ARR_Get(state->areas, p);
            ARR_Delete(state->areas, p);
        }
        break;
    case BHWGT_NODE_FUNCTION: {
        // Without an area above it the function has no list to leave, so nothing is removed and
        // the empty result is returned.
        if (!parent || parent->type != BHWGT_NODE_AREA) return taken;
        auto* area = static_cast<BAreaInfo*>(parent->data);
        if (p < ARR_Count(area->area->functions)) {
            taken = {data->type, ARR_Get(area->area->functions, p)};
            ARR_Delete(area->area->functions, p);
        }
        if (p < ARR_Count(area->functions)) {
            taken.info = ARR_Get(area->functions, p);
            ARR_Delete(area->functions, p);
        }
        break;
    }
    case BHWGT_NODE_WINDOW: {
        if (!parent || parent->type != BHWGT_NODE_FUNCTION) return taken;
        auto* owner = static_cast<BFuncInfo*>(parent->data);
        if (p < ARR_Count(owner->function->windows)) {
            taken = {data->type, ARR_Get(owner->function->windows, p)};
            ARR_Delete(owner->function->windows, p);
        }
        // Each open instance keeps one slot per window, in window order. With windows A, B, C and
        // p = 1, dropping slot 1 leaves the slots of A and C, matching the shortened window list.
        for (int i = 0; i < ARR_Count(owner->instances); ++i) {
            DynArray* slots = ItemAt<BFuncInstanceInfo>(owner->instances, i)->windows;
            if (p < ARR_Count(slots)) ARR_Delete(slots, p);
        }
        // The toolbar showing this business function gets its window buttons again: none may
        // keep the record taken out.
        BFTBR_RenewWindowButtons(state->toolbar, owner);
        BHEDT_ShowWindowCount(view, S_Parent(view, node), owner);
        break;
    }
    default: break;
    }
    // Entries were removed by position alone, so what came out is compared with what the node
    // stands for. A mismatch is not handed back, which keeps a caller from freeing a record that
    // belongs to some other node. Windows have no info object, so theirs is cleared.
    if (taken.record != S_OwnRecord(data)) taken.record = nullptr;
    if (taken.info != data->data || data->type == BHWGT_NODE_WINDOW) taken.info = nullptr;
    return taken;
}
}  // namespace

// The records leave the lists but are not freed, and the result is dropped; the node data still
// points at them. Use BHEDT_TakeNodeRecords when they are to be freed afterwards.
void BHEDT_RemoveNodeRecords(NodePrivateData* data, void* view, TVIEW_Node* node) {
    BFNavState* state = S_NavState();
    if (!data || !state || !node) return;
    S_RemoveRecords(state, data, view, node);
}

// Hands the removed record and info to the caller, who can pass them to BHEDT_FreeTakenRecords
// once nothing refers to them. The node must still be in the tree; missing data, state or node
// gives an empty result.
BHEDT_Taken BHEDT_TakeNodeRecords(NodePrivateData* data, void* view, TVIEW_Node* node) {
    BFNavState* state = S_NavState();
    if (!data || !state || !node) return {};
    return S_RemoveRecords(state, data, view, node);
}

// Info and record are freed independently, because S_RemoveRecords may have cleared either one.
// Freeing an area's info releases its function infos but not the function records, which hang in
// the area record's own list.
void BHEDT_FreeTakenRecords(BHEDT_Taken taken) {
    if (taken.type == BHWGT_NODE_AREA && taken.info) {
        auto* info = static_cast<BAreaInfo*>(taken.info);
        for (int f = 0; f < ARR_Count(info->functions); ++f) S_FreeBFInfo(ItemAt<BFuncInfo>(info->functions, f));
        ARR_Dispose(info->functions);
        PTR_Dispose(info);
    } else if (taken.type == BHWGT_NODE_FUNCTION && taken.info) {
        S_FreeBFInfo(static_cast<BFuncInfo*>(taken.info));
    }
    if (!taken.record) return;
    if (taken.type == BHWGT_NODE_AREA) BHIR_FreeBARec(static_cast<BARec*>(taken.record));
    else if (taken.type == BHWGT_NODE_FUNCTION) BHIR_FreeBFRec(static_cast<BFRec*>(taken.record));
    else if (taken.type == BHWGT_NODE_WINDOW) BHIR_FreeWinRec(static_cast<BFWindowRec*>(taken.record));
}

// Here data is what gets inserted, while node only supplies the position and the parent.
void BHEDT_InsertNodeRecords(NodePrivateData* data, void* view, TVIEW_Node* node, int before) {
    BFNavState* state = S_NavState();
    if (!data || !state || !node) return;
    // For a node third among its siblings the order is 2: with before set the records go in at 2,
    // otherwise at 3. Callers that have already added the new node to the tree pass 1, so the
    // records land at the node's own position.
    int p = S_NodeOrder(view, node) + (before ? 0 : 1);
    NodePrivateData* parent = PrivateData(view, S_Parent(view, node));
    switch (data->type) {
    case BHWGT_NODE_AREA: {
        auto* area = static_cast<BAreaInfo*>(data->data);
        S_InsertAt(state->tree->areas, p, area->area);
        S_InsertAt(state->areas, p, area);
        break;
    }
    case BHWGT_NODE_FUNCTION: {
        if (!parent || parent->type != BHWGT_NODE_AREA) return;
        auto* area = static_cast<BAreaInfo*>(parent->data);
        auto* info = static_cast<BFuncInfo*>(data->data);
        // The function may be a copy or come from another area, so its back pointer is set to the
        // area it now joins.
        info->function->parent = area->area;
        S_InsertAt(area->area->functions, p, info->function);
        S_InsertAt(area->functions, p, info);
        break;
    }
    case BHWGT_NODE_WINDOW: {
        if (!parent || parent->type != BHWGT_NODE_FUNCTION) return;
        auto* owner = static_cast<BFuncInfo*>(parent->data);
        S_InsertAt(owner->function->windows, p, data->data);
        // Each open instance gets an empty slot at the same position, since the new window is not
        // open there. Without it, the slots after p would belong to the wrong windows.
        for (int i = 0; i < ARR_Count(owner->instances); ++i)
            S_InsertAt(ItemAt<BFuncInstanceInfo>(owner->instances, i)->windows, p, nullptr);
        // Runs after the window list and the slots have both changed, so the buttons are rebuilt
        // from lists that agree.
        BFTBR_RenewWindowButtons(state->toolbar, owner);
        break;
    }
    default: break;
    }
}

// Maps the selected node and the command to a place in the tree. On an area, a new area becomes
// the next sibling and a new function a child; on the root only a new area is accepted. Other
// combinations leave everything unchanged, apart from the function case below.
void BHEDT_NewNode(void* view, TVIEW_Node* node, int id) {
    NodePrivateData* data = PrivateData(view, node);
    BFNavState* state = S_NavState();
    if (!data || !state || (id != BHEDT_NEW_BAREA && id != BHEDT_NEW_BFUNC)) return;
    void* navWin = VOBJ_GetWindow(view);
    TVIEW_Node* parent = nullptr;
    TVIEW_Node* after = nullptr;
    bool area = id == BHEDT_NEW_BAREA;
    if (data->type == BHWGT_NODE_AREA && area) {
        parent = S_Parent(view, node);
        after = node;
    } else if (data->type == BHWGT_NODE_AREA) {
        parent = node;
    } else if (data->type == BHWGT_NODE_FUNCTION) {
        // On a business function either command creates a function, as an area cannot sit beside
        // one.
        area = false;
        parent = S_Parent(view, node);
        after = node;
    } else if (data->type == BHWGT_NODE_ROOT && area) {
        parent = node;
    } else {
        return;
    }
    bool childOfSelected = parent == node;
    // The label is made unique among the children the new node joins.
    TVIEW_Node* among = childOfSelected ? S_ChildNode(view, node, 0) : node;
    std::string label = S_UniqueAmong(view, among, area ? "New BA" : "New BF");
    NodePrivateData* created = nullptr;
    TVIEW_Node* newNode = nullptr;
    if (area) {
        // The record and info exist before the node but are in no list yet, so a failed node can
        // be undone by freeing them here.
        BAreaInfo* info = S_NewBAInfo(S_NewAreaRecord(state->tree, label.c_str()));
        std::string shortText = "0 business function(s) in '" + label + "'";
        created = S_NodeData(BHWGT_NODE_AREA, info);
        newNode = HLNAV_AddActObjChildNode(BHNAV_OBJECT, navWin, parent, after, S_ModuleIcon("BAreaIcon"), label.c_str(),
                                           shortText.c_str(), kDoubleClick, created);
        info->node = newNode;
        // A new area has no functions, so disposing of the empty list is enough. The node data
        // wrapper is released further down, in the branch shared with functions.
        if (!newNode) {
            BHIR_FreeBARec(info->area);
            ARR_Dispose(info->functions);
            PTR_Dispose(info);
        }
    } else {
        NodePrivateData* areaData = PrivateData(view, parent);
        // Tested before any record is created, so leaving here has nothing to clean up.
        if (!areaData || areaData->type != BHWGT_NODE_AREA) return;
        BARec* owner = static_cast<BAreaInfo*>(areaData->data)->area;
        BFuncInfo* info = NewBFInfo(S_NewFunctionRecord(owner, label.c_str()));
        std::string shortText = "0 window(s) in '" + label + "'";
        created = S_NodeData(BHWGT_NODE_FUNCTION, info);
        newNode = HLNAV_AddActObjChildNode(BHNAV_OBJECT, navWin, parent, after, BHWGT_LoadBFIcon(info->function),
                                           label.c_str(), shortText.c_str(), kDoubleClick, created);
        info->node = newNode;
        if (!newNode) {
            BHIR_FreeBFRec(info->function);
            S_FreeBFInfo(info);
        }
    }
    if (!newNode) {
        PTR_Dispose(created);
        return;
    }
    // The node has to exist by now, because the list position is read from its place in the tree;
    // passing 1 uses that very position.
    BHEDT_InsertNodeRecords(created, view, newNode, 1);
    BHEDT_MarkChanged(navWin);
    HLNAV_SetActObjNodeEditable(navWin, newNode, 1);
    TVIEW_Update(view);
    S_SelectNew(view, node, newNode, childOfSelected);
    // BHEDT_MarkChanged left the detail data at 0. It is raised to 1 except for a new area under
    // the root.
    if (!(data->type == BHWGT_NODE_ROOT && area)) BHNAV_SetDetailData(navWin, 1);
}

namespace {

// The checks common to renaming an area and a business function in the tree.
int S_Rename(void* view, TVIEW_Node* node, const char* text, int type, const char* kind) {
    // Returns 1 when the text may stand and 0 when it is refused. A wrong node type or a blank
    // text is refused silently, while a label that is too long or already taken brings up an
    // alert.
    NodePrivateData* data = PrivateData(view, node);
    if (!data || data->type != type || S_EditBlank(text)) return 0;
    char** label = type == BHWGT_NODE_AREA ? &static_cast<BAreaInfo*>(data->data)->area->label
                                           : &static_cast<BFuncInfo*>(data->data)->function->label;
    if (std::strcmp(OrEmpty(*label), text) == 0) return 1;   // unchanged, however long
    if (kitcore::Utf8Count(text) > BHEDT_MAX_LABEL) {
        InfoAlert("The label you have specified is too long.\nPlease specify a different name.");
        return 0;
    }
    // The node itself is skipped, so changing just the case of its own label, "sales" to "Sales",
    // is not reported as a duplicate.
    for (const std::string& sibling : S_SiblingLabels(view, node, true)) {
        if (!S_SameLabel(sibling, text)) continue;
        char message[300];
        snprintf(message, sizeof message,
                 "%s name not unique : A %s with the\nname you specified, already exists. Please specify a different name.",
                 kind, kind);
        InfoAlert(message);
        return 0;
    }
    if (type == BHWGT_NODE_AREA) BHIR_SetBALabel(static_cast<BAreaInfo*>(data->data)->area, text);
    else BHIR_SetBFLabel(static_cast<BFuncInfo*>(data->data)->function, text);
    BHEDT_MarkChanged(VOBJ_GetWindow(view));
    return 1;
}

}  // namespace

// Puts the full label into the in-place editor, even one longer than the normal limit, which would
// otherwise be cut and look like an edit. S_Rename accepts such a label when it comes back
// unchanged.
void BHEDT_EditWholeLabel(void* view, const char* label) {
    void* editor = TVIEW_GetLabelEditor(view);
    if (!editor) return;
    const std::string whole = OrEmpty(label);
    // The limit is raised before the text is set. A label five characters over BHEDT_MAX_LABEL
    // gets a limit of that maximum plus five; shorter ones keep the normal maximum.
    TED_SetMaxChars(editor, static_cast<int>(std::max<size_t>(BHEDT_MAX_LABEL, kitcore::Utf8Count(whole))));
    TED_SetText(editor, whole.c_str());
}

int BHEDT_RenameBArea(void* view, TVIEW_Node* node, const char* text) {
    return S_Rename(view, node, text, BHWGT_NODE_AREA, "Business Area");
}
int BHEDT_RenameBFunc(void* view, TVIEW_Node* node, const char* text) {
    return S_Rename(view, node, text, BHWGT_NODE_FUNCTION, "Business Function");
}

// Returns 1 when the cut may go ahead. Open windows are looked for only when the node is a window;
// areas and functions pass here without such a check.
int BHEDT_CheckCut(void* view, TVIEW_Node* node) {
    NodePrivateData* data = PrivateData(view, node);
    if (!data || data->type == BHWGT_NODE_NOTHING || data->type == BHWGT_NODE_CLEARED) return 0;
    if (data->type == BHWGT_NODE_WINDOW) {
        // Every open instance of the business function is asked, not only the one on the toolbar:
        // a window opened from this entry would lose its slot, and with it the close-all button.
        NodePrivateData* parent = PrivateData(view, S_Parent(view, node));
        // If the parent is not a business function the owner is null, the loop does not run and
        // the cut is allowed.
        auto* owner = parent && parent->type == BHWGT_NODE_FUNCTION ? static_cast<BFuncInfo*>(parent->data) : nullptr;
        int p = S_NodeOrder(view, node);
        for (int i = 0; owner && i < ARR_Count(owner->instances); ++i) {
            DynArray* slots = ItemAt<BFuncInstanceInfo>(owner->instances, i)->windows;
            // Slot p of an instance belongs to the window at position p, so a window found there
            // means this entry is open in that instance.
            if (BHWGT_SlotWindow(slots, p)) {
                STBAR_SetHighlightText("You must close this Business Function before cutting this window.");
                return 0;
            }
        }
    }
    TVIEW_Update(view);
    return 1;
}

// The three copy functions give node data over cloned records with their open counts at zero,
// independent of the source node. They return null for a node of another type or without data, and
// the caller owns the result.
NodePrivateData* BHEDT_CopyBANodeData(const NodePrivateData* data) {
    if (!data || data->type != BHWGT_NODE_AREA || !data->data) return nullptr;
    return S_NodeData(BHWGT_NODE_AREA, S_NewBAInfo(S_FreshArea(static_cast<BAreaInfo*>(data->data)->area)));
}
NodePrivateData* BHEDT_CopyBFNodeData(const NodePrivateData* data) {
    if (!data || data->type != BHWGT_NODE_FUNCTION || !data->data) return nullptr;
    return S_NodeData(BHWGT_NODE_FUNCTION, NewBFInfo(S_FreshFunction(static_cast<BFuncInfo*>(data->data)->function)));
}
NodePrivateData* BHEDT_CopyWinNodeData(const NodePrivateData* data) {
    if (!data || data->type != BHWGT_NODE_WINDOW || !data->data) return nullptr;
    return S_NodeData(BHWGT_NODE_WINDOW, S_FreshWindow(BHWGT_AsWinRec(data)));
}

// Frees the node data together with the records under it, so it suits paste items and failed
// pastes. Once the records are in the hierarchy, just the wrapper may go, with PTR_Dispose.
void BHEDT_FreeNodeData(NodePrivateData* data) {
    if (!data) return;
    if (data->type == BHWGT_NODE_AREA && data->data) {
        auto* info = static_cast<BAreaInfo*>(data->data);
        for (int f = 0; f < ARR_Count(info->functions); ++f) S_FreeBFInfo(ItemAt<BFuncInfo>(info->functions, f));
        ARR_Dispose(info->functions);
        BHIR_FreeBARec(info->area);
        PTR_Dispose(info);
    } else if (data->type == BHWGT_NODE_FUNCTION && data->data) {
        auto* info = static_cast<BFuncInfo*>(data->data);
        // The record goes first because its pointer is read from the info, which the next call
        // frees.
        BHIR_FreeBFRec(info->function);
        S_FreeBFInfo(info);
    } else if (data->type == BHWGT_NODE_WINDOW) {
        BHIR_FreeWinRec(BHWGT_AsWinRec(data));
    }
    PTR_Dispose(data);
}

void BHEDT_CopyNode(void* view, TVIEW_Node* node) {
    NodePrivateData* data = PrivateData(view, node);
    BFCommonData* common = BHNAV_GetCommonData();
    if (!data || !common) return;
    NodePrivateData* copy = nullptr;
    switch (data->type) {
    case BHWGT_NODE_AREA: copy = BHEDT_CopyBANodeData(data); break;
    case BHWGT_NODE_FUNCTION: copy = BHEDT_CopyBFNodeData(data); break;
    case BHWGT_NODE_WINDOW: copy = BHEDT_CopyWinNodeData(data); break;
    default: return;
    }
    if (!copy) return;
    // The old paste item is released only after the new copy exists, so a failed copy leaves the
    // earlier item available.
    BHEDT_FreeNodeData(BHWGT_GetPasteItem(common));
    BHWGT_SetPasteItem(common, copy);
}

// The paste item itself is never placed in the tree; a fresh copy is, so the same item can be
// pasted repeatedly. The switch either finishes the paste, refuses it with 0, or sets parent,
// after and among for the shared area and function code below it.
int BHEDT_PasteNode(void* view, TVIEW_Node* target) {
    NodePrivateData* data = PrivateData(view, target);
    BFCommonData* common = BHNAV_GetCommonData();
    NodePrivateData* item = common ? BHWGT_GetPasteItem(common) : nullptr;
    if (!data || !item || !item->data || data->type == BHWGT_NODE_NOTHING || data->type == BHWGT_NODE_CLEARED) return 0;
    TVIEW_Node* parent = nullptr;
    TVIEW_Node* after = nullptr;
    TVIEW_Node* among = nullptr;   // a node of the siblings the copy's label must differ from
    int type = item->type;
    switch (data->type) {
    case BHWGT_NODE_AREA:
        // An area lands beside the target area, while a function goes inside it. The labels it
        // must differ from are accordingly the target's siblings or the target's children.
        if (type == BHWGT_NODE_AREA) parent = S_Parent(view, target), after = target, among = target;
        else if (type == BHWGT_NODE_FUNCTION) parent = target, among = S_ChildNode(view, target, 0);
        else return 0;
        break;
    case BHWGT_NODE_FUNCTION:
        if (type == BHWGT_NODE_AREA) {
            STBAR_SetHighlightText("A Business Area cannot be pasted on a Business Function.");
            return 0;
        }
        if (type == BHWGT_NODE_WINDOW) return S_PasteWindowOnFunction(view, target, static_cast<BFuncInfo*>(data->data), item);
        parent = S_Parent(view, target), after = target, among = target;
        break;
    case BHWGT_NODE_WINDOW: {
        if (type != BHWGT_NODE_WINDOW) return 0;
        // The target's own label is included, since the target stays. A window whose label is
        // taken is refused, whereas areas and functions are renamed with a number.
        for (const std::string& sibling : S_SiblingLabels(view, target, false))
            if (S_SameLabel(sibling, OrEmpty(BHWGT_AsWinRec(item)->label))) {
                STBAR_SetHighlightText(kWindowExists);
                return 0;
            }
        NodePrivateData* copy = BHEDT_CopyWinNodeData(item);
        TVIEW_Node* node = BHEDT_PasteScr(view, S_Parent(view, target), target, BHWGT_AsWinRec(copy));
        if (!node) {
            BHEDT_FreeNodeData(copy);
            return 0;
        }
        // BHEDT_PasteScr created just the node, so the record and the instances' empty slots are
        // added now, at the node's position.
        BHEDT_InsertNodeRecords(copy, view, node, 1);
        PTR_Dispose(copy);   // the node keeps its own node data over the record
        S_AfterPaste(view);
        return 1;
    }
    case BHWGT_NODE_ROOT:
        if (type != BHWGT_NODE_AREA) return 0;
        parent = target, among = S_ChildNode(view, target, 0);
        break;
    default: return 0;
    }
    // An item that is neither an area nor a function, reaching this point, yields null here and
    // the paste ends with 0.
    NodePrivateData* copy = type == BHWGT_NODE_AREA ? BHEDT_CopyBANodeData(item) : BHEDT_CopyBFNodeData(item);
    if (!copy) return 0;
    // The label is settled and written to the copied record before the nodes are built, because
    // the node texts are taken from the record.
    std::string label = S_UniqueAmong(view, among, type == BHWGT_NODE_AREA ? static_cast<BAreaInfo*>(copy->data)->area->label
                                                                             : static_cast<BFuncInfo*>(copy->data)->function->label);
    TVIEW_Node* node = nullptr;
    if (type == BHWGT_NODE_AREA) {
        auto* info = static_cast<BAreaInfo*>(copy->data);
        BHIR_SetBALabel(info->area, label.c_str());
        node = BHEDT_AddBANodes(view, parent, after, info);
    } else {
        auto* info = static_cast<BFuncInfo*>(copy->data);
        BHIR_SetBFLabel(info->function, label.c_str());
        node = BHEDT_AddBFNodes(view, parent, after, info);
        // BHEDT_AddBFNodes leaves this pointer to its caller, while BHEDT_AddBANodes sets its own,
        // which is why the area branch has no such line.
        info->node = node;
    }
    if (!node) {
        // No node came to hold the records and they are in no hierarchy list, so the whole copy
        // can be freed, records included.
        BHEDT_FreeNodeData(copy);
        return 0;
    }
    BHEDT_InsertNodeRecords(copy, view, node, 1);
    PTR_Dispose(copy);   // the new node holds its own node data over the same records
    S_AfterPaste(view);
    return 1;
}
