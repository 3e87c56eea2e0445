/*
 * Exercises a doubly linked list that takes its nodes from one block of ten cache slots or from
 * the heap, and zero-fills them on hand-out. The fixture's tests append and remove Item nodes,
 * then compare walks in both directions, the slot flags and the live byte count with what they
 * expect. The count shows where a node came from: a cache node leaves it unchanged, a heap node
 * raises it by the node size. Tests outside the fixture build their own list for unusual node
 * sizes or a missing cache, and release its memory themselves.
 */
#include "engine/foundation/pooled_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/foundation/memory.h"

namespace ql {
namespace {

// Deriving from ListNode puts the links in front of the payload and lets the walks cast a node
// back to Item. That cast is valid only while the nodes on the list were created as Item.
struct Item : ListNode {
    int32_t value;
    uint8_t extra[6];
};

// Each test's list owns its memory until TearDown gives it back: the live byte count must then
// be where it started, which catches heap nodes that removal fails to release.
class PooledListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Taken before PooledListInit, because the cache block it allocates counts as live bytes
        // and is freed again in TearDown.
        baseline_ = MemLiveBytes();
        PooledListInit(&list_, sizeof(Item));
    }
    void TearDown() override {
        // The nodes go first and the cache block last: cache nodes lie inside that block, so
        // freeing it earlier would leave the list walking released memory.
        while (PooledListFirst(&list_) != nullptr)
            PooledListRemove(&list_, PooledListFirst(&list_));
        EXPECT_EQ(PooledListCount(&list_), 0);
        MemFree(list_.cacheSlots[0]);  // the cache block starts at slot 0
        EXPECT_EQ(MemLiveBytes(), baseline_);
    }

    Item* Append(int32_t value) {
        Item* item = PooledListAppendNewAs<Item>(&list_);
        if (item != nullptr) item->value = value;
        return item;
    }
    // Compares addresses only, so it says nothing about whether the slot is in use. The index is
    // written on a match alone; otherwise the caller's value stays.
    bool IsCacheSlot(const ListNode* node, int* index = nullptr) const {
        for (int i = 0; i < kPooledListCacheSlots; ++i) {
            if (list_.cacheSlots[i] == node) {
                if (index != nullptr) *index = i;
                return true;
            }
        }
        return false;
    }
    std::vector<int32_t> ValuesHeadToTail() const {
        std::vector<int32_t> values;
        for (ListNode* n = PooledListFirst(&list_); n != nullptr; n = PooledListNext(n)) {
            values.push_back(static_cast<Item*>(n)->value);
        }
        return values;
    }
    // Follows the prev links, while ValuesHeadToTail follows next. Comparing both catches a node
    // that was relinked in one direction only.
    std::vector<int32_t> ValuesTailToHead() const {
        std::vector<int32_t> values;
        for (ListNode* n = PooledListLast(&list_); n != nullptr; n = PooledListPrev(n)) {
            values.push_back(static_cast<Item*>(n)->value);
        }
        return values;
    }
    // Everything behind the links; the links themselves are set when the node is linked.
    static bool PayloadIsZero(const Item* item) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(item);
        // Runs to sizeof(Item), so padding behind the last member must be zero as well.
        for (size_t i = sizeof(ListNode); i < sizeof(Item); ++i) {
            if (bytes[i] != 0) return false;
        }
        return true;
    }

    PooledList list_{};
    int32_t baseline_ = 0;
};

TEST_F(PooledListTest, FreshListIsEmptyWithAllSlotsFree) {
    EXPECT_EQ(PooledListCount(&list_), 0);
    EXPECT_EQ(PooledListFirst(&list_), nullptr);
    EXPECT_EQ(PooledListLast(&list_), nullptr);
    EXPECT_EQ(PooledListNext(nullptr), nullptr);
    EXPECT_EQ(PooledListPrev(nullptr), nullptr);
    EXPECT_EQ(list_.nodeSize, sizeof(Item));
    for (int i = 0; i < kPooledListCacheSlots; ++i) EXPECT_EQ(list_.cacheInUse[i], 0) << i;
}

