// Magnification: slot weights along a tangent curve, the sub-pixel layout that follows the
// pointer, the hovered icon's redraw and the whole-pixel frames of the zoom animations.
#include "dock/magnify.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "dock/config.h"
#include "dock/context.h"
#include "dock/scene.h"
#include "engine/foundation/fixed.h"
#include "engine/raster/blit.h"
#include "engine/raster/effects.h"
#include "engine/raster/stretch.h"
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

// One source-to-destination step in Fixed: the source size over the destination extent, formed
// in double precision and held to 32 bits.
int32_t ScaleStep(int32_t sourceSize, Fixed extent) {
    const double q = static_cast<double>(sourceSize) * 65536.0 / extent * 65536.0;
    if (std::isnan(q)) return 0;
    if (q >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (q <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(q);
}

// The advance after the first column or row covers only its covered part.
int64_t FirstAdvance(int32_t coverage, int32_t step) {
    return (static_cast<int64_t>(coverage >> 6) * step) >> 10;
}

Pixel WithAlpha(Pixel p, uint32_t alpha) {
    return (p & 0x00FFFFFF) | alpha << 24;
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

// The drawing's edges and steps, shared by the row-wise and the pixel-by-pixel forms.
struct SubpixelPlan {
    int32_t stepX, stepY;
    int32_t x0, y0, cols, rows;
    int32_t coverLeft, coverTop;
};

SubpixelPlan PlanSubpixel(const Surface* src, const FixRect& f) {
    SubpixelPlan plan;
    plan.stepX = ScaleStep(src->width, f.right - f.left);
    plan.stepY = ScaleStep(src->height, f.bottom - f.top);
    plan.x0 = FixFloor(f.left);
    plan.y0 = FixFloor(f.top);
    plan.cols = FixCeil(f.right) - plan.x0;
    plan.rows = FixCeil(f.bottom) - plan.y0;
    plan.coverLeft = 65535 - (f.left & 0xFFFF);
    plan.coverTop = 65535 - (f.top & 0xFFFF);
    return plan;
}

// Writes a sample by the drawing's rule: interior pixels take any sample that is not fully
// transparent; the first row and column weigh its alpha by their coverage.
inline void WriteSample(Pixel* out, Pixel sample, bool edge, uint32_t weight) {
    if (!edge) {
        if (PixelAlpha(sample) != 0) *out = sample;
        return;
    }
    const uint32_t a = (PixelAlpha(sample) * weight) >> 8;
    if (a > 0) *out = WithAlpha(sample, a);
}

// Where one column samples the source: the same for every row.
struct SampleColumn {
    int32_t x;       // destination column
    int32_t xi, xn;  // source column and its right neighbour (the edge repeats)
    uint32_t fx;     // fraction toward xn, in 1/256
    bool first;      // the drawing's first column
};

// A pixel's four channels in 32-bit lanes of two words (blue and red, green and alpha), so that
// one multiplication weighs two channels; a lane never exceeds 255 × 1024.
struct Lanes {
    uint64_t blueRed;
    uint64_t greenAlpha;
};

inline Lanes Spread(Pixel p) {
    return {(p & 0xFF) | static_cast<uint64_t>(p & 0xFF0000) << 16,
            (p >> 8 & 0xFF) | static_cast<uint64_t>(p >> 24) << 32};
}

inline Lanes Weigh(Lanes sum, Pixel p, uint32_t weight) {
    const Lanes l = Spread(p);
    return {sum.blueRed + l.blueRed * weight, sum.greenAlpha + l.greenAlpha * weight};
}

// Each lane shifted right on its own and packed back; every lane holds at most 255 afterwards.
inline Pixel Pack(Lanes l, int shift) {
    const uint32_t blue = static_cast<uint32_t>(l.blueRed >> shift) & 0xFF;
    const uint32_t red = static_cast<uint32_t>(l.blueRed >> (32 + shift)) & 0xFF;
    const uint32_t green = static_cast<uint32_t>(l.greenAlpha >> shift) & 0xFF;
    const uint32_t alpha = static_cast<uint32_t>(l.greenAlpha >> (32 + shift)) & 0xFF;
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// SurfaceSampleBilinear's arithmetic for a position already known to lie inside the source.
inline Pixel SampleInside(const Pixel* row0, const Pixel* row1, const SampleColumn& col,
                          uint32_t fy) {
    const Pixel p00 = row0[col.xi];
    const uint32_t fx = col.fx;
    if (fx == 0 && fy == 0) return p00;
    if (fx == 0) return Pack(Weigh(Weigh({0, 0}, row1[col.xi], fy), p00, 256 - fy), 8);
    const Pixel p10 = row0[col.xn];
    if (fy == 0) return Pack(Weigh(Weigh({0, 0}, p10, fx), p00, 256 - fx), 8);
    // Linear weights in 1/1024 that sum to 1024, as the sampler uses them.
    Lanes sum = Weigh({0, 0}, p00, 512 - fx - fy);
    sum = Weigh(sum, p10, 256 + fx - fy);
    sum = Weigh(sum, row1[col.xi], 256 - fx + fy);
    sum = Weigh(sum, row1[col.xn], fx + fy);
    return Pack(sum, 10);
}

// A Fixed source position inside 0 … size - 1 (as pixels), or none.
inline bool InsideSource(int64_t position, int32_t size) {
    return position >= 0 && position <= std::numeric_limits<Fixed>::max() &&
           (position >> 16) <= size - 1;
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

// Row-wise: the columns' source positions are planned once, each row's source rows and
// fraction once per row, and only destination pixels inside the Surface are visited.
void DrawScaledSubpixel(Surface* dst, const Surface* src, const FixRect* rect) {
    if (dst == nullptr || src == nullptr || rect == nullptr) return;
    const SubpixelPlan plan = PlanSubpixel(src, *rect);
    if (plan.rows <= 0 || plan.cols <= 0) return;

    std::vector<SampleColumn> columns;
    columns.reserve(static_cast<size_t>(std::min(plan.cols, static_cast<int32_t>(dst->width))));
    int64_t sx = 0;
    for (int32_t c = 0; c < plan.cols; ++c) {
        const int32_t x = plan.x0 + c;
        if (x >= 0 && x < dst->width && InsideSource(sx, src->width)) {
            const int32_t xi = static_cast<int32_t>(sx >> 16);
            const int32_t xn = xi + 1 < src->width ? xi + 1 : xi;
            columns.push_back({x, xi, xn, static_cast<uint32_t>(sx >> 8) & 255, c == 0});
        }
        sx += c == 0 ? FirstAdvance(plan.coverLeft, plan.stepX) : plan.stepX;
    }

    int64_t sy = 0;
    for (int32_t r = 0; r < plan.rows; ++r) {
        const int32_t y = plan.y0 + r;
        if (y >= 0 && y < dst->height && InsideSource(sy, src->height)) {
            const int32_t yi = static_cast<int32_t>(sy >> 16);
            const int32_t yn = yi + 1 < src->height ? yi + 1 : yi;
            const Pixel* row0 = src->pixels + yi * src->width;
            const Pixel* row1 = src->pixels + yn * src->width;
            const uint32_t fy = static_cast<uint32_t>(sy >> 8) & 255;
            Pixel* out = dst->pixels + y * dst->width;
            const uint32_t rowWeight =
                r == 0 ? (static_cast<uint32_t>(plan.coverTop) * 256) >> 16 : 256;
            const uint32_t cornerWeight = (static_cast<uint32_t>(plan.coverLeft) * rowWeight) >> 16;
            for (const SampleColumn& col : columns) {
                const Pixel sample = SampleInside(row0, row1, col, fy);
                const bool edge = r == 0 || col.first;
                WriteSample(out + col.x, sample, edge, col.first ? cornerWeight : rowWeight);
            }
        }
        sy += r == 0 ? FirstAdvance(plan.coverTop, plan.stepY) : plan.stepY;
    }
}

void DrawScaledSubpixelReference(Surface* dst, const Surface* src, const FixRect* rect) {
    if (dst == nullptr || src == nullptr || rect == nullptr) return;
    const FixRect& f = *rect;
    const int32_t stepX = ScaleStep(src->width, f.right - f.left);
    const int32_t stepY = ScaleStep(src->height, f.bottom - f.top);
    const int32_t x0 = FixFloor(f.left);
    const int32_t y0 = FixFloor(f.top);
    const int32_t cols = FixCeil(f.right) - x0;
    const int32_t rows = FixCeil(f.bottom) - y0;
    if (rows <= 0) return;
    const int32_t coverLeft = 65535 - (f.left & 0xFFFF);
    const int32_t coverTop = 65535 - (f.top & 0xFFFF);

    int64_t sy = 0;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t y = y0 + r;
        const uint32_t rowWeight = r == 0 ? (static_cast<uint32_t>(coverTop) * 256) >> 16 : 256;
        int64_t sx = 0;
        for (int32_t c = 0; c < cols; ++c) {
            const int32_t x = x0 + c;
            Pixel sample;
            const bool inside = x >= 0 && y >= 0 && x < dst->width && y < dst->height;
            if (inside && sx >= 0 && sy >= 0 && sx <= std::numeric_limits<Fixed>::max() &&
                sy <= std::numeric_limits<Fixed>::max() &&
                SurfaceSampleBilinear(src, static_cast<Fixed>(sx), static_cast<Fixed>(sy),
                                      &sample) == ResultOk) {
                Pixel* out = dst->pixels + y * dst->width + x;
                if (r > 0 && c > 0) {
                    if (PixelAlpha(sample) != 0) *out = sample;
                } else {
                    uint32_t g = rowWeight;
                    if (c == 0) g = (static_cast<uint32_t>(coverLeft) * g) >> 16;
                    const uint32_t a = (PixelAlpha(sample) * g) >> 8;
                    if (a > 0) *out = WithAlpha(sample, a);
                }
            }
            sx += c == 0 ? FirstAdvance(coverLeft, stepX) : stepX;
        }
        sy += r == 0 ? FirstAdvance(coverTop, stepY) : stepY;
    }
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
    Surface* layer = DockLayerSurface(ctx.iconLayer);
    if (layer == nullptr) return;
    const int32_t big = g.magnified;
    const DockMagnifiedLayout layout = DockLayOutMagnified(ctx.pointerPos);
    SurfaceClear(layer, nullptr);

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
    Surface* layer = DockLayerSurface(ctx.iconLayer);
    if (layer == nullptr) return;
    const Fixed p = ctx.pointerPos;
    const int32_t m = g.restSize;
    const int32_t big = g.magnified;
    SurfaceClear(layer, nullptr);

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
