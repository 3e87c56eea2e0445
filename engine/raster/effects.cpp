#include "engine/raster/effects.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "engine/raster/blit.h"
#include "engine/raster/exact_divisor.h"

namespace ql {
namespace {

constexpr int32_t kMaxRadius = 10;
constexpr int32_t kMaxGlowSide = 2 * kMaxRadius + 1;
constexpr int32_t kMaxDilateSide = 2 * ((kMaxRadius + 1) / 2) + 1;

constexpr int32_t kSharpenKernel[3][3] = {{1, 3, 1}, {3, 21, 3}, {1, 3, 1}};
constexpr int32_t kSharpenKernelSum = 37;

int32_t Channel(Pixel p, int shift) {
    return static_cast<int32_t>((p >> shift) & 255);
}

Pixel* PixelAt(const Surface* s, int32_t x, int32_t y) {
    return s->pixels + static_cast<ptrdiff_t>(y) * s->width + x;
}

// Reads a source pixel; positions outside the Surface are reported as missing.
bool SourcePixel(const Surface* s, int32_t x, int32_t y, Pixel* out) {
    if (x < 0 || y < 0 || x >= s->width || y >= s->height) return false;
    *out = *PixelAt(s, x, y);
    return true;
}

// The frame shared by every effect once its parameters are settled: checks, clipping, then one
// effect pixel per destination pixel delivered by the source's blend mode (or stored outright
// when working in place). `effect(x, y)` computes the effect pixel for source position (x, y).
template <typename Effect>
ResultCode RunEffect(Surface* dst, const Surface* src, const Rect16* dstRect, const Rect16* srcRect,
                     bool allowSame, Effect effect) {
    if (dst == nullptr || src == nullptr || (!allowSame && dst == src)) return ErrNoSurface;
    if (src->blendMode == BlendAlpha && src->opacity == 0) return ErrNoEffect;
    Rect16 D, S;
    const ResultCode clip =
        ClipBlitRects(dst->width, dst->height, src->width, src->height, dstRect, srcRect, &D, &S);
    if (clip != ResultOk) return clip;

    const int32_t w = RectWidth(&D), h = RectHeight(&D);
    const bool inPlace = dst == src;
    const bool blend = !inPlace && src->blendMode != BlendCopy;
    // Overlapping rectangles of one buffer: walk backwards when the destination starts later,
    // so each source pixel is read before it is overwritten.
    const bool backward =
        dst->pixels == src->pixels && PixelAt(dst, D.left, D.top) > PixelAt(src, S.left, S.top);
    for (int32_t rowStep = 0; rowStep < h; ++rowStep) {
        const int32_t i = backward ? h - 1 - rowStep : rowStep;
        Pixel* row = PixelAt(dst, D.left, D.top + i);
        for (int32_t colStep = 0; colStep < w; ++colStep) {
            const int32_t j = backward ? w - 1 - colStep : colStep;
            const Pixel m = effect(S.left + j, S.top + i);
            row[j] = blend ? BlendPixelOver(m, row[j], src->opacity) : m;
        }
    }
    return ResultOk;
}

// True when the square of half-side r around (x, y) lies wholly inside the Surface, so the
// fast forms below read their neighbourhood without a bounds check per pixel.
bool Interior(const Surface* s, int32_t x, int32_t y, int32_t r) {
    return x >= r && y >= r && x + r < s->width && y + r < s->height;
}

Pixel SharpenFinish(Pixel centre, const int32_t* sums, int32_t strength) {
    auto sharpen = [&](int32_t cc, int32_t sum) {
        const int32_t v = (cc * 256 - strength * (sum / kSharpenKernelSum)) / (256 - strength);
        return static_cast<uint32_t>(std::clamp(v, 0, 255));
    };
    return PackArgb(sharpen(Channel(centre, 24), sums[0]), sharpen(Channel(centre, 16), sums[1]),
                    sharpen(Channel(centre, 8), sums[2]), sharpen(Channel(centre, 0), sums[3]));
}

// SharpenFinish with the division by 256 − strength done by multiplication.
Pixel SharpenFinishFast(Pixel centre, const int32_t* sums, int32_t strength,
                        const ExactDivisor& divisor) {
    auto sharpen = [&](int32_t cc, int32_t sum) {
        const int32_t v = divisor.Divide(cc * 256 - strength * (sum / kSharpenKernelSum));
        return static_cast<uint32_t>(std::clamp(v, 0, 255));
    };
    return PackArgb(sharpen(Channel(centre, 24), sums[0]), sharpen(Channel(centre, 16), sums[1]),
                    sharpen(Channel(centre, 8), sums[2]), sharpen(Channel(centre, 0), sums[3]));
}

// SharpenPixel for a pixel whose 3 × 3 neighbourhood is inside the source.
Pixel SharpenInterior(const Surface* src, int32_t x, int32_t y, int32_t strength,
                      const ExactDivisor& divisor) {
    const Pixel centre = *PixelAt(src, x, y);
    int32_t sums[4] = {0, 0, 0, 0};
    for (int32_t dy = -1; dy <= 1; ++dy) {
        const Pixel* row = PixelAt(src, x - 1, y + dy);
        for (int32_t dx = 0; dx < 3; ++dx) {
            const int32_t weight = kSharpenKernel[dy + 1][dx];
            const Pixel p = row[dx];
            const int32_t alpha = Channel(p, 24);
            const Pixel colour = alpha > 0 ? p : centre;
            sums[0] += weight * alpha;
            sums[1] += weight * Channel(colour, 16);
            sums[2] += weight * Channel(colour, 8);
            sums[3] += weight * Channel(colour, 0);
        }
    }
    return SharpenFinishFast(centre, sums, strength, divisor);
}

Pixel SharpenPixel(const Surface* src, int32_t x, int32_t y, int32_t strength) {
    const Pixel centre = *PixelAt(src, x, y);
    int32_t sums[4] = {0, 0, 0, 0};  // alpha, red, green, blue
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t weight = kSharpenKernel[dy + 1][dx + 1];
            Pixel p = 0;
            // Transparent neighbours lend the centre's colour so they never pull colours toward
            // their own (usually white) colour, but they still lower the alpha average.
            const bool opaque = SourcePixel(src, x + dx, y + dy, &p) && PixelAlpha(p) > 0;
            const Pixel colour = opaque ? p : centre;
            if (opaque) sums[0] += weight * Channel(p, 24);
            sums[1] += weight * Channel(colour, 16);
            sums[2] += weight * Channel(colour, 8);
            sums[3] += weight * Channel(colour, 0);
        }
    }
    return SharpenFinish(centre, sums, strength);
}

