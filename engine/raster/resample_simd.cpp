#include "engine/raster/resample_simd.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/raster/kernel_row.h"
#include "engine/raster/row_table.h"

#if defined(QL_SIMD_X86)
#include <immintrin.h>
#endif

// Helpers taking and giving vectors are inlined: an SSE2 vector crossing a call passes memory.
#define QL_ALWAYS_INLINE_SAMPLE __attribute__((always_inline)) inline

namespace ql {
namespace {

// Weights of the four neighbours in 1/1024. The one- and two-neighbour mixes of the sampler
// work in 1/256; four times those weights and a shift by 10 give the same integers.
struct Weights {
    int32_t w00, w10, w01, w11;
};

Weights SampleWeights(uint32_t fx, uint32_t fy) {
    const auto x = static_cast<int32_t>(fx), y = static_cast<int32_t>(fy);
    if (fx == 0 && fy == 0) return {1024, 0, 0, 0};
    if (fx == 0) return {4 * (256 - y), 0, 4 * y, 0};
    if (fy == 0) return {4 * (256 - x), 4 * x, 0, 0};
    return {512 - x - y, 256 + x - y, 256 - x + y, x + y};
}

Pixel Sample(Pixel p00, Pixel p10, Pixel p01, Pixel p11, const Weights& w) {
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto c = [&](Pixel p) { return static_cast<int32_t>((p >> shift) & 255); };
        const int32_t v = c(p00) * w.w00 + c(p10) * w.w10 + c(p01) * w.w01 + c(p11) * w.w11;
        out |= static_cast<Pixel>(v >> 10) << shift;
    }
    return out;
}

}  // namespace

void BilinearSampleRow(const Surface* src, const Fixed* columns, int32_t count, int32_t yi,
                       int32_t yn, uint32_t fy, Pixel* out) {
    const Pixel* row0 = src->pixels + static_cast<size_t>(yi) * src->width;
    const Pixel* row1 = src->pixels + static_cast<size_t>(yn) * src->width;
    const int32_t last = src->width - 1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t xi = columns[i] >> 16;
        const uint32_t fx = (static_cast<uint32_t>(columns[i]) >> 8) & 255;
        const int32_t xn = xi < last ? xi + 1 : xi;
        out[i] = Sample(row0[xi], row0[xn], row1[xi], row1[xn], SampleWeights(fx, fy));
    }
}

void NearestRow(const Pixel* row, const int32_t* columns, int32_t count, Pixel* out) {
    RasterRows().nearestRow(row, columns, count, out);
}

void NearestRowScalar(const Pixel* row, const int32_t* columns, int32_t count, Pixel* out) {
    for (int32_t i = 0; i < count; ++i) out[i] = row[columns[i]];
}

void NearestRowSse2(const Pixel* row, const int32_t* columns, int32_t count, Pixel* out) {
    int32_t i = 0;
#if defined(QL_SIMD_X86)
    // Four gathered pixels to one store: the loop is bound by its instructions, not its loads.
    auto pixel = [&](int32_t k) { return _mm_cvtsi32_si128(static_cast<int>(row[columns[k]])); };
    for (; i + 4 <= count; i += 4) {
        const __m128i low = _mm_unpacklo_epi32(pixel(i), pixel(i + 1));
        const __m128i high = _mm_unpacklo_epi32(pixel(i + 2), pixel(i + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi64(low, high));
    }
#endif
    NearestRowScalar(row, columns + i, count - i, out + i);
}

#if defined(QL_SIMD_X86)

bool BilinearPlanPairs(const Surface* src, const Fixed* columns, int32_t count,
                       BilinearPairPlan* plan) {
    if (RasterRows().level < SimdLevel::Sse2 || count < 1 || count > kBilinearPlanColumns) {
        return false;
    }
    plan->count = count;
    plan->loaded = 0;
    plan->wholeCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t xi = columns[i] >> 16;
        const auto fx = static_cast<int16_t>((static_cast<uint32_t>(columns[i]) >> 8) & 255);
        plan->offset[i] = xi;
        _mm_store_si128(reinterpret_cast<__m128i*>(plan->weights[i]), _mm_set1_epi16(256 - fx));
        // The columns grow, so those with a neighbour inside the source come first.
        if (xi + 1 < src->width) plan->loaded = i + 1;
        if (fx == 0) plan->whole[plan->wholeCount++] = i;
    }
    return true;
}

