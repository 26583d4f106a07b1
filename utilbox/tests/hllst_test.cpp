// The list family: cursor semantics after removals, insertion, indexed access and freeing.
#include <gtest/gtest.h>

#include <vector>

#include "utilbox/hllst.h"

namespace {

// A list of the given numbers (items point into the vector, which outlives the list).
struct NumberList {
    explicit NumberList(std::vector<int> values) : items(std::move(values)) {
        // The list stores addresses of elements of items, not of the parameter, so items must not
        // grow or shrink while the list is in use.
        list = HlLstCreate();
        for (int& v : items) HlLstAdd(list, &v);
    }
    ~NumberList() { HlLstDestroy(list); }
    std::vector<int> Walk() {
        std::vector<int> out;
        // Walking moves the list's cursor, so a test that checks Current() does so before calling
        // this. A null item would end the walk early.
        for (void* item = HlLstGetFirst(list); item; item = HlLstGetNext(list)) out.push_back(*static_cast<int*>(item));
        return out;
    }
    // Needs a current node: on an empty list there is no item to dereference.
    int Current() { return *static_cast<int*>(HlLstGetElementData(HlLstGetCurrent(list))); }
    std::vector<int> items;
    HlLst* list;
};

TEST(HlLst, RemoveMovesCursorBackOrToTheNewHead) {
    struct Case {
        int removeAt;
        int result;     // item returned and now current; 0 = none
        std::vector<int> left;
    } cases[] = {
        {0, 2, {2, 3}},   // head: the next node becomes head and current
        {1, 1, {1, 3}},   // middle: the previous node becomes current
        {2, 2, {1, 2}},   // last: the previous node becomes current
    };
    for (const Case& c : cases) {
        NumberList l({1, 2, 3});
        // Index 0 gives null from HlLstGetNthElement, so the head has to be fetched by
        // HlLstGetFirstElt.
        HlLstElt* node = c.removeAt == 0 ? HlLstGetFirstElt(l.list) : HlLstGetNthElement(l.list, c.removeAt);
        // The returned item is the one now current, not the one taken out: removing 2 from 1, 2, 3
        // returns 1.
        void* item = HlLstRemoveElt(l.list, node);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(*static_cast<int*>(item), c.result) << "removing " << c.removeAt;
        EXPECT_EQ(l.Current(), c.result);
        EXPECT_EQ(HlLstGetCount(l.list), 2);
        EXPECT_EQ(l.Walk(), c.left);
    }
    NumberList single({7});
    HlLstGetFirst(single.list);
    // Null here means that the list has become empty, not that the removal failed.
    EXPECT_EQ(HlLstRemove(single.list), nullptr);
    EXPECT_EQ(HlLstGetCurrent(single.list), nullptr);
    EXPECT_EQ(HlLstRemove(single.list), nullptr) << "no current node: nothing changes";
    EXPECT_EQ(HlLstGetCount(single.list), 0);
}

TEST(HlLst, RemovingWhileWalkingForwardVisitsEveryItem) {
    NumberList l({1, 2, 3, 4, 5});
    std::vector<int> kept, seen;
    for (void* item = HlLstGetFirst(l.list); item;) {
        int v = *static_cast<int*>(item);
        seen.push_back(v);
        // Removing 2 moves the cursor back to 1, so the HlLstGetNext below yields 3 and nothing is
        // missed. This relies on the removed items 2 and 4 not being at the head: removing the
        // head makes its successor current, and the next step would pass over that successor.
        if (v % 2 == 0) {
            HlLstRemove(l.list);
        }
        item = HlLstGetNext(l.list);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(l.Walk(), (std::vector<int>{1, 3, 5}));
}

TEST(HlLst, CursorStopsAtEitherEnd) {
    NumberList l({1, 2, 3});
    HlLstGetFirst(l.list);
    HlLstGetNext(l.list);
    HlLstGetNext(l.list);
    // Running off the end returns null but leaves the cursor on 3, which is why the step back
    // gives 2.
    EXPECT_EQ(HlLstGetNext(l.list), nullptr);
    EXPECT_EQ(*static_cast<int*>(HlLstGetPrev(l.list)), 2) << "the item before the last, not the last";
    HlLstGetFirst(l.list);
    EXPECT_EQ(HlLstGetPrev(l.list), nullptr);
    EXPECT_EQ(l.Current(), 1);
}

TEST(HlLst, NthElementFollowsLinksFromTheHead) {
    NumberList l({10, 20, 30});
    HlLstGetFirst(l.list);
    // The lookup answers only for nodes after the head: with three nodes, indexes 1 and 2 are
    // valid, while 0 and 3 give null.
    EXPECT_EQ(HlLstGetNthElement(l.list, 0), nullptr);
    EXPECT_EQ(*static_cast<int*>(HlLstGetElementData(HlLstGetNthElement(l.list, 1))), 20);
    EXPECT_EQ(*static_cast<int*>(HlLstGetElementData(HlLstGetNthElement(l.list, 2))), 30);
    EXPECT_EQ(HlLstGetNthElement(l.list, 3), nullptr);
    EXPECT_EQ(HlLstGetNthElement(nullptr, 1), nullptr);
    EXPECT_EQ(l.Current(), 10) << "the cursor does not move";
}

TEST(HlLst, InsertGoesBeforeTheCursor) {
    int head = 0, mid = 15, tail = 99;
    NumberList l({10, 20});
    HlLstGetFirst(l.list);
    HlLstInsert(l.list, &head);
    // Comparing addresses shows that the list holds the caller's pointer and not a copy of the
    // number.
    EXPECT_EQ(l.list->head->data, &head);
    HlLstGetNext(l.list);  // 10
    HlLstGetNext(l.list);  // 20
    // The new node goes before the one passed in, so 15 lands between 10 and 20.
    HlLstElt* node = HlLstInsertAtPos(l.list, HlLstGetCurrent(l.list), &mid);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->data, &mid);
    HlLstElt* appended = HlLstInsertAtPos(l.list, nullptr, &tail);
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(appended->data, &tail) << "without a node the new node is appended and returned";
    EXPECT_EQ(l.Walk(), (std::vector<int>{0, 10, 15, 20, 99}));
    EXPECT_EQ(HlLstGetCount(l.list), 5);
}

// The destroy callback receives only the item, so the count has to be a global; each part of the
// test resets it before counting.
int g_destroyed = 0;
void CountDestroy(void*) { ++g_destroyed; }

TEST(HlLst, TerminateOnlyFreesAnEmptyListAndDestroyHandsItemsOver) {
    int a = 1, b = 2;
    HlLst* list = HlLstCreate();
    HlLstAdd(list, &a);
    // Getting the same pointer back means the list still holds an item and was not freed, so it
    // may be used further. Null, as after the removal below, means it is gone.
    EXPECT_EQ(HlLstTerminate(list), list);
    HlLstGetFirst(list);
    HlLstRemove(list);
    EXPECT_EQ(HlLstTerminate(list), nullptr);

    g_destroyed = 0;
    list = HlLstCreate();
    HlLstSetDestroyFunc(list, CountDestroy);
    EXPECT_EQ(HlLstGetDestroyFunc(list), CountDestroy);
    HlLstAdd(list, &a);
    HlLstAdd(list, &b);
    HlLstGetFirst(list);
    // With a destroy function set, removal hands over the removed item as well: a is counted here
    // and b by HlLstDestroy, which makes 2. The items are local variables, so the callback must
    // not free them.
    HlLstRemove(list);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(HlLstDestroy(list), nullptr);
    EXPECT_EQ(g_destroyed, 2);

    g_destroyed = 0;
    list = HlLstCreate();
    HlLstAdd(list, &a);
    // The function given here serves this call alone; none was set on the list beforehand.
    HlLstDestroyCustom(list, CountDestroy);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(HlLstDestroy(nullptr), nullptr);
    EXPECT_EQ(HlLstGetCount(nullptr), 0);
}

}  // namespace
