// Magnification: slot weights along a tangent curve, the sub-pixel layout that follows the
// pointer, the hovered icon's redraw and the whole-pixel frames of the zoom animations.
#include "dock/magnify.h"

#include <algorithm>
#include <vector>

#include "dock/config.h"
#include "dock/context.h"
#include "dock/geometry.h"
#include "dock/row_drawing.h"
#include "engine/foundation/fixed.h"
#include "engine/raster/blit.h"
#include "engine/raster/effects.h"
#include "engine/raster/stretch.h"
#include "engine/raster/subpixel.h"
#include "engine/scene/dirty_list.h"
#include "engine/scene/layer.h"

namespace ql {

namespace {

constexpr int16_t kHoverBrightness = 50;

int32_t FixFloor(Fixed v) {
    return v >> 16;
}
int32_t FixCeil(Fixed v) {
    return static_cast<int32_t>((static_cast<int64_t>(v) + 65535) >> 16);
}

// Slot centre to pointer distance in Fixed; a slot is within the reach while it is below h.
int64_t SlotDistance(int32_t slot, Fixed p) {
    const int64_t t = static_cast<int64_t>(slot) * 65536 - p + 32768;
    return t > 0 ? t : -t;
}

bool WithinReach(int32_t slot, Fixed p, int32_t reach) {
    return SlotDistance(slot, p) < static_cast<int64_t>(reach) * 65536;
}

// The layout's view of the hovered icon: j, its Fixed size and left edge.
struct Hovered {
    int32_t index;
    Fixed size;
    Fixed left;
};

Fixed MagnifiedSize(const DockGeometry& g, int32_t slot, Fixed p) {
    return DockSlotWeight(slot, p, g.reach) * (g.magnified - g.restSize) + g.restSize * 65536;
}

Hovered HoveredIcon(const DockGeometry& g, Fixed p) {
    Hovered h;
    h.index = p >> 16;
    h.size = MagnifiedSize(g, h.index, p);
    const Fixed px = g.rowLeft * 65536 + g.restSize * p;
    h.left = px - FixMul(p & 0xFFFF, h.size);
    return h;
}

Surface* IconImage(int32_t index) {
    const DockSkin& skin = DockSkinInstance();
    if (skin.icons == nullptr || index < 0 || index >= DockConfigInstance().iconCount) {
        return nullptr;
    }
    return skin.icons[index];
}

Surface* RestingCopy(int32_t index) {
    const DockContext& ctx = DockContextInstance();
    if (ctx.restIcons == nullptr || index < 0 || index >= DockConfigInstance().iconCount) {
        return nullptr;
    }
    return ctx.restIcons[index];
}

// An icon's full-size image standing on the baseline between Fixed columns left and right; an
// icon without an image leaves its place empty.
void DrawStanding(Surface* layer, int32_t index, Fixed left, Fixed right, Fixed size,
                  int32_t baseline) {
    const Surface* icon = IconImage(index);
    if (icon == nullptr) return;
    const FixRect rect{left, baseline * 65536 - size, right, baseline * 65536};
    DrawScaledSubpixel(layer, icon, &rect);
}

void BlitResting(Surface* layer, int32_t index, int32_t left, const DockGeometry& g) {
    const int32_t m = g.restSize;
    Rect16 rect;
    RectSet(&rect, left, g.magnified - m, left + m, g.magnified);
    SurfaceBlit(layer, RestingCopy(index), &rect, nullptr);
}

void Brighten(Surface* layer, const Rect16& box, int16_t amount) {
    SurfaceAdjustBrightness(layer, layer, &box, &box, amount);
}

// Brighter while hovered, darker while pressed.
int16_t HoverAmount() {
    return DockContextInstance().pressed == 1 ? -kHoverBrightness : kHoverBrightness;
}

// The panel under the row from column `left` to `right` (window coordinates, caps outside).
void DrawPanelAround(const DockGeometry& g, int32_t left, int32_t right, bool markWhole) {
    const DockContext& ctx = DockContextInstance();
    const int32_t x = left - g.leftCap;
    const int32_t width = right + g.rightCap - x;
    DockDrawPanel(width, x);
    if (ctx.panelLayer == nullptr) return;
    if (markWhole) {
        DirtyAdd(&ctx.panelLayer->rect, ctx.panelLayer);
        return;
    }
    Rect16 rect;
    RectSet(&rect, x, g.height - g.panelHeight, x + width, g.height);
    DirtyAdd(&rect, ctx.panelLayer);
}

}  // namespace

Fixed DockSlotWeight(int32_t slot, Fixed p, int32_t reach) {
    if (reach <= 0) return 0;
    const int64_t d = SlotDistance(slot, p);
    const int64_t span = static_cast<int64_t>(reach) * 65536;
    if (d >= span) return 0;
    const int32_t angle = static_cast<int32_t>(450 - (d * 450) / span);
    return FixTan(angle);
}

DockMagnifiedLayout DockLayOutMagnified(Fixed p) {
    const DockGeometry g = DockGetGeometry();
    const int32_t m = g.restSize;
    DockMagnifiedLayout layout{};
    layout.icons.resize(static_cast<size_t>(std::max(g.count, 0)));

    // Slots beyond the ends of the row count as if icons stood there.
    for (int32_t i = -g.reach; i < g.count + g.reach; ++i) {
        layout.total += DockSlotWeight(i, p, g.reach) * (g.magnified - m);
    }
    layout.gap = (g.extra * 65536 - layout.total) / (g.spread + 1);

    const Hovered hovered = HoveredIcon(g, p);
    layout.hovered = hovered.index;
    const auto place = [&](int32_t k, Fixed left, Fixed size, bool magnified) {
        if (k >= 0 && k < g.count) layout.icons[k] = {left, left + size, size, magnified};
    };
    place(hovered.index, hovered.left, hovered.size, true);

    // Icons beyond the reach stand at their resting places counted from the window's ends;
    // the magnified group spreads between them with the gaps.
    Fixed cursor = hovered.left - layout.gap;
    for (int32_t k = std::min(hovered.index, g.count) - 1; k >= 0; --k) {
        if (WithinReach(k, p, g.reach)) {
            const Fixed size = MagnifiedSize(g, k, p);
            place(k, cursor - size, size, true);
            cursor = cursor - size - layout.gap;
        } else {
            const int32_t edge = (k + 1) * m + g.leftCap;
            place(k, (edge - m) * 65536, m * 65536, false);
            cursor = (edge - m) * 65536;
        }
    }
    layout.left = std::max(FixFloor(cursor), g.leftCap);

    cursor = hovered.left + hovered.size + layout.gap;
    for (int32_t k = std::max(hovered.index + 1, 0); k < g.count; ++k) {
        if (WithinReach(k, p, g.reach)) {
            const Fixed size = MagnifiedSize(g, k, p);
            place(k, cursor, size, true);
            cursor = cursor + size + layout.gap;
        } else {
            const int32_t edge = g.width - (g.count - k) * m - g.rightCap;
            place(k, edge * 65536, m * 65536, false);
            cursor = (edge + m) * 65536;
        }
    }
    layout.right = std::min(FixCeil(cursor), g.width - g.rightCap);
    return layout;
}

void DockDrawMagnified() {
    const DockContext& ctx = DockContextInstance();
    const DockGeometry g = DockGetGeometry();
    // Before the Surface is fetched, which makes its extents unknown: the clear then touches
    // only where the last drawing left pixels.
    LayerClear(ctx.iconLayer);
    Surface* layer = DockLayerSurface(ctx.iconLayer);
    if (layer == nullptr) return;
    const int32_t big = g.magnified;
    const DockMagnifiedLayout layout = DockLayOutMagnified(ctx.pointerPos);

    // Neighbours share edge columns and every written pixel replaces the last, so the order
    // is fixed: the hovered icon with its brightness first, then outward to the left, then to
    // the right.
    const auto draw = [&](int32_t k) {
        const DockIconPlace& place = layout.icons[k];
        if (place.magnified) {
            DrawStanding(layer, k, place.left, place.right, place.size, big);
        } else {
            BlitResting(layer, k, FixFloor(place.left), g);
        }
    };
    const int32_t j = layout.hovered;
    if (j >= 0 && j < g.count) {
        draw(j);
        const DockIconPlace& place = layout.icons[j];
        if (IconImage(j) != nullptr) {
            Rect16 box;
            RectSet(&box, FixFloor(place.left), FixFloor(big * 65536 - place.size),
                    FixCeil(place.right), big);
            Brighten(layer, box, HoverAmount());
        }
    }
    for (int32_t k = std::min(j, g.count) - 1; k >= 0; --k) draw(k);
    for (int32_t k = std::max(j + 1, 0); k < g.count; ++k) draw(k);

    DockDrawReflection(layout.right - layout.left, layout.left);
    DirtyAdd(&ctx.iconLayer->rect, ctx.iconLayer);
    DrawPanelAround(g, layout.left, layout.right, false);
}

void DockRedrawHovered() {
    const DockContext& ctx = DockContextInstance();
    const DockGeometry g = DockGetGeometry();
    Surface* layer = DockLayerSurface(ctx.iconLayer);
    if (layer == nullptr) return;
    const int32_t big = g.magnified;
    const Hovered hovered = HoveredIcon(g, ctx.pointerPos);
    const Fixed right = hovered.left + hovered.size;
    Rect16 box;
    RectSet(&box, FixFloor(hovered.left), FixFloor(big * 65536 - hovered.size), FixCeil(right),
            big);
    SurfaceClear(layer, &box);
    if (IconImage(hovered.index) != nullptr) {
        DrawStanding(layer, hovered.index, hovered.left, right, hovered.size, big);
        Brighten(layer, box, HoverAmount());
    }
    DockDrawReflection(box.right - box.left, box.left);
    DockAddDirty(ctx.iconLayer, box.left, box.top, box.right, big + g.panelHeight / 2);
}

void DockDrawZoomFrame(int32_t amplitude, int32_t reach, bool growing) {
    const DockContext& ctx = DockContextInstance();
    const DockGeometry g = DockGetGeometry();
    LayerClear(ctx.iconLayer);  // before the Surface is fetched, as in DockDrawMagnified
    Surface* layer = DockLayerSurface(ctx.iconLayer);
    if (layer == nullptr) return;
    const Fixed p = ctx.pointerPos;
    const int32_t m = g.restSize;
    const int32_t big = g.magnified;

    const auto sizeOf = [&](int32_t slot) {
        if (!WithinReach(slot, p, reach)) return m;
        return m + ((DockSlotWeight(slot, p, reach) * amplitude + 32767) >> 16);
    };
    // Stretches an icon's image (bilinear, copied over what lies there) onto the baseline.
    const auto stretch = [&](int32_t index, int32_t left, int32_t size) {
        Rect16 rect;
        RectSet(&rect, left, big - size, left + size, big);
        Surface* icon = IconImage(index);
        if (icon != nullptr) SurfaceStretchBlit(layer, icon, &rect, nullptr);
        return rect;
    };

    const int32_t j = p >> 16;
    const int32_t px = g.rowLeft + ((p * m + 32767) >> 16);
    const int32_t size = sizeOf(j);
    const int32_t hoveredLeft = px - (((p & 0xFFFF) * size + 32767) >> 16);
    const Rect16 hoveredRect = stretch(j, hoveredLeft, size);
    if (growing && IconImage(j) != nullptr) Brighten(layer, hoveredRect, kHoverBrightness);

    int32_t u = hoveredLeft;
    for (int32_t k = std::min(j, g.count) - 1; k >= 0; --k) {
        if (WithinReach(k, p, reach)) {
            const int32_t s = sizeOf(k);
            stretch(k, u - s, s);
            u -= s;
        } else {
            BlitResting(layer, k, u - m, g);
            u -= m;
        }
    }
    int32_t v = hoveredLeft + size;
    for (int32_t k = std::max(j + 1, 0); k < g.count; ++k) {
        if (WithinReach(k, p, reach)) {
            const int32_t s = sizeOf(k);
            stretch(k, v, s);
            v += s;
        } else {
            BlitResting(layer, k, v, g);
            v += m;
        }
    }

    DockDrawReflection(v - u, u);
    DirtyAdd(&ctx.iconLayer->rect, ctx.iconLayer);
    // A shrinking row leaves parts of the last frame's wider panel to erase.
    DrawPanelAround(g, u, v, !growing);
}

}  // namespace ql