namespace {

// Column xi and its right neighbour in the top and bottom rows as 16-bit channels, the rows
// interleaved: (top, bottom) pairs of xi in `left`, of xi + 1 in `right`.
QL_ALWAYS_INLINE_SAMPLE void RowPairs(const Pixel* top, const Pixel* bottom, __m128i* left,
                                      __m128i* right) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i rows =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)),
                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom)));
    *left = _mm_unpacklo_epi8(rows, zero);
    *right = _mm_unpackhi_epi8(rows, zero);
}

// Four sums (in 1/1024) from `sum` as pixels out[0 … 3].
template <typename SumOf>
QL_ALWAYS_INLINE_SAMPLE void StoreFour(SumOf sum, int32_t i, Pixel* out) {
    const __m128i low =
        _mm_packs_epi32(_mm_srli_epi32(sum(i), 10), _mm_srli_epi32(sum(i + 1), 10));
    const __m128i high =
        _mm_packs_epi32(_mm_srli_epi32(sum(i + 2), 10), _mm_srli_epi32(sum(i + 3), 10));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
}

// Eight columns a step: the loop's own bookkeeping is a good part of a shorter one.
template <typename SumOf>
QL_ALWAYS_INLINE_SAMPLE void StoreSums(int32_t count, SumOf sum, Pixel* out) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        StoreFour(sum, i, out);
        StoreFour(sum, i + 4, out);
    }
    if (i + 4 <= count) {
        StoreFour(sum, i, out);
        i += 4;
    }
    for (; i < count; ++i) {
        const __m128i words = _mm_packs_epi32(_mm_srli_epi32(sum(i), 10), _mm_setzero_si128());
        out[i] = static_cast<Pixel>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
}

// The loaded columns of a row, each sum (in 1/1024) left · wl + right · wr with the weights
// that `weights` makes from the column's 256 − fx.
template <typename WeightsOf>
QL_ALWAYS_INLINE_SAMPLE void LoadedColumns(const BilinearPairPlan& plan, const Pixel* row0,
                                           const Pixel* row1, WeightsOf weights, Pixel* out) {
    const int32_t* offset = plan.offset;
    StoreSums(plan.loaded,
              [&](int32_t i) {
                  __m128i left, right, wl, wr;
                  RowPairs(row0 + offset[i], row1 + offset[i], &left, &right);
                  weights(_mm_load_si128(reinterpret_cast<const __m128i*>(plan.weights[i])),
                          &wl, &wr);
                  return _mm_add_epi32(_mm_madd_epi16(left, wl), _mm_madd_epi16(right, wr));
              },
              out);
}

}  // namespace

