// The drawing steps every stage of the dock reuses: the panel, the reflection and the row at
// rest, on the layers the scene built.
#include "dock/row_drawing.h"

#include <algorithm>
#include <cstring>

#include "dock/config.h"
#include "dock/context.h"
#include "dock/geometry.h"
#include "engine/raster/blit.h"
#include "engine/raster/stretch.h"
#include "engine/scene/dirty_list.h"
#include "engine/scene/layer.h"

namespace ql {
namespace {

// The resting row's panel: both caps and the middle under every resting slot.
int32_t RestingPanelWidth(const DockGeometry& g) {
    return g.leftCap + g.rightCap + g.restSize * g.count;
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

}  // namespace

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

void DockDrawPanel(int32_t width, int32_t x) {
    DockContext& ctx = DockContextInstance();
    if (width == ctx.lastPanelWidth && x == ctx.lastPanelX) return;
    ctx.lastPanelWidth = width;
    ctx.lastPanelX = x;

    const DockSkin& skin = DockSkinInstance();
    const DockGeometry& g = DockGetGeometry();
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
    const DockGeometry& g = DockGetGeometry();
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
    const DockGeometry& g = DockGetGeometry();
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

    DockDrawRestingPanel();
    if (ctx.panelLayer != nullptr) DirtyAdd(&ctx.panelLayer->rect, ctx.panelLayer);
}

void DockDrawRestingPanel() {
    const DockGeometry& g = DockGetGeometry();
    const int32_t panelWidth = RestingPanelWidth(g);
    DockDrawPanel(panelWidth, (g.width - panelWidth) / 2);
}

}  // namespace ql
