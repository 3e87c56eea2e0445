// Magnification: slot weights along a tangent curve, the sub-pixel layout that follows the
// pointer, the hovered icon's redraw and the whole-pixel frames of the zoom animations.
#include "dock/magnify.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dock/config.h"
#include "dock/context.h"
#include "dock/scene.h"
#include "engine/foundation/fixed.h"
#include "engine/raster/blit.h"
#include "engine/raster/effects.h"
#include "engine/raster/simd.h"
#include "engine/raster/stretch.h"
#include "engine/scene/dirty_list.h"
#include "engine/scene/layer.h"

#if defined(QL_SIMD_X86)
#include <immintrin.h>
#endif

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

// Where the drawing's columns sample the source, the same for every row: consecutive
// destination columns from `firstX` on, each with its source column, the right neighbour (the
// edge repeats) and the fraction toward it in 1/256, in arrays that vectors load directly.
struct SampleColumns {
    int32_t firstX = 0;
    bool firstIsEdge = false;  // entry 0 is the drawing's first column
    std::vector<int32_t> xi, xn, fx;
    // Entries before this one have their right neighbour next to them in the source (only the
    // last columns can stand on the source's last column).
    int32_t pairCount = 0;
    int32_t Count() const { return static_cast<int32_t>(xi.size()); }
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
inline Pixel SampleInside(const Pixel* row0, const Pixel* row1, int32_t xi, int32_t xn, uint32_t fx,
                          uint32_t fy) {
    const Pixel p00 = row0[xi];
    if (fx == 0 && fy == 0) return p00;
    if (fx == 0) return Pack(Weigh(Weigh({0, 0}, row1[xi], fy), p00, 256 - fy), 8);
    const Pixel p10 = row0[xn];
    if (fy == 0) return Pack(Weigh(Weigh({0, 0}, p10, fx), p00, 256 - fx), 8);
    // Linear weights in 1/1024 that sum to 1024, as the sampler uses them.
    Lanes sum = Weigh({0, 0}, p00, 512 - fx - fy);
    sum = Weigh(sum, p10, 256 + fx - fy);
    sum = Weigh(sum, row1[xi], 256 - fx + fy);
    sum = Weigh(sum, row1[xn], fx + fy);
    return Pack(sum, 10);
}

// One destination row's source rows and fraction.
struct SampleRow {
    const Pixel* row0;
    const Pixel* row1;
    uint32_t fy;
};

// Entries [begin, end) of a row, one pixel at a time; `out` points at column firstX.
void SampleRowScalar(Pixel* out, const SampleRow& row, const SampleColumns& cols, int32_t begin,
                     int32_t end, bool edge, uint32_t weight) {
    for (int32_t i = begin; i < end; ++i) {
        const Pixel sample = SampleInside(row.row0, row.row1, cols.xi[i], cols.xn[i],
                                          static_cast<uint32_t>(cols.fx[i]), row.fy);
        WriteSample(out + i, sample, edge, weight);
    }
}

#if defined(QL_SIMD_X86)
// The vector forms below give the scalar sampler's results by one rule: all three of its cases
// are the four-weight mix in 1/1024, the two-pixel ones with their weights times 4 (the same
// result after the shift by 10 instead of 8), the unmixed pixel with a weight of 1024. Each
// pixel's channels are mixed in 32-bit lanes: pairs of 16-bit channels times 16-bit weights.

// The 16-bit weight pairs of four columns (lanes): top row (w00, w10), bottom row (w01, w11).
struct WeightPairs {
    __m128i top;
    __m128i bottom;
};

inline WeightPairs MixWeightsSse2(__m128i fx, uint32_t fy) {
    __m128i w00, w10, w01, w11;
    if (fy == 0) {
        const __m128i four = _mm_slli_epi32(fx, 2);
        w00 = _mm_sub_epi32(_mm_set1_epi32(1024), four);
        w10 = four;
        w01 = w11 = _mm_setzero_si128();
    } else {
        const __m128i y = _mm_set1_epi32(static_cast<int>(fy));
        const __m128i vertical = _mm_cmpeq_epi32(fx, _mm_setzero_si128());
        const auto pick = [vertical](__m128i whenVertical, __m128i otherwise) {
            return _mm_or_si128(_mm_and_si128(vertical, whenVertical),
                                _mm_andnot_si128(vertical, otherwise));
        };
        const __m128i base = _mm_set1_epi32(256);
        w00 = pick(_mm_set1_epi32(static_cast<int>(1024 - 4 * fy)),
                   _mm_sub_epi32(_mm_sub_epi32(_mm_set1_epi32(512), fx), y));
        w10 = _mm_andnot_si128(vertical, _mm_sub_epi32(_mm_add_epi32(base, fx), y));
        w01 = pick(_mm_set1_epi32(static_cast<int>(4 * fy)),
                   _mm_add_epi32(_mm_sub_epi32(base, fx), y));
        w11 = _mm_andnot_si128(vertical, _mm_add_epi32(fx, y));
    }
    return {_mm_or_si128(w00, _mm_slli_epi32(w10, 16)), _mm_or_si128(w01, _mm_slli_epi32(w11, 16))};
}

// One pixel's channel sums: its two top and two bottom channels interleaved as 16-bit pairs,
// times the pixel's weight pairs.
template <int kLane>
inline __m128i MixOneSse2(__m128i top, __m128i bottom, const WeightPairs& w) {
    const __m128i sum =
        _mm_add_epi32(_mm_madd_epi16(top, _mm_shuffle_epi32(w.top, kLane * 0x55)),
                      _mm_madd_epi16(bottom, _mm_shuffle_epi32(w.bottom, kLane * 0x55)));
    return _mm_srli_epi32(sum, 10);
}

inline __m128i MixSse2(__m128i p00, __m128i p10, __m128i p01, __m128i p11, const WeightPairs& w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i topLow = _mm_unpacklo_epi8(p00, p10);
    const __m128i topHigh = _mm_unpackhi_epi8(p00, p10);
    const __m128i bottomLow = _mm_unpacklo_epi8(p01, p11);
    const __m128i bottomHigh = _mm_unpackhi_epi8(p01, p11);
    const __m128i s0 =
        MixOneSse2<0>(_mm_unpacklo_epi8(topLow, zero), _mm_unpacklo_epi8(bottomLow, zero), w);
    const __m128i s1 =
        MixOneSse2<1>(_mm_unpackhi_epi8(topLow, zero), _mm_unpackhi_epi8(bottomLow, zero), w);
    const __m128i s2 =
        MixOneSse2<2>(_mm_unpacklo_epi8(topHigh, zero), _mm_unpacklo_epi8(bottomHigh, zero), w);
    const __m128i s3 =
        MixOneSse2<3>(_mm_unpackhi_epi8(topHigh, zero), _mm_unpackhi_epi8(bottomHigh, zero), w);
    return _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3));
}

