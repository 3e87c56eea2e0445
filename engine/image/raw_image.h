// RawImage: a reference-counted decoded image of 8-bit RGB or RGBA samples, and its conversion
// into a Surface.
#pragma once

#include <cstdint>

#include "engine/foundation/result.h"
#include "engine/raster/surface.h"

namespace ql {

struct RawImage;

using RawImageReleaseFn = void (*)(uint8_t* pixels, uint32_t arg);
using RawImageFinalHook = void (*)(RawImage* image, uint32_t arg);

struct RawImage {
    int32_t refCount;
    int32_t format;  // 0: interleaved R, G, B (, A)
    int32_t channels;
    int32_t bitsPerChannel;
    int32_t width;
    int32_t height;
    int32_t auxA;
    int32_t auxB;
    int32_t rowStride;
    uint8_t* pixels;
    RawImageReleaseFn releasePixels;
    uint32_t releaseArg;
    RawImageFinalHook finalHook;
    uint32_t finalHookArg;
    uint8_t hasAlpha;
};

RawImage* RawImageCreate(uint8_t* pixels, int32_t format, uint8_t hasAlpha, int32_t bitsPerChannel,
                         int32_t width, int32_t height, int32_t rowStride,
                         RawImageReleaseFn releasePixels, uint32_t releaseArg);
// Drops one reference; none is accepted.
void RawImageRelease(RawImage* image);

// A new Surface of the image's size; `out` is untouched on failure.
ResultCode SurfaceFromRawImage(Surface** out, const RawImage* image);

}  // namespace ql
