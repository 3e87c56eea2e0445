/*
 * Builds the pictures the benchmarks draw, by arithmetic alone, so equal arguments give equal
 * pixels. Each builder allocates a surface, fills it row by row with straight-alpha pixels and
 * hands it to the caller, who destroys it. A last helper copies a surface into a premultiplied
 * vector and leaves the surface unchanged.
 */
#include "bench/fixtures.h"

#include <algorithm>
#include <cmath>

namespace ql::bench {
namespace {

Surface* Make(int width, int height) {
    Surface* s = nullptr;
    SurfaceCreate(&s, width, height);
    return s;
}

uint32_t ColourAt(int x, int y) {
    return static_cast<uint32_t>((x * 7 + y * 3) & 255) << 16 |
           static_cast<uint32_t>((x * 2 + y * 5) & 255) << 8 | static_cast<uint32_t>((x ^ y) & 255);
}

}  // namespace

Surface* MakeIcon(int size) {
    Surface* s = Make(size, size);
    const double c = (size - 1) / 2.0, r = size * 0.46;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            // Coverage falls from 1 to 0 across one pixel centred on the radius: at d equal to r
            // it is 0.5, giving alpha 128.
            const double cover = std::clamp(r - d + 0.5, 0.0, 1.0);
            const uint32_t a = static_cast<uint32_t>(cover * 255.0 + 0.5);
            s->pixels[y * size + x] = a << 24 | ColourAt(x, y);
        }
    }
    return s;
}

Surface* MakeUniform(int width, int height, uint8_t alpha) {
    Surface* s = Make(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s->pixels[y * width + x] = static_cast<uint32_t>(alpha) << 24 | ColourAt(x, y);
    return s;
}

Surface* MakeRandomAlpha(int width, int height, uint8_t minAlpha, uint8_t maxAlpha,
                         uint32_t seed) {
    Surface* s = Make(width, height);
    uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;  // a full-period linear congruential step
        // The low bits of such a generator repeat after short periods, so they are dropped.
        return state >> 8;
    };
    // Needs minAlpha no greater than maxAlpha; 0 to 255 gives 256, which 32 bits hold.
    const uint32_t span = static_cast<uint32_t>(maxAlpha) - minAlpha + 1;
    for (int i = 0; i < width * height; ++i) {
        const uint32_t alpha = minAlpha + next() % span;
        s->pixels[i] = alpha << 24 | (next() & 0x00FFFFFF);
    }
    return s;
}

Surface* MakeStrokes(int width, int height) {
    Surface* s = Make(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x % 7 == 2 || y % 9 == 4) && x > 4 && x < width - 4)
                s->pixels[y * width + x] = 0xFFFFFFFF;
    return s;
}

std::vector<uint32_t> Premultiplied(const Surface* s) {
    std::vector<uint32_t> out(static_cast<size_t>(s->width) * s->height);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint32_t p = s->pixels[i], a = p >> 24;
        // Division truncates, so 200 at alpha 128 becomes 100, and no channel exceeds its alpha.
        const uint32_t r = ((p >> 16) & 255) * a / 255, g = ((p >> 8) & 255) * a / 255,
                       b = (p & 255) * a / 255;
        out[i] = a << 24 | r << 16 | g << 8 | b;
    }
    return out;
}

}  // namespace ql::bench