void BilinearSamplePairRow(const BilinearPairPlan& plan, const Surface* src, int32_t yi,
                           int32_t yn, uint32_t fy, Pixel* out) {
    const Pixel* row0 = src->pixels + static_cast<size_t>(yi) * src->width;
    const Pixel* row1 = src->pixels + static_cast<size_t>(yn) * src->width;
    const auto y = static_cast<int32_t>(fy);
    if (fy == 0) {
        // The top row alone: 4 (256 − fx) and 4 fx, which also holds for fx = 0.
        const __m128i topOnly = _mm_set1_epi32(0xFFFF);
        const __m128i full = _mm_set1_epi32(1024);
        LoadedColumns(plan, row0, row1,
                      [&](__m128i a, __m128i* wl, __m128i* wr) {
                          *wl = _mm_and_si128(_mm_slli_epi16(a, 2), topOnly);
                          *wr = _mm_sub_epi16(full, *wl);
                      },
                      out);
    } else {
        // The four weights are linear in fx and fy: the left pair is (256 − fx) plus
        // (256 − fy, fy), and the four sum to 1024, so the right pair is
        // (768 − 2 fy, 256 + 2 fy) less the left one.
        const __m128i rows = _mm_set1_epi32((256 - y) | y << 16);
        const __m128i total = _mm_set1_epi32((768 - 2 * y) | (256 + 2 * y) << 16);
        LoadedColumns(plan, row0, row1,
                      [&](__m128i a, __m128i* wl, __m128i* wr) {
                          *wl = _mm_add_epi16(a, rows);
                          *wr = _mm_sub_epi16(total, *wl);
                      },
                      out);
        // Whole-pixel columns mix their own pixel and the one below only, with 4 (256 − fy)
        // and 4 fy.
        const __m128i whole = _mm_slli_epi16(rows, 2);
        const __m128i zero = _mm_setzero_si128();
        for (int32_t k = 0; k < plan.wholeCount && plan.whole[k] < plan.loaded; ++k) {
            const int32_t i = plan.whole[k];
            __m128i left, right;
            RowPairs(row0 + plan.offset[i], row1 + plan.offset[i], &left, &right);
            const __m128i words =
                _mm_packs_epi32(_mm_srli_epi32(_mm_madd_epi16(left, whole), 10), zero);
            out[i] = static_cast<Pixel>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
        }
    }
    // Columns at the source's last pixel, which is its own right neighbour.
    for (int32_t i = plan.loaded; i < plan.count; ++i) {
        const int32_t x = plan.offset[i];
        const auto fx = static_cast<uint32_t>(256 - plan.weights[i][0]);
        out[i] = Sample(row0[x], row0[x], row1[x], row1[x], SampleWeights(fx, fy));
    }
}

#else

bool BilinearPlanPairs(const Surface*, const Fixed*, int32_t, BilinearPairPlan*) {
    return false;
}

// Never reached: pair plans are only made where the run may use SSE2.
void BilinearSamplePairRow(const BilinearPairPlan&, const Surface*, int32_t, int32_t, uint32_t,
                           Pixel*) {}

#endif

namespace {

// The right neighbour of column xi: the edge pixel repeats itself.
int32_t RightOf(int32_t xi, int32_t width) {
    return xi + 1 < width ? xi + 1 : xi;
}

}  // namespace

bool BilinearPlanColumns(const Surface* src, const Fixed* columns, int32_t count,
                         BilinearPlan* plan) {
    if (!BilinearHasAvx2() || src->width < 8 || count < 1 || count > kBilinearPlanColumns) {
        return false;
    }
    plan->count = count;
    plan->groups = (count + 3) / 4;
    for (int32_t g = 0; g < plan->groups; ++g) {
        // A short last group repeats its last column; those samples are never stored.
        Fixed cols[4];
        for (int32_t k = 0; k < 4; ++k) cols[k] = columns[std::min(4 * g + k, count - 1)];
        int32_t lo = cols[0] >> 16, hi = lo;
        for (Fixed c : cols) {
            lo = std::min(lo, c >> 16);
            hi = std::max(hi, RightOf(c >> 16, src->width));
        }
        const int32_t base = std::min(lo, src->width - 8);
        if (hi - base > 7) return false;
        plan->base[g] = base;
        plan->zeroFraction[g] = false;
        // Lane order: A and B in the low half of the vectors, C and D in the high half.
        constexpr int kSlot[4] = {0, 2, 1, 3};
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t xi = cols[k] >> 16;
            const uint32_t fx = (static_cast<uint32_t>(cols[k]) >> 8) & 255;
            plan->index[g][2 * k] = xi - base;
            plan->index[g][2 * k + 1] = RightOf(xi, src->width) - base;
            for (int ch = 0; ch < 4; ++ch) {
                plan->weights[g][4 * kSlot[k] + ch] = (256 - fx) | fx << 16;
            }
            if (fx == 0) plan->zeroFraction[g] = true;
        }
    }
    return true;
}

#if defined(QL_SIMD_X86)

bool BilinearHasAvx2() {
    return RasterRows().level >= SimdLevel::Avx2;
}

