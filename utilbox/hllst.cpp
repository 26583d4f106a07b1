// The list family: nodes, cursor moves, insertion and removal.
#include "utilbox/hllst.h"

#include <cstdlib>

// Keeps items in a chain of separately allocated nodes, with a cursor that moves, insertions and
// removals all share. Insertion leaves the cursor on the new node, and removal puts it on a
// neighbour, so it is null only while the list is empty. The list owns its nodes, while items are
// released only through a destroy function. Since no tail is stored, appending finds the end by
// walking on from the cursor.
static HlLstElt* S_NewNode(void* item) {
    HlLstElt* node = static_cast<HlLstElt*>(calloc(1, sizeof(HlLstElt)));
    if (node) node->data = item;
    return node;
}

// Any node of the list leads to the same end, so starting at the cursor is only a shortcut. After
// an append the cursor is already on the last node, which makes a run of appends cheap.
static HlLstElt* S_LastNode(HlLst* list) {
    HlLstElt* node = list->current ? list->current : list->head;
    while (node && node->next) node = node->next;
    return node;
}

// The item goes first, because its pointer is stored in the node being freed.
static void S_DisposeNode(HlLst* list, HlLstElt* node) {
    if (list->destroy) list->destroy(node->data);
    free(node);
}

HlLst* HlLstCreate() {
    return static_cast<HlLst*>(calloc(1, sizeof(HlLst)));
}

HlLst* HlLstTerminate(HlLst* list) {
    if (!list) return nullptr;
    if (list->head) return list;
    free(list);
    return nullptr;
}

HlLst* HlLstDestroyCustom(HlLst* list, HlLstDestroyFunc itemFunc) {
    if (!list) return nullptr;
    HlLstElt* node = list->head;
    while (node) {
        // Read before the node is freed, since its link is gone afterwards.
        HlLstElt* next = node->next;
        if (itemFunc) itemFunc(node->data);
        free(node);
        node = next;
    }
    free(list);
    return nullptr;
}

HlLst* HlLstDestroy(HlLst* list) {
    if (!list) return nullptr;
    return HlLstDestroyCustom(list, list->destroy);
}

HlLst* HlLstAdd(HlLst* list, void* item) {
    if (!list) return nullptr;
    // Allocated before the list is touched, so a failure leaves count, links and cursor as they
    // were.
    HlLstElt* node = S_NewNode(item);
    if (!node) return nullptr;
    list->count++;
    if (!list->head) {
        list->head = node;
    } else {
        HlLstElt* last = S_LastNode(list);
        last->next = node;
        node->prev = last;
    }
    list->current = node;
    return list;
}

// Links a new node before `before` (appends when null) and makes it current.
static HlLstElt* S_InsertBefore(HlLst* list, HlLstElt* before, void* item) {
    if (!before) {
        if (!HlLstAdd(list, item)) return nullptr;
        return list->current;
    }
    HlLstElt* node = S_NewNode(item);
    if (!node) return nullptr;
    // Inserting B before C in A, C sets B's links to C and A, then A's next and C's prev to B. C's
    // prev must be changed last, because the lines before still need it to reach A.
    node->next = before;
    node->prev = before->prev;
    if (before->prev) before->prev->next = node;
    else list->head = node;
    before->prev = node;
    list->count++;
    list->current = node;
    return node;
}

HlLst* HlLstInsert(HlLst* list, void* item) {
    if (!list) return nullptr;
    return S_InsertBefore(list, list->current, item) ? list : nullptr;
}

HlLstElt* HlLstInsertAtPos(HlLst* list, HlLstElt* node, void* item) {
    if (!list) return nullptr;
    return S_InsertBefore(list, node, item);
}

HlLstElt* HlLstGetFirstElt(HlLst* list) {
    if (!list || !list->head) return nullptr;
    list->current = list->head;
    return list->current;
}

// At the last node the cursor stays there, so a later step back goes to the node before it.
HlLstElt* HlLstGetNextElt(HlLst* list) {
    if (!list || !list->current || !list->current->next) return nullptr;
    list->current = list->current->next;
    return list->current;
}

HlLstElt* HlLstGetPrevElt(HlLst* list) {
    if (!list || !list->current || !list->current->prev) return nullptr;
    list->current = list->current->prev;
    return list->current;
}

// A null result can mean an empty list or a stored null item; HlLstGetFirstElt tells the two
// apart. The same holds for the next and previous forms.
void* HlLstGetFirst(HlLst* list) {
    HlLstElt* node = HlLstGetFirstElt(list);
    return node ? node->data : nullptr;
}

void* HlLstGetNext(HlLst* list) {
    HlLstElt* node = HlLstGetNextElt(list);
    return node ? node->data : nullptr;
}

void* HlLstGetPrev(HlLst* list) {
    HlLstElt* node = HlLstGetPrevElt(list);
    return node ? node->data : nullptr;
}

HlLstElt* HlLstGetCurrent(HlLst* list) {
    return list ? list->current : nullptr;
}

// The node must belong to this list, because appending and removal follow its links without
// checking.
void HlLstSetCurrent(HlLst* list, HlLstElt* node) {
    if (list && node) list->current = node;
}

// In A, B, C, n = 1 gives B, n = 2 gives C and n = 3 gives null.
HlLstElt* HlLstGetNthElement(HlLst* list, int32_t n) {
    if (!list || n <= 0) return nullptr;
    HlLstElt* node = list->head;
    for (int32_t i = 0; node && i < n; ++i) node = node->next;
    return node;
}

void* HlLstGetElementData(HlLstElt* node) {
    return node ? node->data : nullptr;
}

int32_t HlLstGetCount(HlLst* list) {
    return list ? list->count : 0;
}

void HlLstSetDestroyFunc(HlLst* list, HlLstDestroyFunc func) {
    if (list) list->destroy = func;
}

HlLstDestroyFunc HlLstGetDestroyFunc(HlLst* list) {
    return list ? list->destroy : nullptr;
}

// Removing B from A, B, C leaves the cursor on A, so HlLstGetNext then gives C. Removing A leaves
// it on B, so HlLstGetNext would skip B, whose item is the result here.
void* HlLstRemove(HlLst* list) {
    if (!list || !list->current) return nullptr;
    HlLstElt* node = list->current;
    HlLstElt* prev = node->prev;
    HlLstElt* next = node->next;
    if (prev) prev->next = next;
    else list->head = next;
    if (next) next->prev = prev;
    // The cursor falls back to the previous node, or to the new head when the head went.
    list->current = prev ? prev : next;
    list->count--;
    // Runs once the node is unlinked and counted out. With no destroy function the item survives
    // but the list no longer leads to it, so a caller who needs it must fetch it beforehand.
    S_DisposeNode(list, node);
    return list->current ? list->current->data : nullptr;
}

void* HlLstRemoveElt(HlLst* list, HlLstElt* node) {
    if (!list) return nullptr;
    if (node) list->current = node;
    return HlLstRemove(list);
}