inline __m128i GatherSse2(const Pixel* row, const int32_t* index) {
    return _mm_set_epi32(static_cast<int>(row[index[3]]), static_cast<int>(row[index[2]]),
                         static_cast<int>(row[index[1]]), static_cast<int>(row[index[0]]));
}

// A pixel and its right neighbour as one 64-bit word, for entries a and b.
inline __m128i PairsSse2(const Pixel* row, const int32_t* xi, int a, int b) {
    long long first, second;
    std::memcpy(&first, row + xi[a], sizeof first);
    std::memcpy(&second, row + xi[b], sizeof second);
    return _mm_set_epi64x(second, first);
}

// Four entries' pixels (left) and right neighbours (right) in one row: read in pairs where each
// neighbour lies next to its pixel, else one by one.
template <bool kPairs>
inline void RowPixelsSse2(const Pixel* row, const SampleColumns& cols, int32_t i, __m128i* left,
                          __m128i* right) {
    const int32_t* xi = cols.xi.data() + i;
    if constexpr (kPairs) {
        const __m128 low = _mm_castsi128_ps(PairsSse2(row, xi, 0, 1));
        const __m128 high = _mm_castsi128_ps(PairsSse2(row, xi, 2, 3));
        *left = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        *right = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
    } else {
        *left = GatherSse2(row, xi);
        *right = GatherSse2(row, cols.xn.data() + i);
    }
}