namespace {

// The eight neighbours of a group in one row, channels of each left/right pair interleaved as
// 16-bit lanes: columns A | C in `ac`, B | D in `bd`.
inline __attribute__((target("avx2"), always_inline)) void GroupNeighbours(
    const Pixel* row, int32_t base, __m256i index, __m256i* ac, __m256i* bd) {
    const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base));
    const __m256i pairs = _mm256_permutevar8x32_epi32(window, index);
    const char z = -128;
    const __m256i first = _mm256_setr_epi8(0, z, 4, z, 1, z, 5, z, 2, z, 6, z, 3, z, 7, z,  //
                                           0, z, 4, z, 1, z, 5, z, 2, z, 6, z, 3, z, 7, z);
    const __m256i second =
        _mm256_setr_epi8(8, z, 12, z, 9, z, 13, z, 10, z, 14, z, 11, z, 15, z,  //
                         8, z, 12, z, 9, z, 13, z, 10, z, 14, z, 11, z, 15, z);
    *ac = _mm256_shuffle_epi8(pairs, first);
    *bd = _mm256_shuffle_epi8(pairs, second);
}

// Four samples A B C D from the channel sums of A | C and B | D (still in 1/1024).
inline __attribute__((target("avx2"), always_inline)) void StoreGroup(__m256i ac, __m256i bd,
                                                                      Pixel* out) {
    const __m256i words = _mm256_packs_epi32(_mm256_srli_epi32(ac, 10), _mm256_srli_epi32(bd, 10));
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
}

// One group of a row with fy = 0: only the top row, weights 4 (256 − fx) and 4 fx.
inline __attribute__((target("avx2"), always_inline)) void GroupTopOnly(const BilinearPlan& plan,
                                                                        int32_t g,
                                                                        const Pixel* row0,
                                                                        Pixel* out) {
    const auto* w = reinterpret_cast<const __m256i*>(plan.weights[g]);
    const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.index[g]));
    __m256i ac, bd;
    GroupNeighbours(row0, plan.base[g], index, &ac, &bd);
    StoreGroup(_mm256_madd_epi16(ac, _mm256_slli_epi16(_mm256_loadu_si256(w), 2)),
               _mm256_madd_epi16(bd, _mm256_slli_epi16(_mm256_loadu_si256(w + 1), 2)), out);
}

// One group of a row with fy > 0. The four weights are linear in fx and fy: the top pair is
// (256 − fx, fx) plus 256 − fy each, the bottom pair (256 − fx, fx) plus fy each. Columns with
// fx = 0 mix only vertically, with 4 (256 − fy) and 4 fy.
inline __attribute__((target("avx2"), always_inline)) void GroupBothRows(
    const BilinearPlan& plan, int32_t g, const Pixel* row0, const Pixel* row1, __m256i upper,
    __m256i lower, __m256i upperEdge, __m256i lowerEdge, Pixel* out) {
    const auto* w = reinterpret_cast<const __m256i*>(plan.weights[g]);
    const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.index[g]));
    __m256i topAc, topBd, botAc, botBd;
    GroupNeighbours(row0, plan.base[g], index, &topAc, &topBd);
    GroupNeighbours(row1, plan.base[g], index, &botAc, &botBd);
    const __m256i wAc = _mm256_loadu_si256(w), wBd = _mm256_loadu_si256(w + 1);
    __m256i upperAc = _mm256_add_epi16(wAc, upper), lowerAc = _mm256_add_epi16(wAc, lower);
    __m256i upperBd = _mm256_add_epi16(wBd, upper), lowerBd = _mm256_add_epi16(wBd, lower);
    if (plan.zeroFraction[g]) {
        const __m256i whole = _mm256_set1_epi32(256);  // the pair of fx = 0
        const __m256i edgeAc = _mm256_cmpeq_epi32(wAc, whole);
        const __m256i edgeBd = _mm256_cmpeq_epi32(wBd, whole);
        upperAc = _mm256_blendv_epi8(upperAc, upperEdge, edgeAc);
        lowerAc = _mm256_blendv_epi8(lowerAc, lowerEdge, edgeAc);
        upperBd = _mm256_blendv_epi8(upperBd, upperEdge, edgeBd);
        lowerBd = _mm256_blendv_epi8(lowerBd, lowerEdge, edgeBd);
    }
    const __m256i ac =
        _mm256_add_epi32(_mm256_madd_epi16(topAc, upperAc), _mm256_madd_epi16(botAc, lowerAc));
    const __m256i bd =
        _mm256_add_epi32(_mm256_madd_epi16(topBd, upperBd), _mm256_madd_epi16(botBd, lowerBd));
    StoreGroup(ac, bd, out);
}

}  // namespace

