// The base library's list of caller-owned item pointers, walked with get (first, then next).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ZMXList {
public:
    ZMXList();
    virtual ~ZMXList();
    // Position 1 appends; 0 puts the item in front. Returns 0, or 1 when memory ran out.
    virtual uint32_t add(void* item, uint32_t position);
    // Removes the item (not freed). A walk in progress continues with the item after it.
    virtual uint32_t remove(void* item);
    // 0: the first item; 1: the item after the current one. Null at the end or when empty.
    virtual void* get(uint32_t which);
    // A locked item is skipped by get until it is unlocked; lock and unlock return 0, or 1 when
    // the item is not in the list.
    virtual uint32_t lock(void* item);
    virtual uint32_t unlock(void* item);
    virtual uint32_t getCurrentPosition();           // index of the current item
    virtual void setCurrentPosition(uint32_t position);
    uint32_t count() const { return static_cast<uint32_t>(mItems.size()); }

private:
    struct Entry {
        void* item;
        bool locked;
    };
    std::vector<Entry> mItems;
    size_t mCurrent;  // index of the current item; mItems.size() when none
    void* findUnlockedFrom(size_t index);
};
