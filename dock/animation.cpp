// The dock's animations. Every step works from the timer's `step` and `steps` alone, so a late
// tick that skips steps still lands on the right picture and the last step always comes.
#include "dock/animation.h"

#include <algorithm>

#include "dock/config.h"
#include "dock/context.h"
#include "dock/scene.h"
#include "engine/raster/blit.h"
#include "engine/scene/dirty_list.h"
#include "engine/scene/layer.h"
#include "engine/runtime/timers.h"

namespace ql {

namespace {

Surface* IconLayerSurface() {
    Surface* surface = nullptr;
    LayerGetSurface(&surface, DockContextInstance().iconLayer);
    return surface;
}

// Clears an Icon Layer rectangle and marks it, in window coordinates, for recomposition.
void ClearIconRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    DockContext& ctx = DockContextInstance();
    Rect16 rect;
    RectSet(&rect, left, top, right, bottom);
    SurfaceClear(IconLayerSurface(), &rect);
    if (ctx.iconLayer == nullptr) return;
    RectOffset(&rect, ctx.iconLayer->rect.left, ctx.iconLayer->rect.top);
    DirtyAdd(&rect, ctx.iconLayer);
}

}  // namespace

// The icons grow out of the baseline one after another, left to right; each takes half the
// animation's steps to rise.
void DockRiseStep(AnimTimer* timer, uintptr_t) {
    const DockConfig& config = DockConfigInstance();
    DockContext& ctx = DockContextInstance();
    const int32_t n = config.iconCount;
    const int32_t m = config.iconMinSize;
    const int32_t big = config.iconMaxSize;
    const int32_t rowWidth = m * n;
    const int32_t x0 = (config.windowWidth - rowWidth) / 2;
    const int32_t k = timer->step;
    const int32_t steps = timer->steps;

    ClearIconRect(x0, big - m, x0 + rowWidth, big + config.panelHeight / 2);
    const int32_t riseSteps = (steps * 500) / 1000;
    Surface* layer = IconLayerSurface();
    for (int32_t i = 0; i < n && ctx.restIcons != nullptr && riseSteps > 0; ++i) {
        const int32_t start = ((steps - riseSteps) * i) / n;
        const int32_t height = std::clamp(((k - start) * m) / riseSteps, 0, m);
        Rect16 dst;
        RectSet(&dst, x0 + i * m, big - height, x0 + (i + 1) * m, big);
        SurfaceBlit(layer, ctx.restIcons[i], &dst, nullptr);
    }
    DockDrawReflection(rowWidth, x0);

    if (k >= steps) {
        TimerDestroy(timer);
        ctx.state = Resting;
    }
}

}  // namespace ql