__attribute__((target("avx2"))) void BilinearSamplePlannedRow(const BilinearPlan& plan,
                                                              const Surface* src, int32_t yi,
                                                              int32_t yn, uint32_t fy, Pixel* out) {
    const Pixel* row0 = src->pixels + static_cast<size_t>(yi) * src->width;
    const Pixel* row1 = src->pixels + static_cast<size_t>(yn) * src->width;
    const int32_t whole = plan.count / 4;
    const auto y = static_cast<int>(fy);
    const __m256i upper = _mm256_set1_epi16(static_cast<int16_t>(256 - y));
    const __m256i lower = _mm256_set1_epi16(static_cast<int16_t>(y));
    const __m256i upperEdge = _mm256_set1_epi32(1024 - 4 * y);
    const __m256i lowerEdge = _mm256_set1_epi32(4 * y);
    Pixel last[4];
    if (fy == 0) {
        for (int32_t g = 0; g < whole; ++g) GroupTopOnly(plan, g, row0, out + 4 * g);
        if (whole < plan.groups) GroupTopOnly(plan, whole, row0, last);
    } else {
        for (int32_t g = 0; g < whole; ++g) {
            GroupBothRows(plan, g, row0, row1, upper, lower, upperEdge, lowerEdge, out + 4 * g);
        }
        if (whole < plan.groups) {
            GroupBothRows(plan, whole, row0, row1, upper, lower, upperEdge, lowerEdge, last);
        }
    }
    // A short last group goes through `last`; only its planned columns are stored.
    if (whole < plan.groups) {
        std::memcpy(out + 4 * whole, last, static_cast<size_t>(plan.count - 4 * whole) * 4);
    }
}

#else

bool BilinearHasAvx2() {
    return false;
}

// Never reached: plans are only made where the processor has AVX2.
void BilinearSamplePlannedRow(const BilinearPlan&, const Surface*, int32_t, int32_t, uint32_t,
                              Pixel*) {}

#endif

namespace {

// Columns from..width-1 of the vertical pass, one at a time: the vector pass's tail, and the
// whole pass where there are no vectors.
void KernelColumnSumsFrom(const Pixel* const* rows, const int16_t* weights, int32_t taps, Pixel ref,
                          int32_t from, int32_t width, int32_t* cells) {
    for (int32_t x = from; x < width; ++x) {
        int32_t sum[4] = {0, 0, 0, 0};
        for (int32_t k = 0; k < taps; ++k) {
            const Pixel p = rows[k][x];
            const Pixel c = (p >> 24) != 0 ? p : (ref & 0x00FFFFFF);
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += weights[k] * static_cast<int32_t>((c >> (8 * ch)) & 255);
        }
        for (int ch = 0; ch < 4; ++ch) cells[4 * x + ch] = sum[ch];
    }
}

}  // namespace

void KernelColumnSumsScalar(const Pixel* const* rows, const int16_t* weights, int32_t taps,
                            Pixel ref, int32_t width, int32_t* cells) {
    KernelColumnSumsFrom(rows, weights, taps, ref, 0, width, cells);
}

#if defined(QL_SIMD_X86)

