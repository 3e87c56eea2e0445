#include "engine/scene/scene_state.h"

#include "engine/foundation/memory.h"
#include "engine/scene/dirty_list.h"
#include "engine/scene/frame_extents.h"
#include "engine/scene/layer.h"

namespace ql {
namespace {

SceneState g_scene{};
bool g_listsReady = false;

// Locks and lists are made once: a start that failed later on and is tried again reuses them.
void InitLocksAndLists(SceneState& s) {
    if (g_listsReady) return;
    LockCreate(&s.sceneLock);
    LockCreate(&s.dirtyLock);
    PooledListInit(&s.layers, sizeof(Layer));
    PooledListInit(&s.dirty, sizeof(DirtyEntry));
    g_listsReady = true;
}

}  // namespace

SceneState& Scene() { return g_scene; }

ResultCode SceneStateInit(int16_t width, int16_t height, Pixel* buffer) {
    SceneState& s = g_scene;
    s.width = width;
    s.height = height;
    InitLocksAndLists(s);
    s.background = kClearPixel;
    FrameExtentsReset(height);
    if (s.ownsFrameBuffer) {
        MemFree(s.frameBuffer);
        s.frameBuffer = nullptr;
        s.ownsFrameBuffer = false;
    }
    if (buffer != nullptr) {
        s.frameBuffer = buffer;
        s.ownsFrameBuffer = false;
        return ResultOk;
    }
    // width and height are at most 32767, so the product × 4 stays below 2^32 but not 2^31.
    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    if (bytes > 0x7FFFFFFF) return ErrNoMemory;
    s.frameBuffer = static_cast<Pixel*>(MemAlloc(static_cast<int32_t>(bytes)));
    if (s.frameBuffer == nullptr) return ErrNoMemory;
    s.ownsFrameBuffer = true;
    return ResultOk;
}

void SceneSetPresent(PresentFn present) { g_scene.present = present; }

}  // namespace ql
