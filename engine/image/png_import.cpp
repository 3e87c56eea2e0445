#include "engine/image/png_import.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "engine/foundation/memory.h"

namespace ql {
namespace {

constexpr int32_t kMaxAllocation = INT32_MAX;  // MemAlloc takes a signed 32-bit size

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
};

PngHeader ReadHeader(png_structp png, png_infop info) {
    PngHeader h;
    png_get_IHDR(png, info, &h.width, &h.height, &h.bitDepth, &h.colorType, &h.interlace, nullptr,
                 nullptr);
    return h;
}

// Each call at most once and in this order: together they bring every valid file to 8-bit
// RGB or RGBA.
void ChooseTransformations(png_structp png, png_infop info) {
    const PngHeader h = ReadHeader(png, info);
    const bool smallPalette = h.colorType == PNG_COLOR_TYPE_PALETTE && h.bitDepth <= 8;
    const bool lowGrey = h.colorType == PNG_COLOR_TYPE_GRAY && h.bitDepth < 8;
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (smallPalette || lowGrey || transparency || h.bitDepth < 8) png_set_expand(png);
    if (h.bitDepth == 16) png_set_strip_16(png);
    if (h.colorType == PNG_COLOR_TYPE_GRAY || h.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (h.interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
}

// Size in bytes of `count` items of `itemBytes`, or -1 when it does not fit one allocation.
int32_t AllocationBytes(uint64_t count, uint64_t itemBytes) {
    const uint64_t bytes = count * itemBytes;  // both factors stay below 2^32
    return bytes <= static_cast<uint64_t>(kMaxAllocation) ? static_cast<int32_t>(bytes) : -1;
}

void FreeSamples(uint8_t* pixels, uint32_t) {
    MemFree(pixels);
}

// libpng's own blocks are tracked too, so that leak checks, fault injection and the peak
// figures see the whole cost of a decode.
png_voidp PngAlloc(png_structp, png_alloc_size_t size) {
    return size <= static_cast<png_alloc_size_t>(kMaxAllocation)
               ? MemAlloc(static_cast<int32_t>(size))
               : nullptr;
}

void PngFree(png_structp, png_voidp block) {
    MemFree(block);
}

// libpng refuses a larger header in png_read_info, before it makes any row buffer; chunks the
// dock never uses are skipped unread, so their declared lengths cost nothing.
void ApplyLimits(png_structp png, PngLimits limits) {
    const auto side = [](int32_t v) { return static_cast<png_uint_32>(v > 0 ? v : 1); };
    png_set_user_limits(png, side(limits.maxWidth), side(limits.maxHeight));
    png_set_chunk_malloc_max(png, kPngMaxChunkBytes);
    // eXIf too: libpng allocates its declared length before reading it, whatever the cap.
    static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0sPLT\0eXIf";  // 5 bytes a name
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 5);
}

}  // namespace

bool PngCheckTransformedHeader(int32_t bitDepth, int32_t colorType, int32_t channels) {
    if (bitDepth != 8) {
        std::printf("Bits per channel of transformed PNG is %d, not 8.", bitDepth);
        return false;
    }
    if (colorType != PNG_COLOR_TYPE_RGB && colorType != PNG_COLOR_TYPE_RGB_ALPHA) {
        std::printf("Transformed PNG not RGB or RGBA.");
        return false;
    }
    if (channels != 3 && channels != 4) {
        std::printf("Transformed PNG has %d channels, must be 3 or 4.", channels);
        return false;
    }
    return true;
}

RawImage* RawImageLoadPng(std::FILE* stream) {
    return RawImageLoadPngWithin(stream, kPngDefaultLimits);
}

RawImage* RawImageLoadPngWithin(std::FILE* stream, PngLimits limits) {
    if (stream == nullptr) return nullptr;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr,
                                               nullptr, PngAlloc, PngFree);
    if (png == nullptr) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    // Never filled: png_read_end is not called, so chunks after the image data stay unread.
    png_infop endInfo = png_create_info_struct(png);
    if (endInfo == nullptr) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }

    // Assigned after setjmp and read after libpng jumps back to it, so they must be volatile.
    uint8_t* volatile samples = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, &endInfo);
        MemFree(rows);
        MemFree(samples);
        return nullptr;
    }

    ApplyLimits(png, limits);
    png_init_io(png, stream);
    png_read_info(png, info);
    ChooseTransformations(png, info);
    png_read_update_info(png, info);
    const PngHeader h = ReadHeader(png, info);
    const int32_t channels = (h.colorType & PNG_COLOR_MASK_ALPHA) != 0 ? 4 : 3;
    const int32_t rowBytes = AllocationBytes(h.width, channels);
    const int32_t sampleBytes = rowBytes < 0 ? -1 : AllocationBytes(h.height, rowBytes);
    const int32_t tableBytes = AllocationBytes(h.height, sizeof(png_bytep));
    if (!PngCheckTransformedHeader(h.bitDepth, h.colorType, png_get_channels(png, info)) ||
        sampleBytes < 0 || tableBytes < 0) {
        png_destroy_read_struct(&png, &info, &endInfo);
        return nullptr;
    }

    samples = static_cast<uint8_t*>(MemAlloc(sampleBytes));
    if (samples == nullptr) {
        png_destroy_read_struct(&png, &info, &endInfo);
        return nullptr;
    }
    std::memset(samples, 0, static_cast<size_t>(sampleBytes));
    rows = static_cast<png_bytep*>(MemAlloc(tableBytes));
    if (rows == nullptr) {
        png_destroy_read_struct(&png, &info, &endInfo);
        MemFree(samples);
        return nullptr;
    }
    for (png_uint_32 i = 0; i < h.height; ++i) rows[i] = samples + i * rowBytes;
    png_read_image(png, rows);  // performs every interlace pass

    png_destroy_read_struct(&png, &info, &endInfo);
    MemFree(rows);
    uint8_t* const buffer = samples;
    RawImage* image =
        RawImageCreate(buffer, 0, channels == 4 ? 1 : 0, 8, static_cast<int32_t>(h.width),
                       static_cast<int32_t>(h.height), rowBytes, FreeSamples, 0);
    if (image == nullptr) MemFree(buffer);
    return image;
}

}  // namespace ql