// Glow tables for one call: the alpha curve and the (2r + 1)² kernel with its integer inverse.
struct GlowTables {
    int32_t radius;
    int32_t side;
    uint8_t curve[256];
    int32_t kernel[kMaxGlowSide][kMaxGlowSide];
    int32_t inverse;
};

void BuildGlowTables(int32_t r, GlowTables* t) {
    t->radius = r;
    t->side = 2 * r + 1;
    for (int32_t i = 0; i < 256; ++i) {
        t->curve[i] = static_cast<uint8_t>(std::clamp((i * 255) / (255 - 15 * r), 0, 255));
    }
    int32_t total = 0;
    for (int32_t y = 0; y < t->side; ++y) {
        for (int32_t x = 0; x < t->side; ++x) {
            const int32_t distance = std::abs(y - r) + std::abs(x - r);
            // Radius 1 uses the classic 1-2-1 blur instead of the pyramid.
            const int32_t weight = r == 1 ? (4 >> distance) : 2 * (2 * r - distance) + 1;
            t->kernel[y][x] = weight;
            total += weight;
        }
    }
    t->inverse = 65536 / total;
}

Pixel GlowResult(int32_t sum, const GlowTables& t, Pixel colour);

// GlowPixel for a pixel whose whole kernel square is inside the source.
Pixel GlowInterior(const Surface* src, int32_t x, int32_t y, const GlowTables& t, Pixel colour) {
    int32_t sum = 0;
    for (int32_t ky = 0; ky < t.side; ++ky) {
        const Pixel* row = PixelAt(src, x - t.radius, y + ky - t.radius);
        for (int32_t kx = 0; kx < t.side; ++kx) sum += t.kernel[ky][kx] * Channel(row[kx], 24);
    }
    return GlowResult(sum, t, colour);
}

