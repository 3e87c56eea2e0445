// Decoding of PNG files with libpng.
#pragma once

#include <cstdio>

#include "engine/image/raw_image.h"

namespace ql {

// The largest image a caller accepts. The file's declared size is checked against it before
// any row or sample buffer exists, so a small file cannot make the decoder take a large block.
struct PngLimits {
    int32_t maxWidth;
    int32_t maxHeight;
};

// The general bound of RawImageLoadPng: at most 256 MiB of samples. Callers that know their
// images (the dock) pass tighter limits.
inline constexpr PngLimits kPngDefaultLimits{8192, 8192};

// Ancillary chunks (palette histograms, colour profiles) may take at most this many bytes;
// text, suggested-palette and EXIF chunks are skipped unread.
inline constexpr int32_t kPngMaxChunkBytes = 256 * 1024;

// Decodes the stream (opened "rb", at the signature) into 8-bit RGB or RGBA; none on any
// error or when the image exceeds the limits. The stream is not closed.
RawImage* RawImageLoadPngWithin(std::FILE* stream, PngLimits limits);
RawImage* RawImageLoadPng(std::FILE* stream);

// The loader's check of the header after its transformations: 8 bits per sample, colour type
// RGB (2) or RGBA (6), 3 or 4 channels, tested in that order. The first failure prints its
// message to standard output and gives false.
bool PngCheckTransformedHeader(int32_t bitDepth, int32_t colorType, int32_t channels);

}  // namespace ql
