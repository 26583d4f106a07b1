// Navigator node data and toolbar records: constructors, copies and accessors. Getters given no
// record answer none (or the stated value); setters given none do nothing; "value only" setters
// also ignore a none or 0 value.
#include "dkl/hierarchy/bhwgt.h"

#include <cstdio>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/shell/hlnav.h"
#include "dkl/datawin/oicom.h"
#include "dkl/hierarchy/hier_bits.h"
#include "platform/os/os.h"
#include "utilbox/elog.h"

namespace {

using hier_bits::NewRec;

// Builds the records that tie the navigator to the hierarchy and hands out their fields. They form
// a chain: common data leads to the navigator state, that to the list of areas, each area to its
// functions, each function to its open instances, and lookups walk down it getter by getter, a
// null passing along. Toolbar calls reach their record through the toolbar's client slot. Windows
// in leaf sources, slots and the toolbar's two window fields are kept as object handles and turned
// back into pointers on reading. Plain pointer setters do not free the value they replace.
template <typename T, typename V>
void S_SetValue(T* record, V T::*field, V value) { if (record && value) record->*field = value; }
// The client data is cast without a check, so only a toolbar whose client slot holds a BFTBarInfo,
// or nothing, may be passed. The toolbar accessors test the result, since a toolbar without a
// record gives null too.
BFTBarInfo* S_TBar(void* toolbar) { return toolbar ? static_cast<BFTBarInfo*>(RES_GetClient(toolbar)) : nullptr; }
// A copied instance gets an array even where the source list is null, so code that appends to the
// copy needs no test of its own.
DynArray* S_SharedCopy(const DynArray* list) { return list ? ARR_Copy(list) : ARR_New(); }
constexpr int kBusinessFunctionsObject = 1;

}  // namespace

// The zero fill makes type 0, which equals BHWGT_NODE_AREA, so new node data reads as an area
// until its type is set.
NodePrivateData* BHWGT_NewPrivateData() { return NewRec<NodePrivateData>(); }
BFCommonData* BHWGT_NewCommonData() { return NewRec<BFCommonData>(); }
BFNavState* BHWGT_NewNavState() { return NewRec<BFNavState>(); }
BAreaInfo* BHWGT_NewBAInfo() { return NewRec<BAreaInfo>(); }
// The instances list is still null here; hier_bits::NewBFInfo is the variant that also gives the
// record an empty list.
BFuncInfo* BHWGT_NewBFInfo() { return NewRec<BFuncInfo>(); }
BFuncInstanceInfo* BHWGT_NewInstanceInfo() { return NewRec<BFuncInstanceInfo>(); }
BFLeafSource* BHWGT_NewLeafSource() { return NewRec<BFLeafSource>(); }
BFDetailRow* BHWGT_NewDetailRow() { return NewRec<BFDetailRow>(); }
BFTBarInfo* BHWGT_NewTBarInfo() { return NewRec<BFTBarInfo>(); }

BFuncInstanceInfo* BHWGT_CopyInstanceInfo(const BFuncInstanceInfo* instance) {
    if (!instance) return nullptr;
    BFuncInstanceInfo* copy = BHWGT_NewInstanceInfo();
    copy->reserved1 = instance->reserved1;
    copy->reserved2 = instance->reserved2;
    copy->leafSources = S_SharedCopy(instance->leafSources);
    copy->windows = S_SharedCopy(instance->windows);
    return copy;
}
BFuncInfo* BHWGT_CopyBFInfo(const BFuncInfo* info) {
    if (!info) return nullptr;
    BFuncInfo* copy = BHWGT_NewBFInfo();
    copy->function = BHIR_CloneBFRec(info->function);
    copy->openCount = info->openCount;
    copy->instances = ARR_New();
    // ARR_Append returns the index of the new slot, which ARR_Set then fills, so instance i of the
    // source becomes instance i of the copy. A null entry is copied as null and the positions
    // still match.
    for (int i = 0; i < ARR_Count(info->instances); ++i)
        ARR_Set(copy->instances, ARR_Append(copy->instances, sizeof(void*)),
                BHWGT_CopyInstanceInfo(static_cast<BFuncInstanceInfo*>(ARR_Get(info->instances, i))));
    return copy;
}
// Copies from the top down: the area record is cloned and each function goes through
// BHWGT_CopyBFInfo, which in turn copies its instances. The tree node is not duplicated; the copy
// names the same node as the source.
BAreaInfo* BHWGT_CopyBAInfo(const BAreaInfo* info) {
    if (!info) return nullptr;
    BAreaInfo* copy = BHWGT_NewBAInfo();
    copy->area = BHIR_CloneBARec(info->area);
    copy->functions = ARR_New();
    for (int i = 0; i < ARR_Count(info->functions); ++i)
        ARR_Set(copy->functions, ARR_Append(copy->functions, sizeof(void*)),
                BHWGT_CopyBFInfo(static_cast<BFuncInfo*>(ARR_Get(info->functions, i))));
    copy->node = info->node;
    return copy;
}

