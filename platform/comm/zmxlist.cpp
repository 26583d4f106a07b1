// The base library's list of item pointers.
#include "platform/comm/zmxlist.h"

#include <new>

// Keeps item pointers in a vector, each with a lock flag, and walks them through one shared index,
// mCurrent. A successful get moves that index, while add and remove shift it so that a walk
// survives changes to the list. Items are compared by address and never freed.
static constexpr size_t kNone = static_cast<size_t>(-1);  // before the first item

ZMXList::ZMXList() : mCurrent(kNone) {}

ZMXList::~ZMXList() = default;

uint32_t ZMXList::add(void* item, uint32_t position) {
    try {
        if (position == 0) {
            mItems.insert(mItems.begin(), Entry{item, false});
            // The current item moved up one place. The "before the first" mark must stay, since
            // adding 1 would wrap it to 0 and the next get would skip the new item.
            if (mCurrent != kNone) ++mCurrent;
        } else {
            mItems.push_back(Entry{item, false});
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

uint32_t ZMXList::remove(void* item) {
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (mItems[i].item != item) continue;
        mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(i));
        // The walk goes on with the item that followed the removed one.
        if (mCurrent != kNone && i <= mCurrent) mCurrent = (mCurrent == 0) ? kNone : mCurrent - 1;
        return 0;
    }
    return 1;
}

void* ZMXList::findUnlockedFrom(size_t index) {
    for (size_t i = index; i < mItems.size(); ++i) {
        if (!mItems[i].locked) {
            mCurrent = i;
            return mItems[i].item;
        }
    }
    // The index stays put at the end, so an item appended later is still found by get(1).
    return nullptr;
}

void* ZMXList::get(uint32_t which) {
    if (which == 0) return findUnlockedFrom(0);
    size_t next = (mCurrent == kNone) ? 0 : mCurrent + 1;
    return findUnlockedFrom(next);
}

uint32_t ZMXList::lock(void* item) {
    for (Entry& e : mItems)
        if (e.item == item) return e.locked = true, 0;
    return 1;
}

uint32_t ZMXList::unlock(void* item) {
    for (Entry& e : mItems)
        if (e.item == item) return e.locked = false, 0;
    return 1;
}

uint32_t ZMXList::getCurrentPosition() { return static_cast<uint32_t>(mCurrent); }

// The 32-bit form of "before the first" is widened again here, so a saved position can be
// restored.
void ZMXList::setCurrentPosition(uint32_t position) { mCurrent = (position == 0xFFFFFFFFu) ? kNone : position; }