Pixel GlowPixel(const Surface* src, int32_t x, int32_t y, const GlowTables& t, Pixel colour) {
    int32_t sum = 0;
    for (int32_t ky = 0; ky < t.side; ++ky) {
        for (int32_t kx = 0; kx < t.side; ++kx) {
            Pixel p;
            if (SourcePixel(src, x + kx - t.radius, y + ky - t.radius, &p)) {
                sum += t.kernel[ky][kx] * Channel(p, 24);
            }
        }
    }
    return GlowResult(sum, t, colour);
}

Pixel GlowResult(int32_t sum, const GlowTables& t, Pixel colour) {
    const int64_t ca = Channel(colour, 24);
    const int64_t a = ((((ca + 1) * sum) >> 8) * t.inverse) >> 16;
    return static_cast<Pixel>(t.curve[std::min<int64_t>(a, 255)]) << 24 | (colour & 0x00FFFFFF);
}

// Candidate offsets of the dilation window, in the order they are scored.
struct DilateWindow {
    int32_t count;
    int32_t dx[kMaxDilateSide * kMaxDilateSide];
    int32_t dy[kMaxDilateSide * kMaxDilateSide];
};

void BuildDilateWindow(int32_t n, DilateWindow* w) {
    w->count = 0;
    auto add = [w](int32_t dx, int32_t dy) {
        w->dx[w->count] = dx;
        w->dy[w->count] = dy;
        ++w->count;
    };
    if (n == 1) {
        // A plus shape: the centre row, then the centre column (the centre is visited twice).
        for (int32_t d = -1; d <= 1; ++d) add(d, 0);
        for (int32_t d = -1; d <= 1; ++d) add(0, d);
        return;
    }
    const int32_t h = (n + 1) / 2;
    for (int32_t dy = -h; dy <= h; ++dy) {
        for (int32_t dx = -h; dx <= h; ++dx) add(dx, dy);
    }
}

// DilatePixel for a pixel whose whole window is inside the source.
Pixel DilateInterior(const Surface* src, int32_t x, int32_t y, const DilateWindow& w) {
    Pixel selected = *PixelAt(src, x, y);
    int32_t best = 0;
    for (int32_t c = 0; c < w.count; ++c) {
        const Pixel p = *PixelAt(src, x + w.dx[c], y + w.dy[c]);
        const int32_t score =
            (768 - Channel(p, 16) - Channel(p, 8) - Channel(p, 0)) * Channel(p, 24);
        if (score > best) {
            best = score;
            selected = p;
        }
    }
    return selected;
}

Pixel DilatePixel(const Surface* src, int32_t x, int32_t y, const DilateWindow& w) {
    Pixel selected = *PixelAt(src, x, y);
    int32_t best = 0;
    for (int32_t c = 0; c < w.count; ++c) {
        Pixel p;
        if (!SourcePixel(src, x + w.dx[c], y + w.dy[c], &p)) continue;  // scores 0, never wins
        const int32_t score =
            (768 - Channel(p, 16) - Channel(p, 8) - Channel(p, 0)) * Channel(p, 24);
        if (score > best) {
            best = score;
            selected = p;
        }
    }
    return selected;
}

}  // namespace

