// The dirty list: rectangles of the FrameBuffer that no longer match the scene, each with the
// layer that added it.
#pragma once

#include "engine/foundation/geometry.h"
#include "engine/foundation/pooled_list.h"

namespace ql {

struct Layer;

struct DirtyEntry : ListNode {
    Rect16 rect;   // not clipped to the frame
    Layer* owner;  // none for merged entries and entries of destroyed layers
};

// Takes the dirty lock.
void DirtyAdd(const Rect16* rect, Layer* owner);
void DirtyForgetLayer(Layer* layer);
// The caller holds the dirty lock.
void DirtyClear();
void DirtyMerge();

}  // namespace ql
