/*
 * Wraps decoded 8-bit RGB or RGBA samples in a counted record and turns that record into a
 * Surface. RawImageCreate starts the count at one and takes charge of the samples once it
 * succeeds; RawImageRelease hands them to the stored callback when the last reference goes.
 * SurfaceFromRawImage converts the samples into the surface's own pixels, so the image may be
 * released afterwards.
 */
#include "engine/image/raw_image.h"

#include "engine/foundation/memory.h"

namespace ql {
namespace {

constexpr int32_t kMaxSurfaceSide = 32767;  // Surface dimensions are signed 16-bit

Pixel ArgbFromRgba(const uint8_t* s) {
    return PackArgb(s[3], s[0], s[1], s[2]);
}
Pixel ArgbFromRgb(const uint8_t* s) {
    return PackRgb(s[0], s[1], s[2]);
}

void ConvertRows(Surface* surface, const RawImage* image) {
    const bool alpha = image->hasAlpha == 1;
    const int32_t step = alpha ? 4 : 3;
    // Runs on from row to row without a stride: the surface's rows are written back to back.
    Pixel* out = surface->pixels;
    for (int32_t row = 0; row < image->height; ++row) {
        // The stride is in bytes, and the product is widened first: the last row of a tightly
        // packed 32767 × 32767 RGBA image starts 32766 × 131068 bytes in, beyond 32 bits signed.
        const uint8_t* in = image->pixels + static_cast<intptr_t>(row) * image->rowStride;
        for (int32_t x = 0; x < image->width; ++x, in += step) {
            *out++ = alpha ? ArgbFromRgba(in) : ArgbFromRgb(in);
        }
    }
}

}  // namespace

RawImage* RawImageCreate(uint8_t* pixels, int32_t format, uint8_t hasAlpha, int32_t bitsPerChannel,
                         int32_t width, int32_t height, int32_t rowStride,
                         RawImageReleaseFn releasePixels, uint32_t releaseArg) {
    // On a null result the samples have not been released and remain the caller's.
    if (pixels == nullptr || format != 0 || bitsPerChannel != 8 || width <= 0 || height <= 0) {
        return nullptr;
    }
    auto* image = static_cast<RawImage*>(MemAlloc(sizeof(RawImage)));
    if (image == nullptr) return nullptr;
    // Any nonzero flag becomes 1 because the conversion tests for exactly 1; a stored 255 would
    // make it step through RGBA samples by 3.
    const uint8_t alpha = hasAlpha != 0 ? 1 : 0;
    *image = RawImage{
        .refCount = 1,
        .format = 0,
        .channels = alpha ? 4 : 3,
        .bitsPerChannel = 8,
        .width = width,
        .height = height,
        .auxA = 0,
        .auxB = 0,
        .rowStride = rowStride,
        .pixels = pixels,
        .releasePixels = releasePixels,
        .releaseArg = releaseArg,
        .finalHook = nullptr,
        .finalHookArg = 0,
        .hasAlpha = alpha,
    };
    return image;
}

void RawImageRelease(RawImage* image) {
    if (image == nullptr || image->refCount <= 0) return;
    if (image->refCount > 1) {
        --image->refCount;
        return;
    }
    // With a hook set, releasePixels is not called here, so the samples are left to the hook too.
    if (image->finalHook != nullptr) {
        // The hook takes over the last reference and the record with it.
        image->finalHook(image, image->finalHookArg);
        return;
    }
    if (image->releasePixels != nullptr) image->releasePixels(image->pixels, image->releaseArg);
    MemFree(image);
}

ResultCode SurfaceFromRawImage(Surface** out, const RawImage* image) {
    if (image == nullptr || image->bitsPerChannel != 8) return ErrBadImage;
    if (out == nullptr) return ErrNoSurface;
    if (image->width > kMaxSurfaceSide || image->height > kMaxSurfaceSide) return ErrBadSize;

    Surface* surface = nullptr;
    const ResultCode created = SurfaceCreate(&surface, image->width, image->height);
    if (created != ResultOk) return created;

    surface->auxA = image->auxA;
    surface->auxB = image->auxB;
    SurfaceSetBlendMode(surface, image->hasAlpha == 1 ? BlendAlpha : BlendCopy);
    ConvertRows(surface, image);
    SurfaceMarkDrawn(surface, nullptr);
    *out = surface;
    return ResultOk;
}

}  // namespace ql
