// Dynamic arrays of pointer-sized items (DynArray): the count comes first, positions are checked
// by ARR_Index, and the release sequence frees the item block and the array.
#include "platform/kit/internal.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Capacity doubles from at least 8 until it covers the request: needing 9 with room for 8 gives
// 16, needing 20 in an empty array gives 32. The block may move, so a pointer taken from ARR_Items
// earlier is stale after growth.
void S_Grow(DynArray* array, int needed) {
    if (needed <= array->capacity) return;
    int capacity = array->capacity < 8 ? 8 : array->capacity;
    while (capacity < needed) capacity *= 2;
    void** items = static_cast<void**>(std::realloc(array->items, sizeof(void*) * capacity));
    if (!items) ERR_Fail(ERR_CODE_MEMORY);
    // realloc leaves the added slots uninitialised. The old capacity marks where they start, so it
    // is updated only afterwards.
    std::memset(items + array->capacity, 0, sizeof(void*) * (capacity - array->capacity));
    array->items = items;
    array->capacity = capacity;
}

// A null array may be passed here and is reported with count 0.
[[noreturn]] void S_OutOfRange(const DynArray* array, int position) {
    kitcore::Raise(ERR_CODE_RANGE, "array position " + std::to_string(position) + " out of range (count " +
                                       std::to_string(array ? array->count : 0) + ")\n");
}

}  // namespace

DynArray* ARR_New() { return ARR_NewSized(0); }

DynArray* ARR_NewSized(int capacity) {
    // Zeroed fields are the empty state: S_Grow then reallocates from null, which is a first
    // allocation.
    auto* array = static_cast<DynArray*>(std::calloc(1, sizeof(DynArray)));
    if (!array) ERR_Fail(ERR_CODE_MEMORY);
    if (capacity > 0) S_Grow(array, capacity);
    return array;
}

int ARR_Append(DynArray* array, int /*itemSize*/) {
    if (!array) ERR_Fatal("append to a missing array\n");
    S_Grow(array, array->count + 1);
    // The slot may still hold a pointer left behind by ARR_Delete or ARR_Reset.
    array->items[array->count] = nullptr;
    return array->count++;
}

int ARR_Insert(DynArray* array, int position) {
    // Unlike in ARR_Index, a position equal to the count is valid and adds at the end.
    if (!array || position < 0 || position > array->count) S_OutOfRange(array, position);
    S_Grow(array, array->count + 1);
    // The ranges overlap, hence memmove. With count 5 and position 2, the three pointers at 2..4
    // move to 3..5.
    std::memmove(array->items + position + 1, array->items + position,
                 sizeof(void*) * (array->count - position));
    array->items[position] = nullptr;
    array->count++;
    return position;
}

int ARR_Index(const DynArray* array, int position) {
    if (!array || position < 0 || position >= array->count) S_OutOfRange(array, position);
    return position;
}

void* ARR_Get(const DynArray* array, int position) { return array->items[ARR_Index(array, position)]; }

void ARR_Set(DynArray* array, int position, void* item) { array->items[ARR_Index(array, position)] = item; }

void** ARR_Items(DynArray* array) { return array ? array->items : nullptr; }

int ARR_Count(const DynArray* array) { return array ? array->count : 0; }

void ARR_Delete(DynArray* array, int position) {
    int at = ARR_Index(array, position);
    // Only the pointer is dropped; what it points to is not freed.
    std::memmove(array->items + at, array->items + at + 1, sizeof(void*) * (array->count - at - 1));
    array->count--;
}

int ARR_Find(const DynArray* array, const void* item) {
    // ARR_Count gives 0 for a null array, so the loop never touches it.
    for (int i = 0; i < ARR_Count(array); ++i)
        if (array->items[i] == item) return i;
    return -1;
}

// Expects the array to be in compare's order already. Equal items are passed over, so a new 20 in
// 10, 20, 20, 30 lands at position 3, after its equals; without compare the item goes last.
int ARR_InsertSorted(DynArray* array, void* item, int (*compare)(const void* a, const void* b)) {
    if (!array) ERR_Fatal("insert into a missing array\n");
    int position = array->count;
    if (compare) {
        position = 0;
        while (position < array->count && compare(array->items[position], item) <= 0) ++position;
    }
    ARR_Insert(array, position);
    array->items[position] = item;
    return position;
}

DynArray* ARR_Copy(const DynArray* array) {
    if (!array) return nullptr;
    // The copy has its own block but shares the items pointed to.
    DynArray* copy = ARR_NewSized(array->count);
    if (array->count) std::memcpy(copy->items, array->items, sizeof(void*) * array->count);
    copy->count = array->count;
    return copy;
}

void ARR_DisposeItems(DynArray* array) {
    if (!array) return;
    std::free(array->items);
    array->items = nullptr;
    array->count = 0;
    array->capacity = 0;
}

// Keeps the block and its capacity for refilling, unlike ARR_DisposeItems, which leaves the array
// usable but without a block.
void ARR_Reset(DynArray* array, int /*itemSize*/) {
    if (!array) return;
    array->count = 0;
}

void ARR_Dispose(DynArray* array) {
    if (!array) return;
    std::free(array->items);
    std::free(array);
}
