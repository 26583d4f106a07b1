// Navigator node data and toolbar records of the business hierarchy: the small records that tie
// the navigator's tree, its detail list, the open business functions and the business-function
// toolbar to the hierarchy records, with their constructors, copies and accessors.
#pragma once

#include <cstdint>

#include "dkl/hierarchy/bhir.h"
#include "platform/kit/kit.h"

enum { BHWGT_NODE_AREA = 0, BHWGT_NODE_FUNCTION = 1, BHWGT_NODE_WINDOW = 2, BHWGT_NODE_NOTHING = 3,
       BHWGT_NODE_ROOT = 4, BHWGT_NODE_CLEARED = -1 };

struct NodePrivateData {
    int32_t type;
    void* data;
};
struct BFNavState {
    HierIR* tree;
    DynArray* areas;          // of BAreaInfo*
    void* toolbar;
    int32_t reserved;
};
struct BFCommonData {
    BFNavState* state;
    int32_t reserved1;
    int32_t reserved2;
    char* fileName;
    NodePrivateData* pasteItem;
    int32_t changed;
    void* dragNode;
};
struct BAreaInfo {
    BARec* area;
    DynArray* functions;      // of BFuncInfo*
    void* node;
};
struct BFuncInfo {
    BFRec* function;
    int16_t openCount;
    DynArray* instances;      // of BFuncInstanceInfo*
    void* node;
};
struct BFuncInstanceInfo {
    int32_t reserved1;
    int32_t reserved2;
    DynArray* leafSources;    // of BFLeafSource*
    DynArray* windows;        // one slot per window entry of the business function
    int16_t firstButton;
};
struct BFLeafSource {
    char* appl;
    RES_ObjHandle window;     // the user may close it: BHWGT_GetLeafWindow gives null then
};
struct BFDetailRow {
    BFuncInfo* info;
    void* node;
};
struct BFTBarInfo {
    BFuncInfo* info;
    BFuncInstanceInfo* instance;
    int32_t ignoreHide;
    RES_ObjHandle window;     // by handle, as navWindow: the user may close either
    int32_t reserved;
    RES_ObjHandle navWindow;
    DynArray* windows;
    void* existView;
};

NodePrivateData* BHWGT_NewPrivateData();
BFCommonData* BHWGT_NewCommonData();
BFNavState* BHWGT_NewNavState();
BAreaInfo* BHWGT_NewBAInfo();
BFuncInfo* BHWGT_NewBFInfo();
// Frees an open instance with its leaf sources and window slots.
void BHWGT_FreeBFInstanceInfo(BFuncInstanceInfo* instance);
BFuncInstanceInfo* BHWGT_NewInstanceInfo();
BFLeafSource* BHWGT_NewLeafSource();
BFDetailRow* BHWGT_NewDetailRow();
BFTBarInfo* BHWGT_NewTBarInfo();
BAreaInfo* BHWGT_CopyBAInfo(const BAreaInfo* info);
BFuncInfo* BHWGT_CopyBFInfo(const BFuncInfo* info);
BFuncInstanceInfo* BHWGT_CopyInstanceInfo(const BFuncInstanceInfo* instance);

int32_t BHWGT_GetPrivateNodeType(const NodePrivateData* d);
void BHWGT_SetPrivateNodeType(NodePrivateData* d, int32_t type);
void* BHWGT_GetPrivatePrivateData(const NodePrivateData* d);
void BHWGT_SetPrivatePrivateData(NodePrivateData* d, void* data);
BFWindowRec* BHWGT_AsWinRec(const NodePrivateData* d);

BFNavState* BHWGT_GetNavState(const BFCommonData* c);
void BHWGT_SetNavState(BFCommonData* c, BFNavState* s);
const char* BHWGT_GetBFFileName(const BFCommonData* c);
void BHWGT_SetBFFileName(BFCommonData* c, char* name);
NodePrivateData* BHWGT_GetPasteItem(const BFCommonData* c);
void BHWGT_SetPasteItem(BFCommonData* c, NodePrivateData* item);
int32_t BHWGT_GetChangedFlag(const BFCommonData* c);
void BHWGT_SetChangedFlag(BFCommonData* c, int32_t flag);
void* BHWGT_GetDragNode(const BFCommonData* c);
void BHWGT_SetDragNode(BFCommonData* c, void* node);

HierIR* BHWGT_GetHierIR(const BFNavState* s);
void BHWGT_SetHierIR(BFNavState* s, HierIR* tree);
DynArray* BHWGT_GetBAInfoList(const BFNavState* s);
void BHWGT_SetBAInfoList(BFNavState* s, DynArray* list);
void* BHWGT_GetNavStateTBar(const BFNavState* s);
void BHWGT_SetNavStateTBar(BFNavState* s, void* toolbar);

