#include "shell/x11/x11_alpha_shape.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ql::x11 {
namespace {

struct Run {
    int32_t begin;
    int32_t end;
    bool operator==(const Run&) const = default;
};

bool Shown(uint32_t pixel, uint8_t minAlpha) {
    return (pixel >> 24) >= minAlpha;
}

#if defined(__SSE2__)
// Bit i set when pixel i of the four at `p` is shown.
int ShownMask4(const uint32_t* p, __m128i threshold) {
    const __m128i alpha = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 24);
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(alpha, threshold)));
}
#endif

// The first column from x on (before `right`) whose shown state is `shown`, or `right`. Runs in
// a dock's frame are long, so four columns are tested at a time where the vector unit allows.
int32_t SkipWhile(const uint32_t* row, int32_t x, int32_t right, uint8_t minAlpha, bool shown) {
#if defined(__SSE2__)
    const __m128i threshold = _mm_set1_epi32(static_cast<int>(minAlpha) - 1);
    const int uniform = shown ? 0xF : 0x0;
    while (x + 4 <= right && ShownMask4(row + x, threshold) == uniform) x += 4;
#endif
    while (x < right && Shown(row[x], minAlpha) == shown) ++x;
    return x;
}

void RowRuns(const uint32_t* row, int32_t left, int32_t right, uint8_t minAlpha,
             std::vector<Run>* runs) {
    runs->clear();
    int32_t x = left;
    while (x < right) {
        x = SkipWhile(row, x, right, minAlpha, false);
        if (x == right) break;
        const int32_t begin = x;
        x = SkipWhile(row, x, right, minAlpha, true);
        runs->push_back({begin, x});
    }
}

void EmitBand(const std::vector<Run>& runs, int32_t y, int32_t height,
              std::vector<ShapeRect>* out) {
    for (const Run& run : runs) out->push_back({run.begin, y, run.end - run.begin, height});
}

}  // namespace

std::vector<ShapeRect> AlphaShapeRects(const uint32_t* pixels, int32_t stride, int32_t left,
                                       int32_t top, int32_t right, int32_t bottom,
                                       uint8_t minAlpha) {
    std::vector<ShapeRect> rects;
    std::vector<Run> band;
    std::vector<Run> row;
    int32_t bandTop = top;
    for (int32_t y = top; y < bottom; ++y) {
        RowRuns(pixels + static_cast<ptrdiff_t>(y) * stride, left, right, minAlpha, &row);
        if (y > top && row == band) continue;
        EmitBand(band, bandTop, y - bandTop, &rects);
        band.swap(row);
        bandTop = y;
    }
    if (bottom > top) EmitBand(band, bandTop, bottom - bandTop, &rects);
    return rects;
}

}  // namespace ql::x11
