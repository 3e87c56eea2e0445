#include "shell/posix/posix_alpha_shape.h"

#include <algorithm>
#include <cstddef>

#include "engine/raster/simd.h"

#if defined(QL_SIMD_X86)
#include <immintrin.h>
#endif

namespace ql::posix {
namespace {

using Run = AlphaShapeBuilder::Run;

bool Shown(uint32_t pixel, uint8_t minAlpha) {
    return (pixel >> 24) >= minAlpha;
}

#if defined(QL_SIMD_X86)
// Bit i set when pixel i of the sixteen at `p` is shown.
int ShownMask16(const uint32_t* p, __m128i threshold) {
    const auto shown4 = [p, threshold](int k) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * k));
        return _mm_cmpgt_epi32(_mm_srli_epi32(pixels, 24), threshold);
    };
    const __m128i low = _mm_packs_epi32(shown4(0), shown4(1));
    const __m128i high = _mm_packs_epi32(shown4(2), shown4(3));
    return _mm_movemask_epi8(_mm_packs_epi16(low, high));
}

// Sixteen columns at a time: the first column of a group that differs is found from its bit.
int32_t SkipWhileSse2(const uint32_t* row, int32_t x, int32_t right, uint8_t minAlpha, bool shown) {
    const __m128i threshold = _mm_set1_epi32(static_cast<int>(minAlpha) - 1);
    const int uniform = shown ? 0xFFFF : 0;
    for (; x + 16 <= right; x += 16) {
        const int differs = ShownMask16(row + x, threshold) ^ uniform;
        if (differs != 0) return x + __builtin_ctz(static_cast<unsigned>(differs));
    }
    return x;
}

#define QL_SHAPE_AVX2 __attribute__((target("avx2")))

// Each alpha byte minus (minAlpha - 1), saturated, with the colour bytes zeroed: non-zero
// exactly where the pixel is shown (minAlpha above 0).
QL_SHAPE_AVX2 inline __m256i ShownBytesAvx2(const uint32_t* p, __m256i alphas, __m256i below) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_subs_epu8(_mm256_and_si256(pixels, alphas), below);
}

// Thirty-two columns at a time, stopping before the first group that is not uniform; the
// narrower forms find the column. Only a test per group: no mask is packed.
QL_SHAPE_AVX2 int32_t SkipWhileAvx2(const uint32_t* row, int32_t x, int32_t right,
                                    uint8_t minAlpha, bool shown) {
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i below = _mm256_set1_epi32(static_cast<int>((minAlpha - 1u) << 24));
    for (; x + 32 <= right; x += 32) {
        const __m256i a = ShownBytesAvx2(row + x, alphas, below);
        const __m256i b = ShownBytesAvx2(row + x + 8, alphas, below);
        const __m256i c = ShownBytesAvx2(row + x + 16, alphas, below);
        const __m256i d = ShownBytesAvx2(row + x + 24, alphas, below);
        if (shown) {
            const __m256i least = _mm256_min_epu8(_mm256_min_epu8(a, b), _mm256_min_epu8(c, d));
            const __m256i hidden = _mm256_and_si256(_mm256_cmpeq_epi8(least, _mm256_setzero_si256()),
                                                    alphas);
            if (!_mm256_testz_si256(hidden, hidden)) break;
        } else {
            const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
            if (!_mm256_testz_si256(any, any)) break;
        }
    }
    return x;
}
#endif

// The first column from x on (before `right`) whose shown state is not `shown`, or `right`.
// Runs in a dock's frame are long, so they are skipped a vector at a time where allowed.
int32_t SkipWhile(const uint32_t* row, int32_t x, int32_t right, uint8_t minAlpha, bool shown,
                  SimdLevel level) {
#if defined(QL_SIMD_X86)
    if (level >= SimdLevel::Avx2 && minAlpha > 0) {
        x = SkipWhileAvx2(row, x, right, minAlpha, shown);
    }
    if (level >= SimdLevel::Sse2) x = SkipWhileSse2(row, x, right, minAlpha, shown);
#else
    (void)level;
#endif
    while (x < right && Shown(row[x], minAlpha) == shown) ++x;
    return x;
}

void RowRuns(const uint32_t* row, int32_t left, int32_t right, uint8_t minAlpha, SimdLevel level,
             std::vector<Run>* runs) {
    runs->clear();
    int32_t x = left;
    while (x < right) {
        x = SkipWhile(row, x, right, minAlpha, false, level);
        if (x == right) break;
        const int32_t begin = x;
        x = SkipWhile(row, x, right, minAlpha, true, level);
        runs->push_back({begin, x});
    }
}

}  // namespace

std::vector<ShapeRect> AlphaShapeRects(const uint32_t* pixels, int32_t stride, int32_t left,
                                       int32_t top, int32_t right, int32_t bottom,
                                       uint8_t minAlpha) {
    return AlphaShapeRectsAt(SimdLevelActive(), pixels, stride, left, top, right, bottom, minAlpha);
}

void AlphaShapeBuilder::Begin(int32_t left, int32_t top, int32_t right, uint8_t minAlpha,
                              SimdLevel level) {
    left_ = left;
    right_ = std::max(left, right);
    bandTop_ = y_ = top;
    minAlpha_ = minAlpha;
    level_ = std::min(level, SimdLevelOfProcessor());
    band_.clear();
    rects_.clear();
}

void AlphaShapeBuilder::AddRow(const uint32_t* row) {
    AddRow(row, left_, right_);
}

void AlphaShapeBuilder::AddRow(const uint32_t* row, int32_t from, int32_t to) {
    from = std::max(from, left_);
    RowRuns(row, from, std::max(from, std::min(to, right_)), minAlpha_, level_, &row_);
    // The first row always starts a band (bandTop_ trails y_ from then on).
    if (y_ == bandTop_ || row_ != band_) {
        EmitBand(y_ - bandTop_);
        band_.swap(row_);
        bandTop_ = y_;
    }
    ++y_;
}

const std::vector<ShapeRect>& AlphaShapeBuilder::Finish() {
    EmitBand(y_ - bandTop_);
    band_.clear();
    bandTop_ = y_;
    return rects_;
}

void AlphaShapeBuilder::EmitBand(int32_t height) {
    if (height <= 0) return;
    for (const Run& run : band_)
        rects_.push_back({run.begin, bandTop_, run.end - run.begin, height});
}

std::vector<ShapeRect> AlphaShapeRectsAt(SimdLevel level, const uint32_t* pixels, int32_t stride,
                                         int32_t left, int32_t top, int32_t right, int32_t bottom,
                                         uint8_t minAlpha) {
    AlphaShapeBuilder builder;
    builder.Begin(left, top, right, minAlpha, level);
    for (int32_t y = top; y < bottom; ++y) {
        builder.AddRow(pixels + static_cast<ptrdiff_t>(y) * stride);
    }
    return builder.Finish();
}

}  // namespace ql::posix