BARec* BHWGT_GetBAInfoBARec(const BAreaInfo* i);
void BHWGT_SetBAInfoBARec(BAreaInfo* i, BARec* area);
DynArray* BHWGT_GetBAInfoBFList(const BAreaInfo* i);
void BHWGT_SetBAInfoBFList(BAreaInfo* i, DynArray* list);
void* BHWGT_GetBAInfoNode(const BAreaInfo* i);
void BHWGT_SetBAInfoNode(BAreaInfo* i, void* node);

BFRec* BHWGT_GetBFInfoBFRec(const BFuncInfo* i);
void BHWGT_SetBFInfoBFRec(BFuncInfo* i, BFRec* function);
int16_t BHWGT_GetBFInfoOpenCount(const BFuncInfo* i);
void BHWGT_SetBFInfoOpenCount(BFuncInfo* i, int16_t count);
DynArray* BHWGT_GetBFInfoInstances(const BFuncInfo* i);
void BHWGT_SetBFInfoInstances(BFuncInfo* i, DynArray* list);
void* BHWGT_GetBFInfoNode(const BFuncInfo* i);
void BHWGT_SetBFInfoNode(BFuncInfo* i, void* node);

DynArray* BHWGT_GetInstLeafSources(const BFuncInstanceInfo* i);
void BHWGT_SetInstLeafSources(BFuncInstanceInfo* i, DynArray* list);
DynArray* BHWGT_GetInstWindows(const BFuncInstanceInfo* i);
void BHWGT_SetInstWindows(BFuncInstanceInfo* i, DynArray* list);
int16_t BHWGT_GetInstFirstButton(const BFuncInstanceInfo* i);
void BHWGT_SetInstFirstButton(BFuncInstanceInfo* i, int16_t index);

const char* BHWGT_GetLeafAppl(const BFLeafSource* l);
void BHWGT_SetLeafAppl(BFLeafSource* l, const char* appl);
void* BHWGT_GetLeafWindow(const BFLeafSource* l);
// Lists of windows kept across events (an instance's window slots, the toolbar's opened windows)
// hold handles: a slot reads as its window while it lives, as null once the window is gone (a
// window opened since at the same address is not it).
void* BHWGT_SlotWindow(DynArray* slots, int index);
void BHWGT_SetSlotWindow(DynArray* slots, int index, void* window);
int BHWGT_FindSlotWindow(DynArray* slots, const void* window);   // -1 when it is in none
void BHWGT_AppendSlotWindow(DynArray* slots, void* window);
// The business-function toolbar's list of the windows it opened: the window is added once, and
// the slots of windows that closed meanwhile (by Close all or their own close box) are dropped,
// so the list holds only open windows however many a person opens in a day.
void BHWGT_KeepOpenWindow(DynArray* slots, void* window);
void BHWGT_SetLeafWindow(BFLeafSource* l, void* window);

BFuncInfo* BHWGT_GetRowBFInfo(const BFDetailRow* r);
void BHWGT_SetRowBFInfo(BFDetailRow* r, BFuncInfo* info);
void* BHWGT_GetRowNode(const BFDetailRow* r);
void BHWGT_SetRowNode(BFDetailRow* r, void* node);

// Toolbar accessors: the toolbar window's client slot holds its BFTBarInfo.
void* BHWGT_GetBFInfoFromTBar(void* toolbar);
void BHWGT_SetBFInfoInTBar(void* toolbar, void* info);
void* BHWGT_GetBFInstanceInfoFromTBar(void* toolbar);
void BHWGT_SetBFInstanceInfoInTBar(void* toolbar, void* instance);
int BHWGT_GetIgnoreHideFlagFromTBar(void* toolbar);
void* BHWGT_GetWinFromTBar(void* toolbar);
void BHWGT_SetWinInTBar(void* toolbar, void* window);
void* BHWGT_GetNavWinFromTBar(void* toolbar);
void BHWGT_SetNavWinInTBar(void* toolbar, void* window);
DynArray* BHWGT_GetBFuncTBarBFWindowsArr(void* toolbar);
void BHWGT_SetBFuncTBarBFWindowsArr(void* toolbar, DynArray* windows);
void* BHWGT_GetBFuncTBarBFExistView(void* toolbar);
void BHWGT_SetBFuncTBarBFExistView(void* toolbar, void* view);

// Labels and icons.
const char* BHWGT_GetBFuncLabelFromInfo(void* info);
// Area and function positions of a business function in the navigator's lists: 1 when found.
int BHNAV_GetBFuncIndexes(void* info, int* first, int* second);
void* BHWGT_LoadBFIcon(const BFRec* function);
