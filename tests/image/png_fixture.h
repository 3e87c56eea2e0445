// Fixture PNGs built in memory: sample packing as PNG scanlines store it, encoding through the
// engine's writer, decoding from a byte buffer, and chunk surgery for corrupt files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/png_export.h"
#include "engine/image/png_import.h"
#include "engine/image/raw_image.h"

namespace ql::testing {

using Bytes = std::vector<uint8_t>;

struct RawImageDeleter {
    void operator()(RawImage* image) const { RawImageRelease(image); }
};
using RawImagePtr = std::unique_ptr<RawImage, RawImageDeleter>;

// Packs `samples` (row by row, `channels` per pixel) into scanlines of `bitDepth` bits per
// sample: high bits first below 8 bits, big-endian at 16.
Bytes PackScanlines(const std::vector<uint16_t>& samples, int width, int height, int channels,
                    int bitDepth);

// The file the writer makes for `layout`; empty when the writer refuses it.
Bytes EncodePng(const PngLayout& layout);

// RawImageLoadPng over the bytes, through a read-only memory stream; the second form with
// the caller's limits.
RawImagePtr DecodePng(const Bytes& file);
RawImagePtr DecodePngWithin(const Bytes& file, PngLimits limits);

// CRC-32 as PNG chunks use it (polynomial 0xEDB88320), computed bit by bit.
uint32_t Crc32(const uint8_t* data, size_t size);

// Offset of the first chunk of `type` (its length field), or -1.
long FindChunk(const Bytes& file, const char* type);

// Recomputes the CRC of the chunk whose length field is at `offset`.
void FixChunkCrc(Bytes* file, long offset);

}  // namespace ql::testing