// The answer for no record equals BHWGT_NODE_CLEARED, so a caller can't tell absent node data from
// a cleared node.
int32_t BHWGT_GetPrivateNodeType(const NodePrivateData* d) { return d ? d->type : -1; }
// Written directly and not through S_SetValue, which would drop 0 and so could never set
// BHWGT_NODE_AREA.
void BHWGT_SetPrivateNodeType(NodePrivateData* d, int32_t type) { if (d) d->type = type; }
void* BHWGT_GetPrivatePrivateData(const NodePrivateData* d) { return d ? d->data : nullptr; }
void BHWGT_SetPrivatePrivateData(NodePrivateData* d, void* data) { if (d) d->data = data; }
// The cast does not look at the type, so the caller must already know that the node is a
// BHWGT_NODE_WINDOW; area and function nodes keep other records in the same field.
BFWindowRec* BHWGT_AsWinRec(const NodePrivateData* d) { return d ? static_cast<BFWindowRec*>(d->data) : nullptr; }

BFNavState* BHWGT_GetNavState(const BFCommonData* c) { return c ? c->state : nullptr; }
void BHWGT_SetNavState(BFCommonData* c, BFNavState* s) { S_SetValue(c, &BFCommonData::state, s); }
const char* BHWGT_GetBFFileName(const BFCommonData* c) { return c && c->fileName ? c->fileName : ""; }
// The record keeps the pointer itself and disposes of it at the next change, so the name must come
// from the kit's memory and the caller must not free it afterwards. A null or empty name leaves
// the old one in place.
void BHWGT_SetBFFileName(BFCommonData* c, char* name) {
    if (!c || !name || !*name) return;
    // Setting the pointer already held must not dispose of it, or the record would keep a freed
    // string.
    if (c->fileName != name) PTR_Dispose(c->fileName);
    c->fileName = name;
}
NodePrivateData* BHWGT_GetPasteItem(const BFCommonData* c) { return c ? c->pasteItem : nullptr; }
// Null is stored here, which is how the paste item is cleared. The previous item is not freed, so
// its owner has to deal with it.
void BHWGT_SetPasteItem(BFCommonData* c, NodePrivateData* item) { if (c) c->pasteItem = item; }
int32_t BHWGT_GetChangedFlag(const BFCommonData* c) { return c ? c->changed : 0; }
void BHWGT_SetChangedFlag(BFCommonData* c, int32_t flag) { if (c) c->changed = flag; }
void* BHWGT_GetDragNode(const BFCommonData* c) { return c ? c->dragNode : nullptr; }
void BHWGT_SetDragNode(BFCommonData* c, void* node) { if (c) c->dragNode = node; }

HierIR* BHWGT_GetHierIR(const BFNavState* s) { return s ? s->tree : nullptr; }
void BHWGT_SetHierIR(BFNavState* s, HierIR* tree) { S_SetValue(s, &BFNavState::tree, tree); }
DynArray* BHWGT_GetBAInfoList(const BFNavState* s) { return s ? s->areas : nullptr; }
void BHWGT_SetBAInfoList(BFNavState* s, DynArray* list) { S_SetValue(s, &BFNavState::areas, list); }
void* BHWGT_GetNavStateTBar(const BFNavState* s) { return s ? s->toolbar : nullptr; }
// A null toolbar is ignored, so this call can't detach a toolbar; that takes a write to the field
// itself.
void BHWGT_SetNavStateTBar(BFNavState* s, void* toolbar) { S_SetValue(s, &BFNavState::toolbar, toolbar); }

