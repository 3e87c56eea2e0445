// The scene's own record: frame size, FrameBuffer, the layer and dirty lists and their locks.
// One per process, set up by EngineStart and never torn down. Only the scene's own files (and
// its tests) read it; code above the engine uses the scene's operations.
#pragma once

#include <cstdint>

#include "engine/foundation/geometry.h"
#include "engine/foundation/lock.h"
#include "engine/foundation/pooled_list.h"
#include "engine/raster/surface.h"
#include "engine/scene/compose.h"

namespace ql {

struct SceneState {
    int32_t width;
    int32_t height;
    Lock sceneLock;        // layer list and FrameBuffer during composition
    Lock dirtyLock;        // dirty list; may be taken under the scene lock, never the reverse
    PooledList layers;     // bottom layer first
    PooledList dirty;      // oldest entry first
    Pixel background;      // value of uncovered FrameBuffer pixels
    Pixel* frameBuffer;    // width × height, straight alpha
    bool ownsFrameBuffer;  // allocated by the engine rather than supplied by the caller
    PresentFn present;     // installed by the host; none presents nothing
};

SceneState& Scene();

// Frame size, locks, lists, background and FrameBuffer; ErrNoMemory when the buffer cannot be
// had. The size has been checked by the caller.
ResultCode SceneStateInit(int16_t width, int16_t height, Pixel* buffer);

void SceneSetPresent(PresentFn present);

}  // namespace ql
