// Small helpers the hierarchy navigator's files share (internal): typed access to the kit's
// arrays, the nodes' private data and positions, the navigator's tree, and text of host fields.
#pragma once

#include <string>

#include "dkl/hierarchy/bhnav.h"
#include "dkl/hierarchy/bhwgt.h"
#include "platform/kit/kit.h"

namespace hier_bits {

template <typename T>
T* ItemAt(DynArray* list, int i) { return static_cast<T*>(ARR_Get(list, i)); }

template <typename T>
void AppendItem(DynArray* list, T* item) { ARR_Set(list, ARR_Append(list, sizeof(void*)), item); }

// A new zero-filled T from the kit's memory.
template <typename T>
T* NewRec() { return static_cast<T*>(PTR_New(sizeof(T))); }

// A function's new navigator information, with no instances yet.
inline BFuncInfo* NewBFInfo(BFRec* function) {
    BFuncInfo* info = BHWGT_NewBFInfo();
    info->function = function;
    info->instances = ARR_New();
    return info;
}

inline NodePrivateData* PrivateData(void* tview, TVIEW_Node* node) { return BHNAV_NodeData(tview, node); }

// The navigator's hierarchy.
inline HierIR* NavTree() { return BHWGT_GetHierIR(BHWGT_GetNavState(BHNAV_GetCommonData())); }

// The node's index among its parent's children; -1 without a parent.
inline int ChildIndex(void* tview, TVIEW_Node* node) {
    TVIEW_Node* parent = TVIEW_GetRelative(tview, node, TVIEW_PARENT, 0);
    for (int i = 0; parent && i < TVIEW_GetChildCount(parent); ++i)
        if (TVIEW_GetRelative(tview, parent, TVIEW_CHILD, i) == node) return i;
    return -1;
}

inline const char* OrEmpty(const char* text) { return text ? text : ""; }

// The text without its trailing spaces ("" for null).
inline std::string Trimmed(const char* text) {
    std::string t = OrEmpty(text);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

}  // namespace hier_bits
