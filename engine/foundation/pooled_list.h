// PooledList: a doubly linked list of fixed-size nodes owned by the list. Ten node slots carved
// from one block are handed out before the heap is touched, so short lists cost no allocation.
#pragma once

#include <cstdint>

namespace ql {

// Every node record begins with these links (owners derive their record from it).
struct ListNode {
    ListNode* next;  // toward the tail (newer)
    ListNode* prev;  // toward the head (older)
};

inline constexpr int kPooledListCacheSlots = 10;

struct PooledList {
    ListNode* first;
    ListNode* last;
    int32_t count;
    uint32_t nodeSize;
    ListNode* cacheSlots[kPooledListCacheSlots];
    uint8_t cacheInUse[kPooledListCacheSlots];
};

void PooledListInit(PooledList* list, uint32_t nodeSize);
// A zero-filled node linked at the tail, or none when no memory can be had or the node size is
// smaller than the links.
ListNode* PooledListAppendNew(PooledList* list);
void PooledListRemove(PooledList* list, ListNode* node);
ListNode* PooledListFirst(const PooledList* list);
ListNode* PooledListLast(const PooledList* list);
ListNode* PooledListNext(const ListNode* node);
ListNode* PooledListPrev(const ListNode* node);
int32_t PooledListCount(const PooledList* list);

// Typed access for owners whose node record derives from ListNode.
template <class Node>
Node* PooledListAppendNewAs(PooledList* list) {
    return static_cast<Node*>(PooledListAppendNew(list));
}

}  // namespace ql
