// Decodes the input as a PNG file and converts the result into a Surface, as the dock loads
// its images.
//
// libpng itself is not instrumented, so coverage alone would not lead the fuzzer past its
// integrity checks. The input is therefore taken as the chunks after the signature (which is
// added when missing) and every complete chunk gets its CRC recomputed: mutations then reach
// header validation, decompression, unfiltering, interlacing and the loader's own size checks.
// Damaged signatures and CRCs are covered by the unit tests.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/image/png_import.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Every declared size reaches the decoder, so that the header check against the caller's
// limits is fuzzed too; these are the largest limits the dock passes (its panel pieces).
constexpr ql::PngLimits kLimits{2048, 2048};

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    static uint32_t table[256];
    if (table[1] == 0) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    }
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::vector<uint8_t> WithSignatureAndCrcs(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(kSignature, kSignature + 8);
    const bool hasSignature = size >= 8 && std::memcmp(data, kSignature, 8) == 0;
    file.insert(file.end(), data + (hasSignature ? 8 : 0), data + size);
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint64_t length = BigEndian32(&file[at]);
        if (length > file.size() - at - 12) break;  // a truncated chunk stays as it is
        const uint32_t crc = Crc32(&file[at + 4], 4 + length);
        for (int i = 0; i < 4; ++i)
            file[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file = WithSignatureAndCrcs(data, size);
    std::FILE* stream = fmemopen(file.data(), file.size(), "rb");
    if (stream == nullptr) return 0;
    ql::RawImage* image = ql::RawImageLoadPngWithin(stream, kLimits);
    ql::Surface* surface = nullptr;
    if (image != nullptr && ql::SurfaceFromRawImage(&surface, image) == ql::ResultOk) {
        ql::SurfaceDestroy(surface);
    }
    ql::RawImageRelease(image);
    std::fclose(stream);
    return 0;
}
