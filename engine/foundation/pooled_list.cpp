/*
 * Links and unlinks nodes whose storage comes either from the cache block made by PooledListInit
 * or from a MemAlloc block of their own. Appending prefers a cache slot, and removal finds out by
 * address which kind a node is. PooledListInit must run first, because it sets the links, the
 * count and the slot table that the other functions rely on.
 */
#include "engine/foundation/pooled_list.h"

#include <cstring>

#include "engine/foundation/memory.h"

namespace ql {
namespace {

// Takes the first free cache slot; none when every slot is in use or the cache is missing.
ListNode* TakeCacheSlot(PooledList* list) {
    for (int i = 0; i < kPooledListCacheSlots; ++i) {
        if (list->cacheInUse[i] == 0 && list->cacheSlots[i] != nullptr) {
            list->cacheInUse[i] = 1;
            return list->cacheSlots[i];
        }
    }
    return nullptr;
}

// Gives the slot back if the node is one. False means the node has its own block, which the caller
// must free; a slot lies inside the shared block and must never reach MemFree.
bool ReturnCacheSlot(PooledList* list, const ListNode* node) {
    for (int i = 0; i < kPooledListCacheSlots; ++i) {
        if (list->cacheInUse[i] != 0 && list->cacheSlots[i] == node) {
            list->cacheInUse[i] = 0;
            return true;
        }
    }
    return false;
}

}  // namespace

void PooledListInit(PooledList* list, uint32_t nodeSize) {
    list->nodeSize = nodeSize;
    list->first = nullptr;
    list->last = nullptr;
    list->count = 0;
    // Rounds up to a multiple of 4, so 18 becomes 20 and the block takes 200 bytes. The 64-bit
    // arithmetic cannot wrap even for the largest nodeSize.
    const uint64_t stride = (static_cast<uint64_t>(nodeSize) + 3u) & ~uint64_t{3};
    const uint64_t blockBytes = stride * kPooledListCacheSlots;
    auto* block = blockBytes <= 0x7FFFFFFF
                      ? static_cast<unsigned char*>(MemAlloc(static_cast<int32_t>(blockBytes)))
                      : nullptr;
    for (int i = 0; i < kPooledListCacheSlots; ++i) {
        // Without a block the slots stay null and appending falls back to the heap.
        list->cacheSlots[i] =
            block != nullptr ? reinterpret_cast<ListNode*>(block + i * stride) : nullptr;
        list->cacheInUse[i] = 0;
    }
}

ListNode* PooledListAppendNew(PooledList* list) {
    // A node too small for its own links would be linked by writing past its end.
    if (list->nodeSize < sizeof(ListNode)) return nullptr;
    // With ten or more nodes the search is skipped even if a slot has come free: removing a cached
    // node from eleven leaves ten, and the next append still uses the heap.
    ListNode* node = list->count < kPooledListCacheSlots ? TakeCacheSlot(list) : nullptr;
    if (node == nullptr) {
        if (list->nodeSize > 0x7FFFFFFF) return nullptr;
        node = static_cast<ListNode*>(MemAlloc(static_cast<int32_t>(list->nodeSize)));
        if (node == nullptr) return nullptr;
    }
    // Reused slots hold old data and MemAlloc does not clear, so this also supplies the null links
    // a new tail needs.
    std::memset(static_cast<void*>(node), 0, list->nodeSize);
    if (list->last == nullptr) {
        list->first = node;
    } else {
        list->last->next = node;
        node->prev = list->last;
    }
    list->last = node;
    list->count += 1;
    return node;
}

void PooledListRemove(PooledList* list, ListNode* node) {
    if (node == nullptr) return;
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    } else {
        list->last = node->prev;
    }
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        list->first = node->next;
    }
    if (list->count > 0) list->count -= 1;
    if (!ReturnCacheSlot(list, node)) MemFree(node);
}

ListNode* PooledListFirst(const PooledList* list) {
    return list->first;
}

ListNode* PooledListLast(const PooledList* list) {
    return list->last;
}

ListNode* PooledListNext(const ListNode* node) {
    return node != nullptr ? node->next : nullptr;
}

ListNode* PooledListPrev(const ListNode* node) {
    return node != nullptr ? node->prev : nullptr;
}

int32_t PooledListCount(const PooledList* list) {
    return list->count;
}

}  // namespace ql
