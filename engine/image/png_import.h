// Decoding of PNG files with libpng.
#pragma once

#include <cstdio>

#include "engine/image/raw_image.h"

namespace ql {

// Decodes the stream (opened "rb", at the signature) into 8-bit RGB or RGBA; none on any
// error. The stream is not closed.
RawImage* RawImageLoadPng(std::FILE* stream);

// The loader's check of the header after its transformations: 8 bits per sample, colour type
// RGB (2) or RGBA (6), 3 or 4 channels, tested in that order. The first failure prints its
// message to standard output and gives false.
bool PngCheckTransformedHeader(int32_t bitDepth, int32_t colorType, int32_t channels);

}  // namespace ql