template <bool kPairs>
inline void SampleGroupSse2(Pixel* out, const SampleRow& row, const SampleColumns& cols,
                            int32_t i) {
    __m128i p00, p10, p01, p11;
    RowPixelsSse2<kPairs>(row.row0, cols, i, &p00, &p10);
    RowPixelsSse2<kPairs>(row.row1, cols, i, &p01, &p11);
    const __m128i fx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols.fx.data() + i));
    const __m128i sample = MixSse2(p00, p10, p01, p11, MixWeightsSse2(fx, row.fy));
    __m128i* at = reinterpret_cast<__m128i*>(out + i);
    const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(sample, 24), _mm_setzero_si128());
    const __m128i kept = _mm_and_si128(clear, _mm_loadu_si128(at));
    _mm_storeu_si128(at, _mm_or_si128(kept, _mm_andnot_si128(clear, sample)));
}

inline void SampleGroupSse2(Pixel* out, const SampleRow& row, const SampleColumns& cols,
                            int32_t i) {
    if (i + 4 <= cols.pairCount) {
        SampleGroupSse2<true>(out, row, cols, i);
    } else {
        SampleGroupSse2<false>(out, row, cols, i);
    }
}

// The first row's entries [begin, end), four at a time: each sample's alpha weighed by the
// row's coverage (a 16-bit product: alpha times at most 256), written unless that comes to 0.
// A sample does not depend on the destination, so writing a pixel twice gives what writing it
// once does and the last group may overlap the one before it.
template <bool kPairs>
inline void SampleEdgeGroupSse2(Pixel* out, const SampleRow& row, const SampleColumns& cols,
                                int32_t i, __m128i weight) {
    __m128i p00, p10, p01, p11;
    RowPixelsSse2<kPairs>(row.row0, cols, i, &p00, &p10);
    RowPixelsSse2<kPairs>(row.row1, cols, i, &p01, &p11);
    const __m128i fx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols.fx.data() + i));
    const __m128i sample = MixSse2(p00, p10, p01, p11, MixWeightsSse2(fx, row.fy));
    const __m128i alpha = _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(sample, 24), weight), 8);
    const __m128i weighed = _mm_or_si128(_mm_and_si128(sample, _mm_set1_epi32(0x00FFFFFF)),
                                         _mm_slli_epi32(alpha, 24));
    __m128i* at = reinterpret_cast<__m128i*>(out + i);
    const __m128i clear = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
    const __m128i kept = _mm_and_si128(clear, _mm_loadu_si128(at));
    _mm_storeu_si128(at, _mm_or_si128(kept, _mm_andnot_si128(clear, weighed)));
}

int32_t SampleEdgeRowSse2(Pixel* out, const SampleRow& row, const SampleColumns& cols,
                          int32_t begin, int32_t end, uint32_t weight) {
    if (end - begin < 4) return begin;
    const __m128i w = _mm_set1_epi32(static_cast<int>(weight));
    const auto group = [&](int32_t i) {
        if (i + 4 <= cols.pairCount) {
            SampleEdgeGroupSse2<true>(out, row, cols, i, w);
        } else {
            SampleEdgeGroupSse2<false>(out, row, cols, i, w);
        }
    };
    for (int32_t i = begin; i + 4 <= end; i += 4) group(i);
    if ((end - begin) % 4 != 0) group(end - 4);
    return end;
}

