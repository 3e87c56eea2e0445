#include "engine/raster/blend_rule.h"

#include <array>

#include "engine/raster/pixel.h"

namespace ql {
namespace {

constexpr Pixel kColourMask = 0x00FFFFFF;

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

// Coverage k (0..255, in 1/256) over an opaque destination: a plain weighted mix per channel,
// no division.
Pixel BlendOverOpaque(Pixel s, Pixel d, int32_t k) {
    auto mix = [&](int shift) {
        const int32_t sc = Channel(s, shift), dc = Channel(d, shift);
        return static_cast<uint32_t>(((sc - dc) * k + dc * 256) >> 8);
    };
    return PackArgb(255, mix(16), mix(8), mix(0));
}

// Coverage k over a partly transparent destination of alpha da: the source's share N of the
// resulting colour, a quotient taken from a reciprocal table.
Pixel BlendOverPartial(Pixel s, Pixel d, int32_t k, int32_t da) {
    const int32_t n = BlendShare(k, da);
    auto mix = [&](int shift) {
        return static_cast<uint32_t>((Channel(s, shift) * n + Channel(d, shift) * (256 - n)) >> 8);
    };
    const auto alpha = static_cast<uint32_t>(da + (((255 - da) * k) >> 8));
    return PackArgb(alpha, mix(16), mix(8), mix(0));
}

}  // namespace

Pixel BlendPixelOver(Pixel source, Pixel destination, uint8_t opacity) {
    const int32_t sa = PixelAlpha(source);
    if (sa == 0) return destination;
    const int32_t da = PixelAlpha(destination);
    const int32_t o = opacity;

    int32_t k;
    if (o == 255) {
        if (sa == 255 || da == 0) return source;
        k = sa + 1;
    } else {
        if (da == 0) return static_cast<Pixel>(((o + 1) * sa) >> 8) << 24 | (source & kColourMask);
        k = ((sa + 1) * (o + 1)) >> 8;
    }
    if (da == 255) return BlendOverOpaque(source, destination, k);
    return BlendOverPartial(source, destination, k, da);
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

void BlendRowsOntoScalar(Pixel* dst, ptrdiff_t dstStride, const Pixel* under,
                         ptrdiff_t underStride, const Pixel* src, ptrdiff_t srcStride,
                         int32_t width, int32_t rows, uint8_t opacity) {
    if (width <= 0) return;
    for (int32_t r = 0; r < rows; ++r, dst += dstStride, under += underStride, src += srcStride) {
        for (int32_t i = 0; i < width; ++i) dst[i] = under[i];
        BlendRowScalar(dst, src, width, opacity);
    }
}

void BlendRowsOntoBackgroundScalar(Pixel* dst, ptrdiff_t dstStride, const Pixel* src,
                                   ptrdiff_t srcStride, int32_t width, int32_t rows,
                                   uint8_t opacity, Pixel background) {
    if (width <= 0) return;
    for (int32_t r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
        for (int32_t i = 0; i < width; ++i) dst[i] = background;
        BlendRowScalar(dst, src, width, opacity);
    }
}

int32_t BlendShare(int32_t k, int32_t da) {
    const uint32_t q = static_cast<uint32_t>((((256 - k) * da) >> 8) + k);
    return static_cast<int32_t>((static_cast<uint32_t>(k) * kReciprocal[q & 255]) >> 16);
}

int32_t BlendShareDivide(int32_t k, int32_t da) {
    return (k * 256) / ((((256 - k) * da) >> 8) + k);
}

}  // namespace ql
