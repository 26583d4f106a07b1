// The list family: a doubly linked list of untyped item pointers with one built-in cursor (the
// current node), an item count and an optional item destroy function. Walking a list moves its
// own cursor, so one list supports one walk at a time.
#pragma once

#include <cstdint>

typedef void (*HlLstDestroyFunc)(void* item);

// One node: previous node, next node, item.
struct HlLstElt {
    HlLstElt* prev;
    HlLstElt* next;
    void* data;
};

// The list handle. The list keeps no reference to its last node.
struct HlLst {
    HlLstElt* head;              // first node, null when empty
    HlLstElt* current;           // node at the cursor; set whenever the list is not empty
    int32_t count;               // number of nodes
    HlLstDestroyFunc destroy;    // frees items in HlLstDestroy and HlLstRemove when set
};

// New empty list (no head, no current node, count 0, no destroy function); null when memory is short.
HlLst* HlLstCreate();
// Frees the handle only when the list is empty (result null); a list that still has nodes is
// returned unchanged. A null list gives null.
HlLst* HlLstTerminate(HlLst* list);
// Hands every item to the destroy function (when set), frees every node and the list. Always null.
HlLst* HlLstDestroy(HlLst* list);
// Like HlLstDestroy, but every item goes to the given function whatever destroy function is set.
HlLst* HlLstDestroyCustom(HlLst* list, HlLstDestroyFunc itemFunc);

// Appends a node; it becomes current. The list, or null when memory is short (list unchanged).
HlLst* HlLstAdd(HlLst* list, void* item);
// Inserts a node before the current node (appends when there is none); it becomes current.
HlLst* HlLstInsert(HlLst* list, void* item);
// Inserts before the given node (appends when none is given); the new node becomes current and is
// returned; null when memory is short.
HlLstElt* HlLstInsertAtPos(HlLst* list, HlLstElt* node, void* item);

// Cursor moves. At either end they give null and leave the cursor where it is.
void* HlLstGetFirst(HlLst* list);
void* HlLstGetNext(HlLst* list);
void* HlLstGetPrev(HlLst* list);
HlLstElt* HlLstGetFirstElt(HlLst* list);
HlLstElt* HlLstGetNextElt(HlLst* list);
HlLstElt* HlLstGetPrevElt(HlLst* list);

HlLstElt* HlLstGetCurrent(HlLst* list);
void HlLstSetCurrent(HlLst* list, HlLstElt* node);
// The node reached by following n next-links from the head: null for n = 0, a null list, or when
// the chain ends first. The cursor does not move.
HlLstElt* HlLstGetNthElement(HlLst* list, int32_t n);
void* HlLstGetElementData(HlLstElt* node);
int32_t HlLstGetCount(HlLst* list);
void HlLstSetDestroyFunc(HlLst* list, HlLstDestroyFunc func);
HlLstDestroyFunc HlLstGetDestroyFunc(HlLst* list);

// Removes the current node (its item goes to the destroy function when set). The previous node
// becomes current (the next one when the head was removed); result the item of the node that is
// current afterwards, null when the list became empty or had no current node.
void* HlLstRemove(HlLst* list);
// Makes the node current (when given) and removes it as HlLstRemove does.
void* HlLstRemoveElt(HlLst* list, HlLstElt* node);
