// The dock's scene: resting copies of the icons, the three layers and the drawing steps shared by
// the magnification and the animations (panel, reflection, resting row).
#include "dock/scene.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dock/animation.h"
#include "dock/config.h"
#include "dock/context.h"
#include "dock/title.h"
#include "engine/foundation/memory.h"
#include "engine/raster/blit.h"
#include "engine/raster/effects.h"
#include "engine/raster/stretch.h"
#include "engine/runtime/timers.h"
#include "engine/scene/compose.h"
#include "engine/scene/dirty_list.h"
#include "engine/scene/layer.h"

namespace ql {

namespace {

constexpr uint8_t kRestSharpenStrength = 150;

int32_t g_restIconCount = 0;  // entries of restIcons, for the release

int32_t WidthOf(const Surface* s) {
    return s != nullptr ? s->width : 0;
}

// The resting row's panel: both caps and the middle under every resting slot.
int32_t RestingPanelWidth(const DockGeometry& g) {
    return g.leftCap + g.rightCap + g.restSize * g.count;
}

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

// Repeats the first `seed` columns of [left, right) over the rest of each of the first `rows`
// rows, doubling the copied run.
void RepeatColumns(Surface* s, int32_t left, int32_t right, int32_t seed, int32_t rows) {
    const int32_t total = right - left;
    for (int32_t y = 0; y < rows; ++y) {
        Pixel* row = s->pixels + static_cast<size_t>(y) * static_cast<size_t>(s->width) + left;
        for (int32_t filled = seed; filled < total;) {
            const int32_t chunk = std::min(filled, total - filled);
            std::memcpy(row + filled, row, static_cast<size_t>(chunk) * sizeof(Pixel));
            filled += chunk;
        }
    }
}

// The panel's middle piece tiled over `rect`, on a cleared panel except left of the rect and
// from its right edge on, which are cleared here. A tile drawn onto cleared pixels comes out
// the same wherever it lands, so only the first is drawn and the rest of each row copies it.
void DrawPanelMiddle(Surface* panel, const Surface* middle, const Rect16& rect) {
    const int32_t tile = middle != nullptr ? middle->width : 0;
    const bool inside = rect.left >= 0 && rect.right <= panel->width && rect.top == 0 &&
                        rect.bottom >= panel->height;
    if (tile <= 0 || !inside || rect.right - rect.left <= tile) {
        SurfaceClear(panel, nullptr);
        SurfaceTileBlit(panel, middle, &rect, nullptr);
        return;
    }
    Rect16 part;
    RectSet(&part, 0, 0, rect.left + tile, panel->height);
    SurfaceClear(panel, &part);
    RectSet(&part, rect.right, 0, panel->width, panel->height);
    SurfaceClear(panel, &part);
    RectSet(&part, rect.left, rect.top, rect.left + tile, rect.bottom);
    SurfaceTileBlit(panel, middle, &part, nullptr);
    RepeatColumns(panel, rect.left, rect.right, tile, panel->height);
}

Layer* CreateLayer(int32_t id, const char* name, int32_t left, int32_t top, int32_t right,
                   int32_t bottom) {
    Rect16 rect;
    RectSet(&rect, left, top, right, bottom);
    Layer* layer = nullptr;
    LayerCreate(&layer, id, name, &rect);
    return layer;
}

}  // namespace

DockGeometry DockGetGeometry() {
    const DockConfig& c = DockConfigInstance();
    const DockSkin& skin = DockSkinInstance();
    DockGeometry g{};
    g.count = c.iconCount;
    g.restSize = c.iconMinSize;
    g.magnified = c.iconMaxSize;
    g.spread = c.iconSpread;
    g.reach = (c.iconSpread + 1) / 2;
    g.extra = c.extraWidth;
    g.panelHeight = c.panelHeight;
    g.panelBorder = c.panelBorder;
    g.leftCap = WidthOf(skin.panelLeft);
    g.rightCap = WidthOf(skin.panelRight);
    g.width = c.windowWidth;
    g.height = c.windowHeight;
    g.rowLeft = (c.windowWidth - c.iconMinSize * c.iconCount) / 2;
    return g;
}

Surface* DockLayerSurface(Layer* layer) {
    Surface* surface = nullptr;
    LayerGetSurface(&surface, layer);
    return surface;
}

void DockAddDirty(Layer* layer, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (layer == nullptr) return;
    Rect16 rect;
    RectSet(&rect, left + layer->rect.left, top + layer->rect.top, right + layer->rect.left,
            bottom + layer->rect.top);
    DirtyAdd(&rect, layer);
}

void DockBuildScene() {
    DockContext& ctx = DockContextInstance();
    const DockGeometry g = DockGetGeometry();
    BuildRestingCopies(g);

    ctx.panelLayer = CreateLayer(0, "Panel Layer", 0, g.height - g.panelHeight, g.width, g.height);
    // Copy mode makes the panel opaque to the compositor: its alpha is the window's.
    SurfaceSetBlendMode(DockLayerSurface(ctx.panelLayer), BlendCopy);
    const int32_t panelWidth = RestingPanelWidth(g);
    DockDrawPanel(panelWidth, (g.width - panelWidth) / 2);

    ctx.iconLayer = CreateLayer(1, "Icon Layer", 0, g.height - g.panelHeight / 2 - g.magnified,
                                g.width, g.height);

    // A rise that cannot start leaves the row drawn at rest, never a dock stuck in Rising.
    DockStartRising();
    SceneRedrawAll();
}

void DockDrawPanel(int32_t width, int32_t x) {
    DockContext& ctx = DockContextInstance();
    if (width == ctx.lastPanelWidth && x == ctx.lastPanelX) return;
    ctx.lastPanelWidth = width;
    ctx.lastPanelX = x;

    const DockSkin& skin = DockSkinInstance();
    const DockGeometry g = DockGetGeometry();
    Surface* panel = DockLayerSurface(ctx.panelLayer);
    if (panel == nullptr) return;
    // The middle first: it clears the panel, and the caps lie beside it.
    Rect16 rect;
    RectSet(&rect, x + g.leftCap, 0, x + width - g.rightCap, g.panelHeight);
    DrawPanelMiddle(panel, skin.panelMiddle, rect);
    RectSet(&rect, x, 0, x + g.leftCap, g.panelHeight);
    SurfaceBlit(panel, skin.panelLeft, &rect, nullptr);
    RectSet(&rect, x + width - g.rightCap, 0, x + width, g.panelHeight);
    SurfaceBlit(panel, skin.panelRight, &rect, nullptr);
}

void DockDrawReflection(int32_t width, int32_t x) {
    const DockContext& ctx = DockContextInstance();
    Surface* layer = DockLayerSurface(ctx.iconLayer);
    if (layer == nullptr) return;
    const DockGeometry g = DockGetGeometry();
    const int32_t layerWidth = layer->width;
    const int32_t layerHeight = layer->height;
    width = std::min(width, layerWidth);

    const int32_t top = layerHeight - g.panelHeight / 2;  // the baseline row
    const int32_t bottom = layerHeight - g.panelBorder;

    // The band is cleared and drawn in one pass: every pixel of it is written, the mirror of a
    // transparent pixel as the clear pixel. Only band rows, mirrored rows and columns inside
    // the Surface are touched, whatever the settings make of the band.
    const int32_t left = std::max(x, 0);
    const int32_t right = std::min(x + width, layerWidth);
    if (left >= right) return;
    for (int32_t y = std::max(top, 0); y < std::min(bottom, layerHeight); ++y) {
        const int32_t source = 2 * top - 1 - y;
        Pixel* to = layer->pixels + y * layerWidth;
        if (source < 0 || source >= layerHeight) {
            std::fill(to + left, to + right, kClearPixel);
            continue;
        }
        const Pixel* from = layer->pixels + source * layerWidth;
        // Without a branch, so that the compiler runs the loop in vectors.
        for (int32_t c = left; c < right; ++c) {
            const Pixel p = from[c];
            const Pixel quartered = (p & 0x00FFFFFF) | (p >> 26) << 24;
            to[c] = (p >> 24) != 0 ? quartered : kClearPixel;
        }
    }
    SurfaceMarkDrawn(layer, left, std::max(top, 0), right, std::min(bottom, layerHeight));
}

void DockDrawRestingRow() {
    const DockContext& ctx = DockContextInstance();
    const DockGeometry g = DockGetGeometry();
    const int32_t m = g.restSize;
    const int32_t big = g.magnified;
    Surface* icons = DockLayerSurface(ctx.iconLayer);
    SurfaceClear(icons, nullptr);
    for (int32_t i = 0; i < g.count && ctx.restIcons != nullptr; ++i) {
        Rect16 rect;
        RectSet(&rect, g.rowLeft + i * m, big - m, g.rowLeft + (i + 1) * m, big);
        SurfaceBlit(icons, ctx.restIcons[i], &rect, nullptr);
    }
    DockDrawReflection(m * g.count, g.rowLeft);
    if (ctx.iconLayer != nullptr) DirtyAdd(&ctx.iconLayer->rect, ctx.iconLayer);

    const int32_t panelWidth = RestingPanelWidth(g);
    DockDrawPanel(panelWidth, (g.width - panelWidth) / 2);
    if (ctx.panelLayer != nullptr) DirtyAdd(&ctx.panelLayer->rect, ctx.panelLayer);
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