BARec* BHWGT_GetBAInfoBARec(const BAreaInfo* i) { return i ? i->area : nullptr; }
void BHWGT_SetBAInfoBARec(BAreaInfo* i, BARec* area) { S_SetValue(i, &BAreaInfo::area, area); }
DynArray* BHWGT_GetBAInfoBFList(const BAreaInfo* i) { return i ? i->functions : nullptr; }
void BHWGT_SetBAInfoBFList(BAreaInfo* i, DynArray* list) { S_SetValue(i, &BAreaInfo::functions, list); }
void* BHWGT_GetBAInfoNode(const BAreaInfo* i) { return i ? i->node : nullptr; }
void BHWGT_SetBAInfoNode(BAreaInfo* i, void* node) { S_SetValue(i, &BAreaInfo::node, node); }

BFRec* BHWGT_GetBFInfoBFRec(const BFuncInfo* i) { return i ? i->function : nullptr; }
void BHWGT_SetBFInfoBFRec(BFuncInfo* i, BFRec* function) { S_SetValue(i, &BFuncInfo::function, function); }
// The -1 keeps an absent record apart from a function whose count is 0.
int16_t BHWGT_GetBFInfoOpenCount(const BFuncInfo* i) { return i ? i->openCount : -1; }
void BHWGT_SetBFInfoOpenCount(BFuncInfo* i, int16_t count) { if (i) i->openCount = count; }
DynArray* BHWGT_GetBFInfoInstances(const BFuncInfo* i) { return i ? i->instances : nullptr; }
void BHWGT_SetBFInfoInstances(BFuncInfo* i, DynArray* list) { S_SetValue(i, &BFuncInfo::instances, list); }
void* BHWGT_GetBFInfoNode(const BFuncInfo* i) { return i ? i->node : nullptr; }
void BHWGT_SetBFInfoNode(BFuncInfo* i, void* node) { S_SetValue(i, &BFuncInfo::node, node); }

DynArray* BHWGT_GetInstLeafSources(const BFuncInstanceInfo* i) { return i ? i->leafSources : nullptr; }
void BHWGT_SetInstLeafSources(BFuncInstanceInfo* i, DynArray* l) { S_SetValue(i, &BFuncInstanceInfo::leafSources, l); }
DynArray* BHWGT_GetInstWindows(const BFuncInstanceInfo* i) { return i ? i->windows : nullptr; }
void BHWGT_SetInstWindows(BFuncInstanceInfo* i, DynArray* l) { S_SetValue(i, &BFuncInstanceInfo::windows, l); }
int16_t BHWGT_GetInstFirstButton(const BFuncInstanceInfo* i) { return i ? i->firstButton : -1; }
void BHWGT_SetInstFirstButton(BFuncInstanceInfo* i, int16_t index) { if (i) i->firstButton = index; }

const char* BHWGT_GetLeafAppl(const BFLeafSource* l) { return l ? l->appl : nullptr; }
// The address of the field is passed so that the helper can replace the pointer.
// BHWGT_FreeBFInstanceInfo later disposes of the string with PTR_Dispose.
void BHWGT_SetLeafAppl(BFLeafSource* l, const char* appl) { if (l) OICOM_SetToNewStr(&l->appl, appl); }
void* BHWGT_GetLeafWindow(const BFLeafSource* l) { return l ? RES_FromObjHandle(l->window) : nullptr; }
void BHWGT_SetLeafWindow(BFLeafSource* l, void* window) { if (l) l->window = RES_GetObjHandle(window); }

// Null has more than one meaning: no list, an index out of range, or a slot whose window is gone.
// Callers that need to know which must check the index themselves.
void* BHWGT_SlotWindow(DynArray* slots, int index) {
    if (!slots || index < 0 || index >= ARR_Count(slots)) return nullptr;
    return RES_FromObjHandle(RES_HandleFromData(ARR_Get(slots, index)));
}

void BHWGT_SetSlotWindow(DynArray* slots, int index, void* window) {
    if (slots) ARR_Set(slots, index, RES_HandleAsData(RES_GetObjHandle(window)));
}