// Interior entries [begin, end) of a row, four at a time: a sample replaces the destination
// pixel unless its alpha is 0. Drawing an interior pixel twice gives what drawing it once does,
// so the last group may overlap the one before it. Gives back where it stopped: short rows are
// left to the scalar form.
int32_t SampleInteriorSse2(Pixel* out, const SampleRow& row, const SampleColumns& cols,
                           int32_t begin, int32_t end) {
    if (end - begin < 4) return begin;
    for (int32_t i = begin; i + 4 <= end; i += 4) SampleGroupSse2(out, row, cols, i);
    if ((end - begin) % 4 != 0) SampleGroupSse2(out, row, cols, end - 4);
    return end;
}

// The same eight columns at a time. Built with the target attribute rather than a file of its
// own; left out of Windows builds, whose compiler does not align the stack for spilled 32-byte
// vectors.
#if !defined(_WIN32)
#define QL_MAGNIFY_AVX2 1
#define QL_AVX2 __attribute__((target("avx2")))

struct WeightPairs8 {
    __m256i top;
    __m256i bottom;
};

QL_AVX2 inline __m256i Pick8(__m256i mask, __m256i whenSet, __m256i otherwise) {
    return _mm256_or_si256(_mm256_and_si256(mask, whenSet), _mm256_andnot_si256(mask, otherwise));
}

QL_AVX2 inline WeightPairs8 MixWeightsAvx2(__m256i fx, uint32_t fy) {
    __m256i w00, w10, w01, w11;
    if (fy == 0) {
        const __m256i four = _mm256_slli_epi32(fx, 2);
        w00 = _mm256_sub_epi32(_mm256_set1_epi32(1024), four);
        w10 = four;
        w01 = w11 = _mm256_setzero_si256();
    } else {
        const __m256i y = _mm256_set1_epi32(static_cast<int>(fy));
        const __m256i vertical = _mm256_cmpeq_epi32(fx, _mm256_setzero_si256());
        const __m256i base = _mm256_set1_epi32(256);
        w00 = Pick8(vertical, _mm256_set1_epi32(static_cast<int>(1024 - 4 * fy)),
                    _mm256_sub_epi32(_mm256_sub_epi32(_mm256_set1_epi32(512), fx), y));
        w10 = _mm256_andnot_si256(vertical, _mm256_sub_epi32(_mm256_add_epi32(base, fx), y));
        w01 = Pick8(vertical, _mm256_set1_epi32(static_cast<int>(4 * fy)),
                    _mm256_add_epi32(_mm256_sub_epi32(base, fx), y));
        w11 = _mm256_andnot_si256(vertical, _mm256_add_epi32(fx, y));
    }
    return {_mm256_or_si256(w00, _mm256_slli_epi32(w10, 16)),
            _mm256_or_si256(w01, _mm256_slli_epi32(w11, 16))};
}

// Unpacks and shuffles work inside each 128-bit half, so lane k of the low half and lane k of
// the high half (pixels k and k + 4) go through together.
template <int kLane>
QL_AVX2 inline __m256i MixOneAvx2(__m256i top, __m256i bottom, const WeightPairs8& w) {
    const __m256i sum =
        _mm256_add_epi32(_mm256_madd_epi16(top, _mm256_shuffle_epi32(w.top, kLane * 0x55)),
                         _mm256_madd_epi16(bottom, _mm256_shuffle_epi32(w.bottom, kLane * 0x55)));
    return _mm256_srli_epi32(sum, 10);
}

// The mix from each row's pixels and their right neighbours interleaved byte by byte: lanes
// 0 and 1 of `topLow` hold pixels 0 and 1 (4 and 5 in the high half), `topHigh` pixels 2 and 3
// (6 and 7), each as b, b', g, g', r, r', a, a'.
QL_AVX2 inline __m256i MixInterleavedAvx2(__m256i topLow, __m256i topHigh, __m256i bottomLow,
                                          __m256i bottomHigh, const WeightPairs8& w) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s0 =
        MixOneAvx2<0>(_mm256_unpacklo_epi8(topLow, zero), _mm256_unpacklo_epi8(bottomLow, zero), w);
    const __m256i s1 =
        MixOneAvx2<1>(_mm256_unpackhi_epi8(topLow, zero), _mm256_unpackhi_epi8(bottomLow, zero), w);
    const __m256i s2 = MixOneAvx2<2>(_mm256_unpacklo_epi8(topHigh, zero),
                                     _mm256_unpacklo_epi8(bottomHigh, zero), w);
    const __m256i s3 = MixOneAvx2<3>(_mm256_unpackhi_epi8(topHigh, zero),
                                     _mm256_unpackhi_epi8(bottomHigh, zero), w);
    return _mm256_packus_epi16(_mm256_packs_epi32(s0, s1), _mm256_packs_epi32(s2, s3));
}

