#include "engine/raster/surface.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#include "engine/foundation/memory.h"
#include "engine/raster/pixel.h"

namespace ql {
namespace {

// Byte count of a width × height pixel buffer, or -1 when it does not fit MemAlloc's size type.
int32_t PixelBufferBytes(int32_t width, int32_t height) {
    const int64_t bytes =
        static_cast<int64_t>(width) * height * static_cast<int64_t>(sizeof(Pixel));
    if (bytes > std::numeric_limits<int32_t>::max()) return -1;
    return static_cast<int32_t>(bytes);
}

constexpr RowExtent kEmptyRow{0, 0};

void WidenRow(RowExtent* e, int16_t left, int16_t right) {
    *e = RowExtentHull(*e, RowExtent{left, right});
}

// Columns [left, right) of the row were set to kClearPixel: an end of the extent that lies in
// them moves past them; a cut in the middle proves nothing a single extent can hold.
void ShrinkRow(RowExtent* e, int16_t left, int16_t right) {
    if (RowExtentIsEmpty(*e)) return;
    const bool coversLeft = left <= e->left && right > e->left;
    const bool coversRight = left < e->right && right >= e->right;
    if (coversLeft && coversRight) {
        *e = kEmptyRow;
    } else if (coversLeft) {
        e->left = right;
    } else if (coversRight) {
        e->right = left;
    }
}

// Rows of `r` (inside the Surface) after a fill of `value` there.
void FilledRows(Surface* surface, const Rect16& r, Pixel value) {
    if (surface->extents == nullptr) return;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        RowExtent* e = &surface->extents[y];
        if (value == kClearPixel) {
            ShrinkRow(e, r.left, r.right);
        } else {
            WidenRow(e, r.left, r.right);
        }
    }
}

// Applies `mix` to each of the four channels (alpha, red, green, blue) and repacks them.
template <typename Mix>
Pixel MixChannels(Mix mix) {
    return PackArgb(mix(24), mix(16), mix(8), mix(0));
}

}  // namespace

ResultCode SurfaceCreate(Surface** out, int32_t width, int32_t height) {
    *out = nullptr;
    const int16_t w = static_cast<int16_t>(width);
    const int16_t h = static_cast<int16_t>(height);
    if (w <= 0 || h <= 0) return ErrBadSize;

    const int32_t bytes = PixelBufferBytes(w, h);
    if (bytes < 0) return ErrNoMemory;

    // The extents share the record's block: one row entry each, after the record.
    const auto recordBytes = static_cast<int32_t>(sizeof(Surface) + h * sizeof(RowExtent));
    auto* surface = static_cast<Surface*>(MemAlloc(recordBytes));
    if (surface == nullptr) return ErrNoMemory;
    auto* pixels = static_cast<Pixel*>(MemAlloc(bytes));
    if (pixels == nullptr) {
        MemFree(surface);
        return ErrNoMemory;
    }

    surface->pixels = pixels;
    surface->reserved0 = 0xFF000000;
    surface->reserved1 = 0xFFFFFFFF;
    surface->auxA = 0;
    surface->auxB = 0;
    surface->width = w;
    surface->height = h;
    surface->opacity = 255;
    surface->blendMode = BlendAlpha;
    surface->filter = FilterNearest;
    surface->extents = reinterpret_cast<RowExtent*>(surface + 1);
    std::fill_n(surface->extents, h, kEmptyRow);  // what the clear below leaves
    surface->extentsUnknown = 1;  // the creator holds `pixels` and has marked nothing yet
    SurfaceClear(surface, nullptr);
    *out = surface;
    return ResultOk;
}

ResultCode SurfaceDestroy(Surface* surface) {
    if (surface == nullptr) return ErrNoSurface;
    MemFree(surface->pixels);
    MemFree(surface);
    return ResultOk;
}

ResultCode SurfaceSetOpacity(Surface* surface, uint8_t opacity) {
    if (surface == nullptr) return ErrNoSurface;
    surface->opacity = opacity;
    return ResultOk;
}

