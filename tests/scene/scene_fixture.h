// Helpers shared by the scene tests: the engine started once at a small frame, snapshots of
// the dirty and layer lists, and a cleared dirty list.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/foundation/lock.h"
#include "engine/runtime/engine.h"
#include "engine/scene/dirty_list.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene_state.h"

namespace ql::fixture {

inline constexpr int kFrameW = 160, kFrameH = 100;

// One dirty entry as the tests compare it.
struct Dirty {
    Rect16 rect;
    Layer* owner;
};

inline bool operator==(const Dirty& a, const Dirty& b) {
    return RectEqual(&a.rect, &b.rect) && a.owner == b.owner;
}

inline std::ostream& operator<<(std::ostream& os, const Dirty& d) {
    return os << "(" << d.rect.left << "," << d.rect.top << "," << d.rect.right << ","
              << d.rect.bottom << " @" << d.owner << ")";
}

inline Rect16 R(int l, int t, int r, int b) {
    Rect16 out;
    RectSet(&out, l, t, r, b);
    return out;
}

// The dirty list, oldest entry first.
inline std::vector<Dirty> DirtyEntries() {
    std::vector<Dirty> out;
    for (ListNode* n = PooledListFirst(&Scene().dirty); n != nullptr; n = PooledListNext(n)) {
        out.push_back({static_cast<DirtyEntry*>(n)->rect, static_cast<DirtyEntry*>(n)->owner});
    }
    return out;
}

// The layer list, bottom layer first.
inline std::vector<Layer*> Layers() {
    std::vector<Layer*> out;
    for (ListNode* n = PooledListFirst(&Scene().layers); n != nullptr; n = PooledListNext(n)) {
        out.push_back(static_cast<Layer*>(n));
    }
    return out;
}

inline void ClearDirty() {
    LockAcquire(Scene().dirtyLock);
    DirtyClear();
    LockRelease(Scene().dirtyLock);
}

// The engine cannot be stopped: every suite starts it at the same frame size.
inline void StartEngineOnce() {
    ASSERT_EQ(EngineStart(kFrameW, kFrameH, nullptr), ResultOk);
    ASSERT_EQ(Scene().width, kFrameW);
}

}  // namespace ql::fixture