// A pixel and its right neighbour read as one 64-bit word, for four entries a, b, c, d placed
// as a, b in the low half and c, d in the high half, then interleaved byte by byte. Loads of
// pairs cost far less than gathers of single pixels.
QL_AVX2 inline __m256i PairsAvx2(const Pixel* row, const int32_t* xi, int a, int b, int c, int d) {
    const auto pair = [row](int32_t x) {
        long long word;
        std::memcpy(&word, row + x, sizeof word);
        return word;
    };
    const __m256i pairs = _mm256_set_epi64x(pair(xi[d]), pair(xi[c]), pair(xi[b]), pair(xi[a]));
    const __m256i interleave =
        _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3,
                         7, 8, 12, 9, 13, 10, 14, 11, 15);
    return _mm256_shuffle_epi8(pairs, interleave);
}

// Eight entries from i on, all with their right neighbour next to them.
QL_AVX2 inline void SampleGroupAvx2(Pixel* out, const SampleRow& row, const SampleColumns& cols,
                                    int32_t i) {
    const int32_t* xi = cols.xi.data() + i;
    const __m256i fx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols.fx.data() + i));
    const __m256i sample =
        MixInterleavedAvx2(PairsAvx2(row.row0, xi, 0, 1, 4, 5), PairsAvx2(row.row0, xi, 2, 3, 6, 7),
                           PairsAvx2(row.row1, xi, 0, 1, 4, 5), PairsAvx2(row.row1, xi, 2, 3, 6, 7),
                           MixWeightsAvx2(fx, row.fy));
    __m256i* at = reinterpret_cast<__m256i*>(out + i);
    const __m256i clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(sample, 24), _mm256_setzero_si256());
    _mm256_storeu_si256(at, Pick8(clear, _mm256_loadu_si256(at), sample));
}

QL_AVX2 int32_t SampleInteriorAvx2(Pixel* out, const SampleRow& row, const SampleColumns& cols,
                                   int32_t begin, int32_t end) {
    if (end - begin < 8) return begin;
    for (int32_t i = begin; i + 8 <= end; i += 8) SampleGroupAvx2(out, row, cols, i);
    if ((end - begin) % 8 != 0) SampleGroupAvx2(out, row, cols, end - 8);
    return end;
}
#endif
#endif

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

