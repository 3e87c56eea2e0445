// Encoding of PNG files with libpng, for the skin tool and for tests that need files of every
// colour type and bit depth.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/raster/surface.h"

namespace ql {

// One image as the file stores it.
struct PngLayout {
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorType = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA
    int32_t bitDepth = 8;   // 1, 2, 4, 8 or 16, as the colour type allows
    bool interlaced = false;
    // `height` rows of `rowBytes` bytes: samples packed high bits first, 16-bit samples
    // big-endian, exactly as in the file's scanlines.
    const uint8_t* rows = nullptr;
    int32_t rowBytes = 0;
    const uint8_t* palette = nullptr;  // `paletteSize` R, G, B triples (colour type 3)
    int32_t paletteSize = 0;
    const uint8_t* paletteAlpha = nullptr;  // tRNS alphas of the first palette entries
    int32_t paletteAlphaSize = 0;
    bool hasTransparentColour = false;  // tRNS for grey (uses red) or RGB
    uint16_t transparentRed = 0;
    uint16_t transparentGreen = 0;
    uint16_t transparentBlue = 0;
};

// Bytes of one scanline of the layout's width, colour type and bit depth; -1 for a colour type
// or bit depth that PNG does not allow together.
int32_t PngRowBytes(const PngLayout& layout);

// These writers give false for a layout that PNG cannot store (sizes, colour type and bit depth,
// too short rows, a missing palette) and for any write failure; libpng reports its own
// errors on standard error.
bool PngWriteStream(std::FILE* stream, const PngLayout& layout);
bool PngWriteFile(const char* path, const PngLayout& layout);

// The Surface's pixels as an 8-bit RGBA file, straight alpha as stored.
bool PngWriteSurface(const char* path, const Surface* surface);

}  // namespace ql
