#include "engine/scene/dirty_list.h"

#include <algorithm>

#include "engine/foundation/lock.h"
#include "engine/scene/scene_state.h"

namespace ql {
namespace {

DirtyEntry* Entry(ListNode* node) {
    return static_cast<DirtyEntry*>(node);
}

Rect16 WholeFrame() {
    const SceneState& s = Scene();
    Rect16 r;
    RectSet(&r, 0, 0, s.width, s.height);
    return r;
}

bool Contains(const Rect16* outer, const Rect16* inner) {
    return outer->left <= inner->left && outer->top <= inner->top && outer->right >= inner->right &&
           outer->bottom >= inner->bottom;
}

DirtyEntry* AppendEntry(const Rect16* rect, Layer* owner) {
    DirtyEntry* e = PooledListAppendNewAs<DirtyEntry>(&Scene().dirty);
    if (e == nullptr) return nullptr;
    e->rect = *rect;
    e->owner = owner;
    return e;
}

// Dirty lock held. An area that cannot be recorded is covered by the whole frame instead:
// emptying the list hands its nodes back, so the one entry then needed comes from the list's
// own cache rather than the exhausted heap.
void AppendOrCoverAll(const Rect16* rect, Layer* owner) {
    if (AppendEntry(rect, owner) != nullptr) return;
    const Rect16 whole = WholeFrame();
    DirtyClear();
    AppendEntry(&whole, nullptr);
}

bool AbsorbedByOwnEntry(const Rect16* rect, const Layer* owner) {
    for (ListNode* n = PooledListLast(&Scene().dirty); n != nullptr; n = PooledListPrev(n)) {
        if (Entry(n)->owner == owner && Contains(&Entry(n)->rect, rect)) return true;
    }
    return false;
}

void Remove(ListNode* node) {
    PooledListRemove(&Scene().dirty, node);
}

Rect16 Bounds(const Rect16* a, const Rect16* b) {
    return Rect16{std::min(a->left, b->left), std::min(a->top, b->top),
                  std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
}

// Compares P with every later entry. True when P or Q was replaced and the pass must start
// again from the oldest entry; false when P overlaps nothing after it any more.
bool ResolveAgainstLater(ListNode* p) {
    ListNode* q = PooledListNext(p);
    while (q != nullptr) {
        ListNode* after = PooledListNext(q);
        const Rect16* pr = &Entry(p)->rect;
        const Rect16* qr = &Entry(q)->rect;
        Rect16 overlap;
        if (RectEqual(pr, qr)) {
            Remove(q);
        } else if (!RectIntersect(pr, qr, &overlap)) {
            // disjoint: keep both
        } else if (RectEqual(&overlap, pr)) {
            Remove(p);
            return true;
        } else if (RectEqual(&overlap, qr)) {
            Remove(q);
        } else {
            // Cut the overlap out of whichever rectangle sticks out on one side only; a
            // bounding rectangle, which may add area, is the last resort.
            Rect16 replacement;
            if (RectSubtractAligned(pr, &overlap, &replacement)) {
                Remove(p);
            } else if (RectSubtractAligned(qr, &overlap, &replacement)) {
                Remove(q);
            } else {
                replacement = Bounds(pr, qr);
                Remove(p);
                Remove(q);
            }
            AppendOrCoverAll(&replacement, nullptr);
            return true;
        }
        q = after;
    }
    return false;
}

}  // namespace

void DirtyAdd(const Rect16* rect, Layer* owner) {
    if (rect == nullptr) return;
    const LockGuard guard(Scene().dirtyLock);
    const Rect16 whole = WholeFrame();
    if (RectEqual(rect, &whole)) {
        DirtyClear();
        AppendOrCoverAll(rect, owner);
    } else if (!AbsorbedByOwnEntry(rect, owner)) {
        AppendOrCoverAll(rect, owner);
    }
}

void DirtyForgetLayer(Layer* layer) {
    if (layer == nullptr) return;
    SceneState& s = Scene();
    const LockGuard guard(s.dirtyLock);
    for (ListNode* n = PooledListFirst(&s.dirty); n != nullptr; n = PooledListNext(n)) {
        if (Entry(n)->owner == layer) Entry(n)->owner = nullptr;
    }
}

void DirtyClear() {
    PooledList* list = &Scene().dirty;
    while (PooledListFirst(list) != nullptr) PooledListRemove(list, PooledListFirst(list));
}

void DirtyMerge() {
    PooledList* list = &Scene().dirty;
    if (PooledListCount(list) <= 1) return;
    ListNode* p = PooledListFirst(list);
    while (p != nullptr) {
        p = ResolveAgainstLater(p) ? PooledListFirst(list) : PooledListNext(p);
    }
}

}  // namespace ql