namespace {

// Plans into `cols`, whose buffers are reused from one drawing to the next.
void PlanColumns(const Surface* dst, const Surface* src, const SubpixelPlan& plan,
                 SampleColumns* out) {
    SampleColumns& cols = *out;
    cols.xi.clear();
    cols.xn.clear();
    cols.fx.clear();
    cols.pairCount = 0;
    cols.firstIsEdge = false;
    const size_t most = static_cast<size_t>(std::min(plan.cols, static_cast<int32_t>(dst->width)));
    cols.xi.reserve(most);
    cols.xn.reserve(most);
    cols.fx.reserve(most);
    // Source positions only grow from column to column, so the columns inside both the
    // destination and the source are consecutive.
    int64_t sx = 0;
    for (int32_t c = 0; c < plan.cols; ++c) {
        const int32_t x = plan.x0 + c;
        if (x >= 0 && x < dst->width && InsideSource(sx, src->width)) {
            if (cols.xi.empty()) {
                cols.firstX = x;
                cols.firstIsEdge = c == 0;
            }
            const int32_t xi = static_cast<int32_t>(sx >> 16);
            cols.xi.push_back(xi);
            cols.xn.push_back(xi + 1 < src->width ? xi + 1 : xi);
            cols.fx.push_back(static_cast<int32_t>(sx >> 8) & 255);
            if (xi + 1 < src->width) cols.pairCount = cols.Count();
        }
        sx += c == 0 ? FirstAdvance(plan.coverLeft, plan.stepX) : plan.stepX;
    }
}

// One destination row: the first row and the first column by the edge rule, pixel by pixel;
// the interior in vectors where `level` allows.
void DrawSampleRow(Pixel* out, const SampleRow& row, const SampleColumns& cols,
                   const SubpixelPlan& plan, bool firstRow, SimdLevel level) {
    const int32_t count = cols.Count();
    const uint32_t rowWeight = firstRow ? (static_cast<uint32_t>(plan.coverTop) * 256) >> 16 : 256;
    int32_t begin = 0;
    if (cols.firstIsEdge) {
        const uint32_t cornerWeight = (static_cast<uint32_t>(plan.coverLeft) * rowWeight) >> 16;
        SampleRowScalar(out, row, cols, 0, 1, true, cornerWeight);
        begin = 1;
    }
    if (firstRow) {
#if defined(QL_SIMD_X86)
        if (level >= SimdLevel::Sse2) {
            begin = SampleEdgeRowSse2(out, row, cols, begin, count, rowWeight);
        }
#endif
        SampleRowScalar(out, row, cols, begin, count, true, rowWeight);
        return;
    }
#if defined(QL_SIMD_X86)
#if defined(QL_MAGNIFY_AVX2)
    if (level >= SimdLevel::Avx2) {
        begin = SampleInteriorAvx2(out, row, cols, begin, std::max(begin, cols.pairCount));
    }
#endif
    if (level >= SimdLevel::Sse2) begin = SampleInteriorSse2(out, row, cols, begin, count);
#else
    (void)level;
#endif
    SampleRowScalar(out, row, cols, begin, count, false, 256);
}

}  // namespace

// Row-wise: the columns' source positions are planned once, each row's source rows and
// fraction once per row, and only destination pixels inside the Surface are visited.
void DrawScaledSubpixelAt(SimdLevel level, Surface* dst, const Surface* src, const FixRect* rect) {
    if (dst == nullptr || src == nullptr || rect == nullptr) return;
    const SubpixelPlan plan = PlanSubpixel(src, *rect);
    if (plan.rows <= 0 || plan.cols <= 0) return;
    SurfaceMarkDrawn(dst, plan.x0, plan.y0, plan.x0 + plan.cols, plan.y0 + plan.rows);
    // Icons are drawn one after another on one thread; each thread keeps its own plan.
    static thread_local SampleColumns cols;
    PlanColumns(dst, src, plan, &cols);
    if (cols.Count() == 0) return;
    const SimdLevel usable = std::min(level, SimdLevelOfProcessor());

    int64_t sy = 0;
    for (int32_t r = 0; r < plan.rows; ++r) {
        const int32_t y = plan.y0 + r;
        if (y >= 0 && y < dst->height && InsideSource(sy, src->height)) {
            const int32_t yi = static_cast<int32_t>(sy >> 16);
            const int32_t yn = yi + 1 < src->height ? yi + 1 : yi;
            const SampleRow row{src->pixels + yi * src->width, src->pixels + yn * src->width,
                                static_cast<uint32_t>(sy >> 8) & 255};
            DrawSampleRow(dst->pixels + y * dst->width + cols.firstX, row, cols, plan, r == 0,
                          usable);
        }
        sy += r == 0 ? FirstAdvance(plan.coverTop, plan.stepY) : plan.stepY;
    }
}

void DrawScaledSubpixel(Surface* dst, const Surface* src, const FixRect* rect) {
    DrawScaledSubpixelAt(SimdLevelActive(), dst, src, rect);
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
    SurfaceMarkDrawn(dst, x0, y0, x0 + cols, y0 + rows);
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