ResultCode SurfaceSetBlendMode(Surface* surface, uint8_t mode) {
    if (surface == nullptr) return ErrNoSurface;
    if (mode > BlendAlpha) return ErrBadBlendMode;
    surface->blendMode = mode;
    return ResultOk;
}

ResultCode SurfaceSetFilter(Surface* surface, uint8_t kind) {
    if (surface == nullptr) return ErrNoSurface;
    if (kind > FilterMitchell) return ErrBadFilter;
    surface->filter = kind;
    return ResultOk;
}

ResultCode SurfaceFillRect(Surface* surface, const Rect16* rect, Pixel value) {
    if (surface == nullptr) return ErrNoSurface;
    if (rect == nullptr) {
        // Rows are contiguous, so the whole Surface is one run.
        FillPixels(surface->pixels, value, 4, surface->width * surface->height);
        FilledRows(surface, Rect16{0, 0, surface->width, surface->height}, value);
        return ResultOk;
    }
    const Rect16 bounds{0, 0, surface->width, surface->height};
    Rect16 r;
    if (!RectIntersect(rect, &bounds, &r)) return ErrNoEffect;
    FilledRows(surface, r, value);
    const int32_t runLength = r.right - r.left;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        FillPixels(PixelAt(surface, r.left, y), value, 4, runLength);
    }
    return ResultOk;
}

ResultCode SurfaceClear(Surface* surface, const Rect16* rect) {
    // Outside trusted extents every pixel is the clear pixel already: a whole clear need only
    // clear inside them.
    if (surface == nullptr || rect != nullptr || surface->extents == nullptr ||
        surface->extentsUnknown != 0) {
        return SurfaceFillRect(surface, rect, kClearPixel);
    }
    for (int32_t y = 0; y < surface->height; ++y) {
        RowExtent* e = &surface->extents[y];
        if (RowExtentIsEmpty(*e)) continue;
        FillPixels(PixelAt(surface, e->left, y), kClearPixel, 4, e->right - e->left);
        *e = kEmptyRow;
    }
    return ResultOk;
}

void SurfaceWidenExtents(Surface* surface, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) {
    if (surface == nullptr || surface->extents == nullptr) return;
    left = std::max<int32_t>(left, 0);
    top = std::max<int32_t>(top, 0);
    right = std::min<int32_t>(right, surface->width);
    bottom = std::min<int32_t>(bottom, surface->height);
    if (left >= right) return;
    for (int32_t y = top; y < bottom; ++y) {
        WidenRow(&surface->extents[y], static_cast<int16_t>(left), static_cast<int16_t>(right));
    }
}

void SurfaceWidenExtents(Surface* surface, const Rect16* rect) {
    if (surface == nullptr) return;
    if (rect == nullptr) {
        SurfaceWidenExtents(surface, 0, 0, surface->width, surface->height);
    } else {
        SurfaceWidenExtents(surface, rect->left, rect->top, rect->right, rect->bottom);
    }
}

void SurfaceMarkDrawn(Surface* surface, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (surface == nullptr) return;
    SurfaceWidenExtents(surface, left, top, right, bottom);
    surface->extentsUnknown = 0;
}

void SurfaceMarkDrawn(Surface* surface, const Rect16* rect) {
    if (surface == nullptr) return;
    SurfaceWidenExtents(surface, rect);
    surface->extentsUnknown = 0;
}

void SurfaceMarkUnknown(Surface* surface) {
    if (surface != nullptr) surface->extentsUnknown = 1;
}

namespace {

inline constexpr size_t kStringStoreMin = 1024;

// count 32-bit values at `to` (a Pixel buffer). A value of four equal bytes (the clear pixel
// among them) is one memset. Any other value: a long run is one string store on x86, which the
// processor carries out in wide blocks and whose speed holds up when the core is shared; a
// short one (a row of a box) a plain loop the compiler turns into vector stores, since the
// string store's start-up would cost more than the row.
void FillWords(void* to, uint32_t value, size_t count) {
    const uint32_t low = value & 0xFF;
    if (low * 0x01010101u == value) {
        std::memset(to, static_cast<int>(low), count * 4);
        return;
    }
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (count >= kStringStoreMin) {
        asm volatile("rep stosl" : "+D"(to), "+c"(count) : "a"(value) : "memory");
        return;
    }
#endif
    std::fill_n(static_cast<Pixel*>(to), count, value);
}

}  // namespace