namespace {

ResultCode Sharpen(Surface* dst, const Surface* src, const Rect16* dstRect, const Rect16* srcRect,
                   uint8_t strength, bool reference) {
    if (strength == 0) return SurfaceBlit(dst, src, dstRect, srcRect);
    const int32_t e = strength;
    const ExactDivisor divisor(256 - e);
    return RunEffect(dst, src, dstRect, srcRect, false, [&](int32_t x, int32_t y) {
        if (!reference && Interior(src, x, y, 1)) return SharpenInterior(src, x, y, e, divisor);
        return SharpenPixel(src, x, y, e);
    });
}

ResultCode Glow(Surface* dst, const Surface* src, const Rect16* dstRect, const Rect16* srcRect,
                uint8_t radius, Pixel colour, bool reference) {
    GlowTables tables;
    BuildGlowTables(std::min<int32_t>(radius, kMaxRadius), &tables);
    return RunEffect(dst, src, dstRect, srcRect, false, [&](int32_t x, int32_t y) {
        if (!reference && Interior(src, x, y, tables.radius)) {
            return GlowInterior(src, x, y, tables, colour);
        }
        return GlowPixel(src, x, y, tables, colour);
    });
}

ResultCode Dilate(Surface* dst, const Surface* src, const Rect16* dstRect, const Rect16* srcRect,
                  uint8_t radius, bool reference) {
    const int32_t n = std::min<int32_t>(radius, kMaxRadius);
    DilateWindow window;
    BuildDilateWindow(n, &window);
    const int32_t reach = n == 1 ? 1 : (n + 1) / 2;
    return RunEffect(dst, src, dstRect, srcRect, false, [&](int32_t x, int32_t y) {
        if (!reference && Interior(src, x, y, reach)) return DilateInterior(src, x, y, window);
        return DilatePixel(src, x, y, window);
    });
}

}  // namespace

ResultCode SurfaceSharpenBlit(Surface* dst, const Surface* src, const Rect16* dstRect,
                              const Rect16* srcRect, uint8_t strength) {
    return Sharpen(dst, src, dstRect, srcRect, strength, false);
}

ResultCode SurfaceSharpenBlitReference(Surface* dst, const Surface* src, const Rect16* dstRect,
                                       const Rect16* srcRect, uint8_t strength) {
    return Sharpen(dst, src, dstRect, srcRect, strength, true);
}

ResultCode SurfaceGlowBlit(Surface* dst, const Surface* src, const Rect16* dstRect,
                           const Rect16* srcRect, uint8_t radius, Pixel colour) {
    return Glow(dst, src, dstRect, srcRect, radius, colour, false);
}

ResultCode SurfaceGlowBlitReference(Surface* dst, const Surface* src, const Rect16* dstRect,
                                    const Rect16* srcRect, uint8_t radius, Pixel colour) {
    return Glow(dst, src, dstRect, srcRect, radius, colour, true);
}

ResultCode SurfaceDilateBlit(Surface* dst, const Surface* src, const Rect16* dstRect,
                             const Rect16* srcRect, uint8_t radius) {
    return Dilate(dst, src, dstRect, srcRect, radius, false);
}

ResultCode SurfaceDilateBlitReference(Surface* dst, const Surface* src, const Rect16* dstRect,
                                      const Rect16* srcRect, uint8_t radius) {
    return Dilate(dst, src, dstRect, srcRect, radius, true);
}

ResultCode SurfaceAdjustBrightness(Surface* dst, const Surface* src, const Rect16* dstRect,
                                   const Rect16* srcRect, int16_t amount) {
    if (amount == 0) {
        if (dst == src) return ResultOk;
        return SurfaceBlit(dst, src, dstRect, srcRect);
    }
    const int32_t a = std::clamp<int32_t>(amount, -255, 255);
    uint8_t table[256];
    for (int32_t v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(std::clamp(v + a, 0, 255));
    return RunEffect(dst, src, dstRect, srcRect, true, [&](int32_t x, int32_t y) {
        const Pixel p = *PixelAt(src, x, y);
        return PackArgb(PixelAlpha(p), table[Channel(p, 16)], table[Channel(p, 8)],
                        table[Channel(p, 0)]);
    });
}

}  // namespace ql
