#include "engine/raster/blend_row.h"

#include <array>

#include "engine/raster/blend_simd.h"
#include "engine/raster/blit.h"

namespace ql {
namespace {

// ceil(2^24 / q) for every divisor q = (((256 − k) × da) >> 8) + k, which lies in 1 … 255
// (q ≥ k, and q ≥ da when k is 0). With N = 256k / q and R = ceil(2^24 / q), k × R / 2^16
// exceeds N by less than k / 2^16 < 1/256, while a quotient that is not whole lies at least
// 1/q > 1/256 below the next integer; so (k × R) >> 16 truncates to the same N. k × R never
// exceeds 2^24 + q, so 32 bits suffice. The exhaustive test over all (k, da) checks this.
constexpr std::array<uint32_t, 256> MakeReciprocals() {
    std::array<uint32_t, 256> r{};
    for (uint32_t q = 1; q < 256; ++q) r[q] = ((1u << 24) + q - 1) / q;
    return r;
}

constexpr std::array<uint32_t, 256> kReciprocal = MakeReciprocals();

using BlendRowsFn = void (*)(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                             int32_t width, int32_t rows, uint8_t opacity);

BlendRowsFn ChooseRowsFn() {
    if (BlendHasAvx2()) return BlendRowsAvx2;
    if (BlendHasSse2()) return BlendRowsSse2;
    return BlendRowsScalar;
}

}  // namespace

int32_t BlendShare(int32_t k, int32_t da) {
    const uint32_t q = static_cast<uint32_t>((((256 - k) * da) >> 8) + k);
    return static_cast<int32_t>((static_cast<uint32_t>(k) * kReciprocal[q & 255]) >> 16);
}

int32_t BlendShareDivide(int32_t k, int32_t da) {
    return (k * 256) / ((((256 - k) * da) >> 8) + k);
}

void BlendRowScalar(Pixel* dst, const Pixel* src, int32_t count, uint8_t opacity) {
    for (int32_t i = 0; i < count; ++i) {
        const Pixel s = src[i];
        if (PixelAlpha(s) == 0) continue;  // skipped before the destination is read
        dst[i] = BlendPixelOver(s, dst[i], opacity);
    }
}

void BlendRowsScalar(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                     int32_t width, int32_t rows, uint8_t opacity) {
    for (int32_t r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
        BlendRowScalar(dst, src, width, opacity);
    }
}

void BlendRows(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
               int32_t width, int32_t rows, uint8_t opacity) {
    static const BlendRowsFn fn = ChooseRowsFn();
    fn(dst, dstStride, src, srcStride, width, rows, opacity);
}

void BlendRow(Pixel* dst, const Pixel* src, int32_t count, uint8_t opacity) {
    BlendRows(dst, 0, src, 0, count, 1, opacity);
}

}  // namespace ql
