/*
 * Converts lengths, places, rectangles and pointer coordinates between layout pixels and buffer
 * pixels. MapSurface first settles how a buffer shows, and the surface and rectangle conversions
 * then work from the sizes in that mapping, while places and relative motion use the output's
 * scale alone. Products are formed in 64 bits and 32-bit results are clamped rather than wrapped.
 */
#include "shell/wayland/wayland_scale.h"

#include <algorithm>

namespace ql::wayland {
namespace {

int32_t Held(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// n / d rounded to the nearest, halves away from zero; d > 0.
int64_t RoundedDivide(int64_t n, int64_t d) {
    // Half the divisor is added to the magnitude: 5 / 2 gives 3 and -5 / 2 gives -3.
    return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

// C++ division truncates toward zero, so negatives are rounded by hand: -1 / 120 gives -(120 /
// 120) = -1, not 0.
int64_t FloorDivide(int64_t n, int64_t d) {
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

int64_t CeilDivide(int64_t n, int64_t d) {
    return -FloorDivide(-n, d);
}

// A zero or negative scale counts as 1.0, which also keeps the divisors above zero.
int32_t Positive(int32_t scale120) {
    return scale120 > 0 ? scale120 : kScaleUnit;
}

}  // namespace

int32_t QuartersFromScale(int32_t scale120) {
    if (scale120 <= 0) return 0;
    // 150 gives (600 + 60) / 120 = 5 quarters, that is 1.25.
    return Held((int64_t{scale120} * 4 + kScaleUnit / 2) / kScaleUnit);
}

SurfaceMapping MapSurface(int32_t bufferWidth, int32_t bufferHeight, int32_t scale120,
                          bool viewporter) {
    const int32_t s = Positive(scale120);
    SurfaceMapping m;
    m.scale120 = s;
    m.bufferWidth = bufferWidth;
    m.bufferHeight = bufferHeight;
    m.width = bufferWidth;
    m.height = bufferHeight;
    if (s % kScaleUnit == 0) {
        const int32_t n = s / kScaleUnit;
        // Both sides must divide evenly, as a buffer scale requires: at 240 a 200 × 100 buffer
        // becomes 100 × 50 with scale 2, while 201 × 100 goes on to the viewport.
        if (bufferWidth % n == 0 && bufferHeight % n == 0) {
            m.bufferScale = n;
            m.width = bufferWidth / n;
            m.height = bufferHeight / n;
            return m;
        }
    }
    // Without a viewporter the buffer shows pixel for layout pixel, larger than it should; its
    // place still counts in the output's pixels, as the free area does.
    if (viewporter) {
        m.viewport = true;
        // At 180 a side of 301 pixels becomes 201 layout pixels. At least 1 is kept, since a
        // viewport refuses an empty destination.
        m.width = std::max(1, PixelsToLayout(bufferWidth, s));
        m.height = std::max(1, PixelsToLayout(bufferHeight, s));
    }
    return m;
}

int32_t PixelsToLayout(int64_t pixels, int32_t scale120) {
    return Held(RoundedDivide(pixels * kScaleUnit, Positive(scale120)));
}

int32_t LayoutToPixels(int64_t layout, int32_t scale120) {
    return Held(RoundedDivide(layout * Positive(scale120), kScaleUnit));
}

LayerMargins MarginsToLayout(LayerMargins pixels, int32_t scale120) {
    return {PixelsToLayout(pixels.left, scale120), PixelsToLayout(pixels.bottom, scale120)};
}

DockWorkArea AreaToPixels(const DockWorkArea& layout, int32_t scale120) {
    return {LayoutToPixels(layout.left, scale120), LayoutToPixels(layout.top, scale120),
            LayoutToPixels(layout.right, scale120), LayoutToPixels(layout.bottom, scale120)};
}

int64_t SurfaceToBufferX(const SurfaceMapping& m, int32_t fixed) {
    if (m.width <= 0) return fixed;
    // The ratio comes from the mapped sizes, not the scale, so it stays right when the layout size
    // was rounded or the buffer shows unscaled. With 300 pixels on 200, one layout pixel (256)
    // becomes 384, or 1.5 pixels.
    return FloorDivide(int64_t{fixed} * m.bufferWidth, m.width);
}

int64_t SurfaceToBufferY(const SurfaceMapping& m, int32_t fixed) {
    if (m.height <= 0) return fixed;
    return FloorDivide(int64_t{fixed} * m.bufferHeight, m.height);
}

int64_t MotionToPixels(int32_t fixed, int32_t scale120) {
    return FloorDivide(int64_t{fixed} * Positive(scale120), kScaleUnit);
}

namespace {

// `outward`: the smallest cover, else the largest rectangle inside.
LayoutRect ToLayout(const SurfaceMapping& m, int32_t x, int32_t y, int32_t width, int32_t height,
                    bool outward) {
    // An empty buffer has no ratio to convert by, so the rectangle is returned as it came.
    if (m.bufferWidth <= 0 || m.bufferHeight <= 0) return {x, y, width, height};
    // Edges are rounded, not the width. With 300 pixels on 200, pixels 1 to 4 become 0 to 3
    // outward and 1 to 2 inward.
    const auto low = outward ? FloorDivide : CeilDivide;
    const auto high = outward ? CeilDivide : FloorDivide;
    const int64_t left = low(int64_t{x} * m.width, m.bufferWidth);
    const int64_t top = low(int64_t{y} * m.height, m.bufferHeight);
    const int64_t right = high((int64_t{x} + width) * m.width, m.bufferWidth);
    const int64_t bottom = high((int64_t{y} + height) * m.height, m.bufferHeight);
    // Rounding inward can make the edges cross: with 300 pixels on 100, pixels 1 to 2 give left 1
    // and right 0, held to width 0.
    return {Held(left), Held(top), Held(std::max<int64_t>(right - left, 0)),
            Held(std::max<int64_t>(bottom - top, 0))};
}

}  // namespace

LayoutRect BufferRectToLayout(const SurfaceMapping& m, int32_t x, int32_t y, int32_t width,
                              int32_t height) {
    return ToLayout(m, x, y, width, height, true);
}

LayoutRect BufferRectWithinLayout(const SurfaceMapping& m, int32_t x, int32_t y, int32_t width,
                                  int32_t height) {
    return ToLayout(m, x, y, width, height, false);
}

}  // namespace ql::wayland