// Slots hold handles in data form, so the window is turned into the same form before the search;
// comparing the window pointer with the slots would not match.
int BHWGT_FindSlotWindow(DynArray* slots, const void* window) {
    RES_ObjHandle handle = RES_GetObjHandle(window);
    // A zero handle ends the search early, so that a window without a handle can't match a slot
    // that holds none.
    if (!slots || !handle) return -1;
    return ARR_Find(slots, RES_HandleAsData(handle));
}

void BHWGT_AppendSlotWindow(DynArray* slots, void* window) {
    // The slot is made first and its index passed on to be filled. A null window adds no slot.
    if (slots && window) BHWGT_SetSlotWindow(slots, ARR_Append(slots, sizeof(void*)), window);
}

// Suits only lists where position means nothing. An instance's window slots match the function's
// window entries by index, and dropping a closed one here would shift the rest.
void BHWGT_KeepOpenWindow(DynArray* slots, void* window) {
    if (!slots || !window) return;
    // Runs from the end because a deletion moves the later slots down. With slots open, closed,
    // closed, open, the indexes 2 and 1 are deleted in turn; a forward loop would step over the
    // second closed one.
    for (int i = ARR_Count(slots) - 1; i >= 0; --i)
        if (!BHWGT_SlotWindow(slots, i)) ARR_Delete(slots, i);
    if (BHWGT_FindSlotWindow(slots, window) < 0) BHWGT_AppendSlotWindow(slots, window);
}

BFuncInfo* BHWGT_GetRowBFInfo(const BFDetailRow* r) { return r ? r->info : nullptr; }
void BHWGT_SetRowBFInfo(BFDetailRow* r, BFuncInfo* info) { S_SetValue(r, &BFDetailRow::info, info); }
void* BHWGT_GetRowNode(const BFDetailRow* r) { return r ? r->node : nullptr; }
void BHWGT_SetRowNode(BFDetailRow* r, void* node) { S_SetValue(r, &BFDetailRow::node, node); }

void* BHWGT_GetBFInfoFromTBar(void* t) { BFTBarInfo* i = S_TBar(t); return i ? i->info : nullptr; }
// Unlike the setters built on S_SetValue, this one stores null, so the toolbar can be told that it
// shows no function.
void BHWGT_SetBFInfoInTBar(void* t, void* v) { if (BFTBarInfo* i = S_TBar(t)) i->info = static_cast<BFuncInfo*>(v); }
void* BHWGT_GetBFInstanceInfoFromTBar(void* t) { BFTBarInfo* i = S_TBar(t); return i ? i->instance : nullptr; }
void BHWGT_SetBFInstanceInfoInTBar(void* t, void* v) {
    if (BFTBarInfo* i = S_TBar(t)) i->instance = static_cast<BFuncInstanceInfo*>(v);
}
int BHWGT_GetIgnoreHideFlagFromTBar(void* t) { BFTBarInfo* i = S_TBar(t); return i ? i->ignoreHide : 0; }
void BHWGT_SetIgnoreHideFlagInTBar(void* t, int v) { if (BFTBarInfo* i = S_TBar(t)) i->ignoreHide = v; }
void* BHWGT_GetWinFromTBar(void* t) { BFTBarInfo* i = S_TBar(t); return i ? RES_FromObjHandle(i->window) : nullptr; }
void BHWGT_SetWinInTBar(void* t, void* v) { if (BFTBarInfo* i = S_TBar(t)) i->window = RES_GetObjHandle(v); }
void* BHWGT_GetNavWinFromTBar(void* t) { BFTBarInfo* i = S_TBar(t); return i ? RES_FromObjHandle(i->navWindow) : nullptr; }
void BHWGT_SetNavWinInTBar(void* t, void* v) { if (BFTBarInfo* i = S_TBar(t)) i->navWindow = RES_GetObjHandle(v); }
DynArray* BHWGT_GetBFuncTBarBFWindowsArr(void* t) { BFTBarInfo* i = S_TBar(t); return i ? i->windows : nullptr; }
void BHWGT_SetBFuncTBarBFWindowsArr(void* t, DynArray* v) { if (BFTBarInfo* i = S_TBar(t)) i->windows = v; }
void* BHWGT_GetBFuncTBarBFExistView(void* t) { BFTBarInfo* i = S_TBar(t); return i ? i->existView : nullptr; }
void BHWGT_SetBFuncTBarBFExistView(void* t, void* v) { if (BFTBarInfo* i = S_TBar(t)) i->existView = v; }
int BHWGT_IsBFuncWinInTBar(void* t, void* window) {
    BFTBarInfo* i = S_TBar(t);
    return i && window && ARR_Find(i->windows, window) >= 0 ? 1 : 0;
}

