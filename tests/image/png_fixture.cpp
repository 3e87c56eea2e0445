/*
 * Builds, decodes and patches PNG files in memory for the image tests. Samples are packed into
 * scanlines, the engine's writer turns a layout into bytes through a memory stream, and the
 * engine's loader reads such bytes back through another. For damaged files, a chunk is found by
 * walking the length fields, its bytes are changed by the caller, and its CRC is recomputed so
 * that the change itself is what the decoder meets.
 */
#include "png_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/image/png_import.h"

namespace ql::testing {
namespace {

uint32_t ReadBigEndian32(const uint8_t* p) {
    // Each byte is widened to 32 bits before the shift; as an int, a byte of 0x80 or more shifted
    // by 24 would not fit.
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void WriteBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

}  // namespace

Bytes PackScanlines(const std::vector<uint16_t>& samples, int width, int height, int channels,
                    int bitDepth) {
    // Rounds up to whole bytes, since each row starts on a byte boundary: 13 one-bit samples give
    // (13 + 7) / 8 = 2 bytes.
    const size_t rowBytes = (static_cast<size_t>(width) * channels * bitDepth + 7) / 8;
    // The rows must start as zeros, because samples below 8 bits are ORed in.
    Bytes rows(rowBytes * height, 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = rows.data() + y * rowBytes;
        for (int i = 0; i < width * channels; ++i) {
            const uint16_t v = samples[static_cast<size_t>(y) * width * channels + i];
            if (bitDepth == 16) {
                row[2 * i] = static_cast<uint8_t>(v >> 8);
                row[2 * i + 1] = static_cast<uint8_t>(v);
            } else if (bitDepth == 8) {
                row[i] = static_cast<uint8_t>(v);
            } else {
                const int bit = i * bitDepth;  // position from the row's first (high) bit
                // With 2 bits per sample, sample 5 starts at bit 10: byte 1, shifted left by 8 - 2
                // - 2 = 4. The value must fit its depth, or it would spill into the neighbouring
                // samples.
                row[bit / 8] |= static_cast<uint8_t>(v << (8 - bitDepth - bit % 8));
            }
        }
    }
    return rows;
}

Bytes EncodePng(const PngLayout& layout) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr) return {};
    const bool written = PngWriteStream(stream, layout);
    // The buffer and its size are final only after the stream is flushed or closed, so the copy
    // below comes after this. The buffer then belongs to this function and is freed on both
    // outcomes.
    std::fclose(stream);
    Bytes file;
    if (written) file.assign(buffer, buffer + size);
    std::free(buffer);
    return file;
}

RawImagePtr DecodePng(const Bytes& file) {
    return DecodePngWithin(file, kPngDefaultLimits);
}

RawImagePtr DecodePngWithin(const Bytes& file, PngLimits limits) {
    // fmemopen refuses a zero-sized buffer on some libc versions; one spare byte past the
    // end keeps the stream's size at exactly file.size().
    Bytes copy(file);
    copy.push_back(0);
    std::FILE* stream = fmemopen(copy.data(), file.size(), "rb");
    if (stream == nullptr) return nullptr;
    RawImagePtr image(RawImageLoadPngWithin(stream, limits));
    // The stream reads straight from the local copy, so it is closed before that goes out of
    // scope.
    std::fclose(stream);
    return image;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

long FindChunk(const Bytes& file, const char* type) {
    size_t offset = 8;  // after the signature
    // 12 bytes are the least a chunk takes: length, type and CRC of 4 bytes each. A header chunk
    // at 8 with 13 data bytes puts the next one at 8 + 12 + 13 = 33.
    while (offset + 12 <= file.size()) {
        const uint32_t length = ReadBigEndian32(&file[offset]);
        if (std::memcmp(&file[offset + 4], type, 4) == 0) return static_cast<long>(offset);
        offset += 12 + static_cast<size_t>(length);
    }
    return -1;
}

// The CRC covers the type and data but not the length field, and is stored right after the data.
// The chunk must lie wholly inside the file, as its length is used unchecked.
void FixChunkCrc(Bytes* file, long offset) {
    const uint32_t length = ReadBigEndian32(&(*file)[offset]);
    uint8_t* typeAndData = file->data() + offset + 4;
    WriteBigEndian32(typeAndData + 4 + length, Crc32(typeAndData, 4 + length));
}

}  // namespace ql::testing
