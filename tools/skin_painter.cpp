/*
 * Draws shapes by evaluating a distance function at each pixel centre and turning the distance
 * into coverage. The shape builders return closures that capture their arguments by value, so a
 * combined shape owns copies of its parts and can outlive them. FillShape and FillSoftShadow share
 * one pixel loop and blend over what the surface already holds, so the order of calls is the order
 * of layers. Each fill visits the whole surface and runs the full tree of nested shapes per pixel,
 * whatever the shape's size.
 */
#include "tools/skin_painter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/raster/blit.h"

namespace ql::skin {
namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Blends one pixel with `coverage` (0..1) scaling the paint's alpha.
void BlendAt(Surface* surface, int x, int y, Pixel colour, float coverage) {
    // Coverage below about 1/510 rounds to zero and leaves the pixel alone. There is no bounds
    // check: x and y must lie within the surface, as ForEachPixel ensures.
    const uint8_t opacity = ToByte(coverage);
    if (opacity == 0) return;
    Pixel& target = surface->pixels[y * surface->width + x];
    target = BlendPixelOver(colour, target, opacity);
}

template <typename CoverageFn>
void ForEachPixel(Surface* surface, CoverageFn coverageAt) {
    SurfaceMarkDrawn(surface, nullptr);
    for (int y = 0; y < surface->height; ++y) {
        for (int x = 0; x < surface->width; ++x) {
            // Sampling at the centre puts whole-number coordinates on the boundaries between
            // pixels, so edges placed there stay sharp.
            coverageAt(x, y, Point{x + 0.5f, y + 0.5f});
        }
    }
}

}  // namespace

void FillShape(Surface* surface, const Shape& shape, const Paint& paint) {
    ForEachPixel(surface, [&](int x, int y, Point p) {
        // Coverage falls from 1 to 0 as the distance goes from -0.5 to 0.5. With a straight left
        // edge at x = 3, pixel 3 is at -0.5 and fully covered, while pixel 2 is at 0.5 and
        // untouched.
        const float coverage = Clamp01(0.5f - shape(p));
        if (coverage > 0.0f) BlendAt(surface, x, y, paint(p), coverage);
    });
}

void FillSoftShadow(Surface* surface, const Shape& shape, Pixel colour, float softness) {
    ForEachPixel(surface, [&](int x, int y, Point p) {
        // Distances inside the shape clamp to full strength. Squaring makes the fade steeper near
        // the edge: halfway out, 0.5 becomes 0.25. `softness` is a divisor and must be positive.
        const float fade = 1.0f - Clamp01(shape(p) / softness);
        BlendAt(surface, x, y, colour, fade * fade);
    });
}

Shape Circle(Point c, float radius) {
    return [=](Point p) { return Length(p.x - c.x, p.y - c.y) - radius; };
}

// Far from the edge the value can be well short: with radii 20 and 10, a point 30 right of the
// centre gives (1.5 - 1) * 10 = 5, though the edge is 10 away. Wide rings and shadows therefore
// come out uneven.
Shape Ellipse(Point c, float rx, float ry) {
    // Distance in the circle the ellipse is stretched from, scaled back by the shorter axis:
    // close enough near the edge, which is all antialiasing needs.
    return [=](Point p) {
        return (Length((p.x - c.x) / rx, (p.y - c.y) / ry) - 1.0f) * std::min(rx, ry);
    };
}

Shape RoundRect(float left, float top, float right, float bottom, float radius) {
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    // Half extents of the inner box left after taking the radius off each side; growing that box
    // by the radius rounds the corners.
    const float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    return [=](Point p) {
        const float qx = std::abs(p.x - cx) - hx, qy = std::abs(p.y - cy) - hy;
        // The first term is the distance outside the inner box, the second the negative depth
        // within it. For a 20 by 10 box with radius 2, the centre gives -3 - 2 = -5, half the
        // height.
        return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
               radius;
    };
}

Shape Segment(Point a, Point b, float halfWidth) {
    return [=](Point p) {
        const float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
        // Position of the nearest point along the segment; clamping to the ends is what rounds
        // them. The points must differ, as the squared length is the divisor.
        const float t = Clamp01((px * bx + py * by) / (bx * bx + by * by));
        return Length(px - bx * t, py - by * t) - halfWidth;
    };
}

Shape Polygon(std::vector<Point> v) {
    return [v = std::move(v)](Point p) {
        float best = 1e30f;
        bool inside = false;
        // `j` trails `i` and starts at the last vertex, so the closing edge is included without
        // repeating the first point.
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
            const float wx = p.x - v[i].x, wy = p.y - v[i].y;
            const float t = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
            best = std::min(best, Length(wx - ex * t, wy - ey * t));
            // Counts edges crossed to the right of the point; an odd count means inside. A level
            // edge never has its ends on different sides, so `ey` is not zero in the division
            // below.
            const bool crosses = (v[i].y > p.y) != (v[j].y > p.y);
            if (crosses && p.x < ex * (p.y - v[i].y) / ey + v[i].x) inside = !inside;
        }
        return inside ? -best : best;
    };
}

// The stroke reaches `halfWidth` to both sides of the edge, so it is twice that wide.
Shape Ring(const Shape& shape, float halfWidth) {
    return [=](Point p) { return std::abs(shape(p)) - halfWidth; };
}

Shape Moved(const Shape& shape, float dx, float dy) {
    return [=](Point p) { return shape(Point{p.x - dx, p.y - dy}); };
}

Shape Union(const Shape& a, const Shape& b) {
    return [=](Point p) { return std::min(a(p), b(p)); };
}

// Beyond a corner where the two edges meet, the larger distance falls short of the true one, so a
// soft shadow reaches further there.
Shape Intersection(const Shape& a, const Shape& b) {
    return [=](Point p) { return std::max(a(p), b(p)); };
}

// Negating a distance swaps inside and outside, so this intersects `a` with everything outside
// `b`.
Shape Subtract(const Shape& a, const Shape& b) {
    return [=](Point p) { return std::max(a(p), -b(p)); };
}

Paint Solid(Pixel colour) {
    return [=](Point) { return colour; };
}

// Each channel, alpha included, is mixed on its own without premultiplying; 0 and 255 at 0.5 give
// 128.
Pixel Mix(Pixel a, Pixel b, float t) {
    t = Clamp01(t);
    auto channel = [&](int shift) {
        const float ca = static_cast<float>((a >> shift) & 255);
        const float cb = static_cast<float>((b >> shift) & 255);
        return static_cast<uint32_t>(std::lround(ca + (cb - ca) * t));
    };
    return PackArgb(channel(24), channel(16), channel(8), channel(0));
}

// The rows must differ, as their gap is the divisor. From row 10 to 20, a sample at 12.5 mixes in
// a quarter of `bottom`.
Paint VerticalGradient(float y0, Pixel top, float y1, Pixel bottom) {
    return [=](Point p) { return Mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}

}  // namespace ql::skin
