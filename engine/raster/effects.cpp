#include "engine/raster/effects.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>

#include "engine/foundation/memory.h"
#include "engine/raster/blend_row.h"
#include "engine/raster/blit.h"
#include "engine/raster/exact_divisor.h"
#include "engine/raster/pixel.h"
#include "engine/raster/row_table.h"

namespace ql {
namespace {

constexpr int32_t kMaxRadius = 10;
constexpr int32_t kMaxGlowSide = 2 * kMaxRadius + 1;
constexpr int32_t kMaxDilateSide = 2 * ((kMaxRadius + 1) / 2) + 1;

constexpr int32_t kSharpenKernel[3][3] = {{1, 3, 1}, {3, 21, 3}, {1, 3, 1}};
constexpr int32_t kSharpenKernelSum = 37;

// Reads a source pixel; positions outside the Surface are reported as missing.
bool SourcePixel(const Surface* s, int32_t x, int32_t y, Pixel* out) {
    if (x < 0 || y < 0 || x >= s->width || y >= s->height) return false;
    *out = *PixelAt(s, x, y);
    return true;
}

// The frame shared by every effect once its parameters are settled: checks, clipping, then one
// effect pixel per destination pixel delivered by the source's blend mode (or stored outright
// when working in place). `effect(x, y)` computes the effect pixel for source position (x, y);
// `prepare(S)` learns the clipped source rectangle before the first of them.
// `fill(out, x, y, n)` may make the forward walk's effect pixels a piece of a row at a time: the
// n effect pixels of source positions x … x + n − 1 of row y.
template <typename Effect, typename Prepare, typename Fill>
ResultCode RunEffect(Surface* dst, const Surface* src, const Rect16* dstRect, const Rect16* srcRect,
                     bool allowSame, Effect effect, Prepare prepare, Fill fill) {
    if (dst == nullptr || src == nullptr || (!allowSame && dst == src)) return ErrNoSurface;
    if (src->blendMode == BlendAlpha && src->opacity == 0) return ErrNoEffect;
    Rect16 D, S;
    const ResultCode clip =
        ClipBlitRects(dst->width, dst->height, src->width, src->height, dstRect, srcRect, &D, &S);
    if (clip != ResultOk) return clip;
    prepare(S);
    SurfaceWidenExtents(dst, &D);

    const int32_t w = RectWidth(&D), h = RectHeight(&D);
    const bool inPlace = dst == src;
    const bool blend = !inPlace && src->blendMode != BlendCopy;
    // Overlapping rectangles of one buffer: walk backwards when the destination starts later,
    // so each source pixel is read before it is overwritten.
    const bool backward =
        dst->pixels == src->pixels && PixelAt(dst, D.left, D.top) > PixelAt(src, S.left, S.top);
    if (!backward) {
        // Effect pixels a chunk at a time, then stored or blended as a row.
        constexpr int32_t kChunk = 256;
        Pixel chunk[kChunk];
        for (int32_t i = 0; i < h; ++i) {
            Pixel* row = PixelAt(dst, D.left, D.top + i);
            for (int32_t j0 = 0; j0 < w; j0 += kChunk) {
                const int32_t n = std::min(kChunk, w - j0);
                fill(chunk, S.left + j0, S.top + i, n);
                if (blend) {
                    BlendRow(row + j0, chunk, n, src->opacity);
                } else {
                    std::copy_n(chunk, n, row + j0);
                }
            }
        }
        return ResultOk;
    }
    for (int32_t rowStep = 0; rowStep < h; ++rowStep) {
        const int32_t i = h - 1 - rowStep;
        Pixel* row = PixelAt(dst, D.left, D.top + i);
        for (int32_t colStep = 0; colStep < w; ++colStep) {
            const int32_t j = w - 1 - colStep;
            const Pixel m = effect(S.left + j, S.top + i);
            row[j] = blend ? BlendPixelOver(m, row[j], src->opacity) : m;
        }
    }
    return ResultOk;
}

template <typename Effect, typename Prepare>
ResultCode RunEffect(Surface* dst, const Surface* src, const Rect16* dstRect, const Rect16* srcRect,
                     bool allowSame, Effect effect, Prepare prepare) {
    const auto fill = [&effect](Pixel* out, int32_t x, int32_t y, int32_t n) {
        for (int32_t j = 0; j < n; ++j) out[j] = effect(x + j, y);
    };
    return RunEffect(dst, src, dstRect, srcRect, allowSame, effect, prepare, fill);
}

template <typename Effect>
ResultCode RunEffect(Surface* dst, const Surface* src, const Rect16* dstRect, const Rect16* srcRect,
                     bool allowSame, Effect effect) {
    return RunEffect(dst, src, dstRect, srcRect, allowSame, effect, [](const Rect16&) {});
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

// The glow sums of one source row at a time, computed separably. The pyramid weight
// 2 × (2r − |dx| − |dy|) + 1 is (4r + 1 − 2|dx|) − 2|dy|, so a row's sums follow from two column
// sums per column, Σ a and Σ |dy| × a over the window's rows; the 1-2-1 kernel of radius 1 is
// (1, 2, 1) times itself. The integer sums are those of the direct form. Positions outside the
// Surface count as transparent.
class GlowRows {
  public:
    GlowRows(const Surface* src, int32_t radius) : src_(src), r_(radius) {}
    ~GlowRows() { MemFree(buffer_); }
    GlowRows(const GlowRows&) = delete;
    GlowRows& operator=(const GlowRows&) = delete;

    // Takes the clipped source rectangle; false when the scratch rows cannot be had.
    bool Prepare(const Rect16& s) {
        left_ = s.left;
        width_ = RectWidth(&s);
        const int64_t span = static_cast<int64_t>(width_) + 2 * r_;
        const int64_t bytes = (3 * span) * static_cast<int64_t>(sizeof(int32_t));
        if (bytes > INT32_MAX) return false;
        buffer_ = static_cast<int32_t*>(MemAlloc(static_cast<int32_t>(bytes)));
        if (buffer_ == nullptr) return false;
        columns_ = buffer_;
        weighted_ = buffer_ + span;
        sums_ = buffer_ + 2 * span;
        return true;
    }

    bool Ready() const { return buffer_ != nullptr; }

    // The glow sum at source position (x, y).
    int32_t Sum(int32_t x, int32_t y) {
        if (y != row_) Compute(y);
        return sums_[x - left_];
    }

  private:
    void Compute(int32_t y) {
        row_ = y;
        const int32_t span = width_ + 2 * r_;
        std::fill_n(columns_, span, 0);
        std::fill_n(weighted_, span, 0);
        // Columns first - r ... first + span - 1 of the source, cut to the Surface.
        const int32_t first = left_ - r_;
        const int32_t from = std::max(0, -first), to = std::min(span, src_->width - first);
        for (int32_t dy = -r_; dy <= r_; ++dy) {
            const int32_t sy = y + dy;
            if (sy < 0 || sy >= src_->height || from >= to) continue;
            const Pixel* row = PixelAt(src_, first, sy);
            const int32_t rowWeight = r_ == 1 ? (dy == 0 ? 2 : 1) : 1;
            const int32_t distance = dy < 0 ? -dy : dy;
            for (int32_t i = from; i < to; ++i) {
                const auto a = static_cast<int32_t>(row[i] >> 24);
                columns_[i] += rowWeight * a;
                weighted_[i] += distance * a;
            }
        }
        std::fill_n(sums_, width_, 0);
        for (int32_t dx = -r_; dx <= r_; ++dx) {
            const int32_t distance = dx < 0 ? -dx : dx;
            const int32_t* c = columns_ + r_ + dx;
            const int32_t* v = weighted_ + r_ + dx;
            if (r_ == 1) {
                const int32_t weight = dx == 0 ? 2 : 1;
                for (int32_t i = 0; i < width_; ++i) sums_[i] += weight * c[i];
            } else {
                const int32_t weight = 4 * r_ + 1 - 2 * distance;
                for (int32_t i = 0; i < width_; ++i) sums_[i] += weight * c[i] - 2 * v[i];
            }
        }
    }

    const Surface* src_;
    int32_t r_;
    int32_t left_ = 0, width_ = 0;
    int32_t row_ = INT32_MIN;
    int32_t* buffer_ = nullptr;
    int32_t* columns_ = nullptr;
    int32_t* weighted_ = nullptr;
    int32_t* sums_ = nullptr;
};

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
    GlowRows rows(src, tables.radius);
    return RunEffect(
        dst, src, dstRect, srcRect, false,
        [&](int32_t x, int32_t y) {
            if (rows.Ready()) return GlowResult(rows.Sum(x, y), tables, colour);
            return GlowPixel(src, x, y, tables, colour);  // no scratch rows: pixel by pixel
        },
        [&](const Rect16& s) {
            if (!reference) rows.Prepare(s);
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
    return SurfaceAdjustBrightnessAt(SimdLevelActive(), dst, src, dstRect, srcRect, amount);
}

ResultCode SurfaceAdjustBrightnessAt(SimdLevel level, Surface* dst, const Surface* src,
                                     const Rect16* dstRect, const Rect16* srcRect,
                                     int16_t amount) {
    if (amount == 0) {
        if (dst == src) return ResultOk;
        return SurfaceBlit(dst, src, dstRect, srcRect);
    }
    const int32_t a = std::clamp<int32_t>(amount, -255, 255);
    uint8_t table[256];
    for (int32_t v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(std::clamp(v + a, 0, 255));
    const auto pixel = [&](int32_t x, int32_t y) {
        const Pixel p = *PixelAt(src, x, y);
        return PackArgb(PixelAlpha(p), table[Channel(p, 16)], table[Channel(p, 8)],
                        table[Channel(p, 0)]);
    };
    const auto brighten = RasterRowsAt(level).brightenRow;
    const auto row = [&](Pixel* out, int32_t x, int32_t y, int32_t n) {
        for (int32_t j = brighten(PixelAt(src, x, y), out, n, a); j < n; ++j) {
            out[j] = pixel(x + j, y);
        }
    };
    return RunEffect(dst, src, dstRect, srcRect, true, pixel, [](const Rect16&) {}, row);
}

}  // namespace ql