// Null comes back when the common data, its state or the toolbar is not set, as each getter
// accepts the null of the one before.
void* BHWGT_GetBFTBar() {
    auto* common = static_cast<BFCommonData*>(HLNAV_GetActObjCommonClientData(kBusinessFunctionsObject));
    return BHWGT_GetNavStateTBar(BHWGT_GetNavState(common));
}

const char* BHWGT_GetBFuncLabelFromInfo(void* info) {
    return BHIR_GetBFLabel(BHWGT_GetBFInfoBFRec(static_cast<const BFuncInfo*>(info)));
}

// Searches each area's function list for the pointer itself, so a copy of the record is not found.
// The second function of the second area gives 1 in both outputs; either output pointer may be
// null.
int BHNAV_GetBFuncIndexes(void* info, int* first, int* second) {
    auto* common = static_cast<BFCommonData*>(HLNAV_GetActObjCommonClientData(kBusinessFunctionsObject));
    DynArray* areas = BHWGT_GetBAInfoList(BHWGT_GetNavState(common));
    int a = 0;
    for (; a < ARR_Count(areas); ++a) {
        int f = ARR_Find(BHWGT_GetBAInfoBFList(static_cast<BAreaInfo*>(ARR_Get(areas, a))), info);
        if (f >= 0) {
            if (first) *first = a;
            if (second) *second = f;
            return 1;
        }
    }
    // After a full search the index equals the number of areas, so with two areas the caller gets
    // 2 here, while the second output stays untouched.
    if (first) *first = a;
    return 0;
}

const char* BHWGT_GetBFuncLabelStrFromInfo(void* infoPtr, void* instance) {
    auto* info = static_cast<BFuncInfo*>(infoPtr);
    if (!info || !instance) return nullptr;
    const char* label = BHWGT_GetBFuncLabelFromInfo(info);
    // The label may be null, and a std::string must not be built from a null pointer.
    std::string text = label ? label : "";
    // The instance's position is added only when several are open: one instance of Orders is
    // labelled Orders, while the second of two becomes Orders:1.
    if (ARR_Count(info->instances) > 1) text += ":" + std::to_string(ARR_Find(info->instances, instance));
    return STR_Dup(text.c_str(), -1);
}

void* BHWGT_LoadBFIcon(const BFRec* function) {
    const char* icon = BHIR_GetBFIcon(function);
    if (!icon || !*icon) return nullptr;
    std::vector<std::string> search = os::SearchPath("HL_PATH");
    // The current directory goes ahead of the HL_PATH directories.
    search.insert(search.begin(), ".");
    std::string found = os::FindFile(icon, search);
    if (found.empty()) {
        ErrorLog(1, "BHWGT", "Could not find bitmap file %s in path %s", icon, "HL_PATH");
        return nullptr;
    }
    // Declared outside the try block so that the handler can destroy an image that was created
    // before the jump.
    void* image = nullptr;
    TryFrame frame("BHWGT");
    try {
        image = CLASS_NewObject(IMG_Class());
        RES_SetName(image, found.c_str());
    } catch (const os::NonLocalJump& jump) {
        // A jump that this frame does not claim is passed on to the outer handlers.
        if (!ERR_Catched(&frame, jump)) throw;
        if (image) RES_Destroy(image);
        ERR_Recover(&frame);
        return nullptr;
    }
    return image;
}

// The instance must not be null, and it is not taken out of its function's instances list here, so
// the caller has to drop that entry.
void BHWGT_FreeBFInstanceInfo(BFuncInstanceInfo* instance) {
    for (int i = 0; i < ARR_Count(instance->leafSources); ++i) {
        auto* leaf = static_cast<BFLeafSource*>(ARR_Get(instance->leafSources, i));
        // The string goes before the record that holds its pointer.
        PTR_Dispose(leaf->appl);
        PTR_Dispose(leaf);
    }
    ARR_Dispose(instance->leafSources);
    // Only the slots are released; windows still open from them stay open.
    ARR_Dispose(instance->windows);
    PTR_Dispose(instance);
}
