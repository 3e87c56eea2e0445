// The dock's scene: the resting copies of the icons and the layers, built once, and their
// release for tests and tools that build more than one.
#include "dock/scene.h"

#include <algorithm>
#include <vector>

#include "dock/animation.h"
#include "dock/config.h"
#include "dock/context.h"
#include "dock/row_drawing.h"
#include "dock/title.h"
#include "engine/foundation/memory.h"
#include "engine/raster/effects.h"
#include "engine/raster/stretch.h"
#include "engine/runtime/timers.h"
#include "engine/scene/compose.h"
#include "engine/scene/layer.h"

namespace ql {

namespace {

constexpr uint8_t kRestSharpenStrength = 150;

int32_t g_restIconCount = 0;  // entries of restIcons, for the release

// An m × m resting copy: the icon fitted into the scratch, then sharpened. An icon without an
// image gets a transparent copy rather than whatever the scratch still holds.
Surface* MakeRestingCopy(Surface* icon, Surface* scratch, int32_t size) {
    Surface* copy = nullptr;
    SurfaceCreate(&copy, size, size);
    SurfaceSetBlendMode(copy, BlendCopy);
    if (icon == nullptr || copy == nullptr) return copy;
    SurfaceStretchBlit(scratch, icon, nullptr, nullptr);
    SurfaceSharpenBlit(copy, scratch, nullptr, nullptr, kRestSharpenStrength);
    SurfaceSetFilter(icon, FilterBilinear);  // every later scaled drawing samples bilinearly
    return copy;
}

void BuildRestingCopies(const DockGeometry& g) {
    DockContext& ctx = DockContextInstance();
    const DockSkin& skin = DockSkinInstance();
    const int32_t n = std::max(g.count, 0);
    ctx.restIcons = static_cast<Surface**>(MemAlloc(n * static_cast<int32_t>(sizeof(Surface*))));
    if (ctx.restIcons == nullptr) return;
    std::fill(ctx.restIcons, ctx.restIcons + n, nullptr);
    g_restIconCount = n;
    Surface* scratch = nullptr;
    SurfaceCreate(&scratch, g.restSize, g.restSize);
    SurfaceSetBlendMode(scratch, BlendCopy);
    for (int32_t i = 0; i < n; ++i) {
        Surface* icon = skin.icons != nullptr ? skin.icons[i] : nullptr;
        ctx.restIcons[i] = MakeRestingCopy(icon, scratch, g.restSize);
    }
    SurfaceDestroy(scratch);
}

Layer* CreateLayer(int32_t id, const char* name, Rect16 rect) {
    Layer* layer = nullptr;
    LayerCreate(&layer, id, name, &rect);
    return layer;
}

}  // namespace

void DockBuildScene() {
    DockContext& ctx = DockContextInstance();
    const DockGeometry& g = DockGetGeometry();
    BuildRestingCopies(g);

    ctx.panelLayer = CreateLayer(0, "Panel Layer", g.panelLayer);
    // Copy mode makes the panel opaque to the compositor: its alpha is the window's.
    SurfaceSetBlendMode(DockLayerSurface(ctx.panelLayer), BlendCopy);
    DockDrawRestingPanel();

    ctx.iconLayer = CreateLayer(1, "Icon Layer", g.iconLayer);

    // A rise that cannot start leaves the row drawn at rest, never a dock stuck in Rising.
    DockStartRising();
    SceneRedrawAll();
}

void DockSceneRelease() {
    DockContext& ctx = DockContextInstance();
    DockReleaseTitle();
    // The dock is the engine's only user of timers: every one left is an animation of ours.
    std::vector<AnimTimer*> timers;
    for (ListNode* node = PooledListFirst(TimerList()); node != nullptr;
         node = PooledListNext(node)) {
        auto* timer = static_cast<AnimTimer*>(node);
        if (timer->removed == 0) timers.push_back(timer);
    }
    for (AnimTimer* timer : timers) TimerDestroy(timer);

    if (ctx.iconLayer != nullptr) LayerDestroy(ctx.iconLayer);
    if (ctx.panelLayer != nullptr) LayerDestroy(ctx.panelLayer);
    if (ctx.restIcons != nullptr) {
        for (int32_t i = 0; i < g_restIconCount; ++i) {
            if (ctx.restIcons[i] != nullptr) SurfaceDestroy(ctx.restIcons[i]);
        }
        MemFree(ctx.restIcons);
    }
    g_restIconCount = 0;
    ctx = DockContext{};
}

}  // namespace ql