void FillPixels(void* destination, uint32_t value, int32_t bytesPerPixel, int32_t count) {
    if (count <= 0 || bytesPerPixel < 1 || bytesPerPixel > 4) return;
    if (bytesPerPixel == 4) {
        FillWords(destination, value, static_cast<size_t>(count));
        return;
    }
    unsigned char pattern[4];
    if (bytesPerPixel == 3) {
        pattern[0] = static_cast<unsigned char>(value >> 16);
        pattern[1] = static_cast<unsigned char>(value >> 8);
        pattern[2] = static_cast<unsigned char>(value);
    } else {
        for (int i = 0; i < bytesPerPixel; ++i) {
            pattern[i] = static_cast<unsigned char>(value >> (8 * i));
        }
    }

    auto* bytes = static_cast<unsigned char*>(destination);
    const size_t total = static_cast<size_t>(count) * static_cast<size_t>(bytesPerPixel);
    std::memcpy(bytes, pattern, static_cast<size_t>(bytesPerPixel));
    // Double the filled prefix until the rest is shorter than it, then finish with a partial copy.
    size_t filled = static_cast<size_t>(bytesPerPixel);
    while (filled < total) {
        const size_t chunk = filled <= total - filled ? filled : total - filled;
        std::memcpy(bytes + filled, bytes, chunk);
        filled += chunk;
    }
}

ResultCode SurfaceSampleBilinear(const Surface* surface, Fixed x, Fixed y, Pixel* out) {
    *out = kClearPixel;
    if (surface == nullptr) return ErrNoSurface;
    const int32_t xi = x >> 16;
    const int32_t yi = y >> 16;
    if (x < 0 || y < 0 || xi > surface->width - 1 || yi > surface->height - 1) return ErrOutside;

    const uint32_t fx = (static_cast<uint32_t>(x) >> 8) & 255;
    const uint32_t fy = (static_cast<uint32_t>(y) >> 8) & 255;
    const Pixel p00 = *PixelAt(surface, xi, yi);
    if (fx == 0 && fy == 0) {
        *out = p00;
        return ResultOk;
    }

    // A neighbour past the last column or row repeats the edge pixel.
    const int32_t xn = xi + 1 < surface->width ? xi + 1 : xi;
    const int32_t yn = yi + 1 < surface->height ? yi + 1 : yi;
    if (fx == 0) {
        const Pixel p01 = *PixelAt(surface, xi, yn);
        *out = MixChannels(
            [&](int s) { return (Channel(p01, s) * fy + Channel(p00, s) * (256 - fy)) >> 8; });
        return ResultOk;
    }
    const Pixel p10 = *PixelAt(surface, xn, yi);
    if (fy == 0) {
        *out = MixChannels(
            [&](int s) { return (Channel(p10, s) * fx + Channel(p00, s) * (256 - fx)) >> 8; });
        return ResultOk;
    }

    // Linear weights in 1/1024 (not the products of a true bilinear filter); they sum to 1024
    // and none is negative since both fractions are below 256.
    const Pixel p01 = *PixelAt(surface, xi, yn);
    const Pixel p11 = *PixelAt(surface, xn, yn);
    const uint32_t w00 = 512 - fx - fy;
    const uint32_t w10 = 256 + fx - fy;
    const uint32_t w01 = 256 - fx + fy;
    const uint32_t w11 = fx + fy;
    *out = MixChannels([&](int s) {
        return (Channel(p00, s) * w00 + Channel(p10, s) * w10 + Channel(p01, s) * w01 +
                Channel(p11, s) * w11) >>
               10;
    });
    return ResultOk;
}

}  // namespace ql