TEST(PooledListCacheTest, SlotsAreCarvedFromOneBlockAtTheSizeRoundedUpToFourBytes) {
    struct Case {
        uint32_t nodeSize, stride;
    };
    // Rounding up to a multiple of four turns 18 into 20, so that block takes 200 bytes and slot 3
    // starts at byte 60. 16 and 32 are multiples already and stay as they are.
    for (const Case c : {Case{16, 16}, Case{18, 20}, Case{26, 28}, Case{32, 32}, Case{33, 36}}) {
        const int32_t before = MemLiveBytes();
        PooledList list{};
        PooledListInit(&list, c.nodeSize);
        EXPECT_EQ(MemLiveBytes(), before + static_cast<int32_t>(10 * c.stride)) << c.nodeSize;
        const auto* block = reinterpret_cast<const uint8_t*>(list.cacheSlots[0]);
        for (int i = 0; i < kPooledListCacheSlots; ++i) {
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(list.cacheSlots[i]), block + i * c.stride)
                << c.nodeSize << " slot " << i;
        }
        // No node was appended, so the block is all there is to release.
        MemFree(list.cacheSlots[0]);
        EXPECT_EQ(MemLiveBytes(), before);
    }
}

TEST_F(PooledListTest, TenCacheNodesInSlotOrderThenHeapNodesAllZeroFilled) {
    // Dirty the cache block so that zero-filling on hand-out is what makes the nodes clean.
    std::memset(list_.cacheSlots[0], 0xCD, 10 * ((sizeof(Item) + 3) & ~size_t{3}));
    std::vector<Item*> items;
    for (int i = 0; i < 12; ++i) {
        // Sampled anew in each round, so the checks below measure this one append: no bytes for
        // the first ten, sizeof(Item) for the last two.
        const int32_t before = MemLiveBytes();
        // Called directly because Append would store a value before the zero check could look at
        // the payload.
        Item* item = PooledListAppendNewAs<Item>(&list_);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(PayloadIsZero(item)) << i;
        EXPECT_EQ(item->next, nullptr) << i;
        EXPECT_EQ(item->prev, i == 0 ? nullptr : items.back()) << i;
        if (i < 10) {
            EXPECT_EQ(item, list_.cacheSlots[i]) << i;
            EXPECT_EQ(list_.cacheInUse[i], 1) << i;
            EXPECT_EQ(MemLiveBytes(), before);
        } else {
            EXPECT_FALSE(IsCacheSlot(item)) << i;
            EXPECT_EQ(MemLiveBytes(), before + static_cast<int32_t>(sizeof(Item)));
        }
        item->value = i;
        items.push_back(item);
    }
    EXPECT_EQ(PooledListCount(&list_), 12);
    EXPECT_EQ(ValuesHeadToTail(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(ValuesTailToHead(), (std::vector<int32_t>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST_F(PooledListTest, TheCountAndNotTheFreeSlotsDecidesBetweenCacheAndHeap) {
    std::vector<Item*> items;
    for (int i = 0; i < 11; ++i) items.push_back(Append(i));  // ten cache nodes, one heap node
    ASSERT_FALSE(IsCacheSlot(items[10]));

    PooledListRemove(&list_, items[3]);  // frees slot 3, count 10
    EXPECT_EQ(list_.cacheInUse[3], 0);
    // Slot 3 is free, but ten nodes are still on the list, so this one comes from the heap and the
    // slot stays unused.
    Item* fromHeap = Append(100);
    EXPECT_FALSE(IsCacheSlot(fromHeap));
    EXPECT_EQ(list_.cacheInUse[3], 0);

    PooledListRemove(&list_, items[7]);  // frees slot 7
    PooledListRemove(&list_, fromHeap);  // count 9 before the next append
    // Sampled after both removals, since removing fromHeap releases heap bytes and would hide what
    // the append does.
    const int32_t before = MemLiveBytes();
    Item* reused = Append(101);
    int slot = -1;
    EXPECT_TRUE(IsCacheSlot(reused, &slot));
    EXPECT_EQ(slot, 3);  // the lowest free slot
    EXPECT_EQ(MemLiveBytes(), before);
    EXPECT_EQ(ValuesHeadToTail(), (std::vector<int32_t>{0, 1, 2, 4, 5, 6, 8, 9, 10, 101}));
}

TEST_F(PooledListTest, ReusedSlotIsZeroFilledAgain) {
    Item* first = Append(7);
    ASSERT_NE(first, nullptr);
    // Together with the value 7 this leaves nonzero bytes in the slot, so a hand-out that skipped
    // the zero fill would show.
    std::memset(first->extra, 0xEE, sizeof first->extra);
    PooledListRemove(&list_, first);
    Item* again = PooledListAppendNewAs<Item>(&list_);
    // The list is empty again, so the lowest free slot is the one just given back.
    ASSERT_EQ(again, first);
    EXPECT_TRUE(PayloadIsZero(again));
    EXPECT_EQ(again->value, 0);
}

TEST_F(PooledListTest, RemovingHeadTailMiddleAndOnlyNodeKeepsLinksConsistent) {
    struct Case {
        int remove;  // index among five nodes 0..4
        std::vector<int32_t> left;
    };
    // Head, tail and middle in turn, since removing each changes different links: an end node
    // moves first or last, the middle one joins its two neighbours.
    const Case cases[] = {{0, {1, 2, 3, 4}}, {4, {0, 1, 2, 3}}, {2, {0, 1, 3, 4}}};
    for (const Case& c : cases) {
        std::vector<Item*> items;
        for (int i = 0; i < 5; ++i) items.push_back(Append(i));
        PooledListRemove(&list_, items[c.remove]);
        EXPECT_EQ(PooledListCount(&list_), 4);
        EXPECT_EQ(ValuesHeadToTail(), c.left);
        std::vector<int32_t> reversed(c.left.rbegin(), c.left.rend());
        EXPECT_EQ(ValuesTailToHead(), reversed);
        EXPECT_EQ(PooledListPrev(PooledListFirst(&list_)), nullptr);
        EXPECT_EQ(PooledListNext(PooledListLast(&list_)), nullptr);
        // Empties the list for the next case, which expects exactly four nodes after its own five
        // appends and one removal.
        while (PooledListFirst(&list_) != nullptr) {
            PooledListRemove(&list_, PooledListFirst(&list_));
        }
    }
    Item* only = Append(9);
    PooledListRemove(&list_, only);
    EXPECT_EQ(PooledListFirst(&list_), nullptr);
    EXPECT_EQ(PooledListLast(&list_), nullptr);
    EXPECT_EQ(PooledListCount(&list_), 0);
}

TEST_F(PooledListTest, RemovingNoneChangesNothing) {
    Append(1);
    Append(2);
    PooledListRemove(&list_, nullptr);
    EXPECT_EQ(PooledListCount(&list_), 2);
    EXPECT_EQ(ValuesHeadToTail(), (std::vector<int32_t>{1, 2}));
}

TEST(PooledListWithoutCacheTest, EveryNodeComesFromTheHeap) {
    // The state a list is left in when its cache block could not be allocated.
    const int32_t baseline = MemLiveBytes();
    PooledList list{};
    // PooledListInit is not called here, so the node size has to be set by hand; the slot pointers
    // stay null from the value initialisation.
    list.nodeSize = sizeof(Item);
    for (int i = 0; i < 3; ++i) {
        ListNode* node = PooledListAppendNew(&list);
        ASSERT_NE(node, nullptr);
    }
    EXPECT_EQ(MemLiveBytes(), baseline + 3 * static_cast<int32_t>(sizeof(Item)));
    while (PooledListFirst(&list) != nullptr) PooledListRemove(&list, PooledListFirst(&list));
    EXPECT_EQ(MemLiveBytes(), baseline);
}

TEST(PooledListBadNodeSizeTest, NodeSmallerThanItsLinksIsRefused) {
    const int32_t baseline = MemLiveBytes();
    // The last value is one byte short of the links, the largest size that must still be refused.
    for (const uint32_t size : {0u, 1u, static_cast<uint32_t>(sizeof(ListNode)) - 1}) {
        PooledList list{};
        PooledListInit(&list, size);
        EXPECT_EQ(PooledListAppendNew(&list), nullptr) << size;
        EXPECT_EQ(PooledListCount(&list), 0);
        EXPECT_EQ(PooledListFirst(&list), nullptr);
        // Works whether or not PooledListInit made a block, because MemFree accepts null.
        MemFree(list.cacheSlots[0]);
    }
    EXPECT_EQ(MemLiveBytes(), baseline);
}

TEST(PooledListBadNodeSizeTest, HugeNodeSizeGivesNoCacheAndNoNodes) {
    PooledList list{};
    // In 32 bits 0xFFFFFFFF + 3 wraps to 2, and rounding that down to a multiple of four gives a
    // stride of 0.
    PooledListInit(&list, 0xFFFFFFFFu);  // the stride must not wrap to a tiny block
    for (int i = 0; i < kPooledListCacheSlots; ++i) EXPECT_EQ(list.cacheSlots[i], nullptr);
    EXPECT_EQ(PooledListAppendNew(&list), nullptr);
    EXPECT_EQ(PooledListCount(&list), 0);
}

}  // namespace
}  // namespace ql
