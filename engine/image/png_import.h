// Decoding of PNG files with libpng.
#pragma once

#include <cstdio>

#include "engine/image/raw_image.h"

namespace ql {

// Decodes the stream (opened "rb", at the signature) into 8-bit RGB or RGBA; none on any
// error. The stream is not closed.
RawImage* RawImageLoadPng(std::FILE* stream);

}  // namespace ql