void KernelColumnSumsSse2(const Pixel* const* rows, const int16_t* weights, int32_t taps,
                          Pixel ref, int32_t width, int32_t* cells) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i refColour = _mm_set1_epi32(static_cast<int>(ref & 0x00FFFFFF));
    // A transparent pixel counts with the reference colour and alpha 0.
    auto load = [&](const Pixel* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(v, alphaMask), zero);
        return _mm_or_si128(_mm_and_si128(clear, refColour), _mm_andnot_si128(clear, v));
    };
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
        int32_t k = 0;
        // Two rows at a time: their bytes interleaved meet the weight pair in one madd.
        for (; k + 2 <= taps; k += 2) {
            const __m128i a = load(rows[k] + x), b = load(rows[k + 1] + x);
            const __m128i w =
                _mm_set1_epi32(static_cast<uint16_t>(weights[k]) |
                               static_cast<uint32_t>(static_cast<uint16_t>(weights[k + 1])) << 16);
            const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
            acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
            acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
            acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
            acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
        }
        if (k < taps) {
            const __m128i a = load(rows[k] + x);
            const __m128i w = _mm_set1_epi32(static_cast<uint16_t>(weights[k]));
            const __m128i lo = _mm_unpacklo_epi8(a, zero), hi = _mm_unpackhi_epi8(a, zero);
            acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi16(lo, zero), w));
            acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi16(lo, zero), w));
            acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi16(hi, zero), w));
            acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi16(hi, zero), w));
        }
        auto* out = reinterpret_cast<__m128i*>(cells + 4 * x);
        _mm_storeu_si128(out, acc0);
        _mm_storeu_si128(out + 1, acc1);
        _mm_storeu_si128(out + 2, acc2);
        _mm_storeu_si128(out + 3, acc3);
    }
    KernelColumnSumsFrom(rows, weights, taps, ref, x, width, cells);
}

#else

void KernelColumnSumsSse2(const Pixel* const* rows, const int16_t* weights, int32_t taps,
                          Pixel ref, int32_t width, int32_t* cells) {
    KernelColumnSumsScalar(rows, weights, taps, ref, width, cells);
}

#endif

void KernelColumnSums(const Pixel* const* rows, const int16_t* weights, int32_t taps, Pixel ref,
                      int32_t width, int32_t* cells) {
    RasterRows().kernelColumnSums(rows, weights, taps, ref, width, cells);
}

// The horizontal pass one channel at a time: the form for builds and runs without vectors.
void KernelRowPixelsScalar(const ContributorRun* runs, int32_t count, const int32_t* cells,
                           int32_t g, bool clamp, Pixel* out) {
    auto channel = [clamp](int32_t sum) {
        if (!clamp) return (sum >> 16) & 255;
        if (sum < 0) return 0;
        return sum > 0xFF0000 ? 255 : sum >> 16;
    };
    for (int32_t x = 0; x < count; ++x) {
        const ContributorRun& run = runs[x];
        int32_t sum[4] = {0, 0, 0, 0};
        for (int32_t k = 0; k < run.count; ++k) {
            const int32_t w = run.contributors[k].weight;
            const int32_t* cell = cells + 4 * (run.contributors[k].index - g);
            for (int ch = 0; ch < 4; ++ch) sum[ch] += w * cell[ch];
        }
        out[x] = PackArgb(static_cast<uint32_t>(channel(sum[3])),
                          static_cast<uint32_t>(channel(sum[2])),
                          static_cast<uint32_t>(channel(sum[1])),
                          static_cast<uint32_t>(channel(sum[0])));
    }
}

void KernelRowPixelsSse2(const ContributorRun* runs, int32_t count, const int32_t* cells,
                         int32_t g, bool clamp, Pixel* out) {
#if defined(QL_SIMD_X86)
    KernelRowPixelsBody<Vec128>(runs, count, cells, g, clamp, out);
#else
    KernelRowPixelsScalar(runs, count, cells, g, clamp, out);
#endif
}

void KernelRowPixels(const ContributorRun* runs, int32_t count, const int32_t* cells, int32_t g,
                     bool clamp, Pixel* out) {
    RasterRows().kernelRowPixels(runs, count, cells, g, clamp, out);
}

}  // namespace ql
