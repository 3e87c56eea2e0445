/*
 * Writes images as PNG files through libpng, in three layers: PngWriteSurface converts pixels to
 * RGBA bytes, PngWriteFile opens and closes the file, and PngWriteStream validates the layout and
 * encodes it. Validation comes before any libpng call, so a bad layout writes nothing to the
 * stream. Errors inside libpng jump back to the setjmp point in PngWriteStream, which releases the
 * libpng structures and the row table.
 */
#include "engine/image/png_export.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "engine/foundation/memory.h"

namespace ql {
namespace {

int32_t ChannelsOf(int32_t colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE:
            return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        default:
            return 0;
    }
}

bool DepthAllowed(int32_t colorType, int32_t bitDepth) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
            return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 ||
                   bitDepth == 16;
        case PNG_COLOR_TYPE_PALETTE:
            return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
        default:
            // RGB and both alpha types take only 8 or 16 bits. An unknown colour type has 0
            // channels and is refused at any depth.
            return ChannelsOf(colorType) != 0 && (bitDepth == 8 || bitDepth == 16);
    }
}

bool LayoutValid(const PngLayout& layout) {
    if (layout.width <= 0 || layout.height <= 0 || layout.rows == nullptr) return false;
    // A negative result also covers a forbidden depth or an oversized row. A larger rowBytes is
    // fine, since it serves only as the distance between rows.
    const int32_t needed = PngRowBytes(layout);
    if (needed < 0 || layout.rowBytes < needed) return false;
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        if (layout.palette == nullptr || layout.paletteSize < 1 || layout.paletteSize > 256) {
            return false;
        }
        // Alphas cover the first entries and may be fewer than the palette, but not more. Other
        // colour types must leave the size at 0.
        if (layout.paletteAlphaSize < 0 || layout.paletteAlphaSize > layout.paletteSize)
            return false;
        if (layout.paletteAlphaSize > 0 && layout.paletteAlpha == nullptr) return false;
    } else if (layout.paletteAlphaSize != 0) {
        return false;
    }
    // tRNS holds a single colour only for grey and RGB files.
    const bool colourKeyAllowed =
        layout.colorType == PNG_COLOR_TYPE_GRAY || layout.colorType == PNG_COLOR_TYPE_RGB;
    return !layout.hasTransparentColour || colourKeyAllowed;
}

void SetChunks(png_structp png, png_infop info, const PngLayout& layout) {
    // The header goes first, because libpng checks the palette and transparency against its colour
    // type.
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width),
                 static_cast<png_uint_32>(layout.height), layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color entries[256];
        for (int32_t i = 0; i < layout.paletteSize; ++i) {
            entries[i] = png_color{layout.palette[3 * i], layout.palette[3 * i + 1],
                                   layout.palette[3 * i + 2]};
        }
        // libpng copies the entries, so the local array may go out of scope.
        png_set_PLTE(png, info, entries, layout.paletteSize);
        if (layout.paletteAlphaSize > 0) {
            png_set_tRNS(png, info, layout.paletteAlpha, layout.paletteAlphaSize, nullptr);
        }
    }
    if (layout.hasTransparentColour) {
        png_color_16 key{};
        // A grey image reads only key.gray and an RGB image only the other three, so filling both
        // from red serves either type.
        key.gray = layout.transparentRed;
        key.red = layout.transparentRed;
        key.green = layout.transparentGreen;
        key.blue = layout.transparentBlue;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
}

}  // namespace

int32_t PngRowBytes(const PngLayout& layout) {
    if (layout.width <= 0 || !DepthAllowed(layout.colorType, layout.bitDepth)) return -1;
    // The product stays below 2^37 and so fits 64 bits. A 1-bit grey row 10 pixels wide has 10
    // bits and rounds up to 2 bytes; a 16-bit RGB row of that width has 480 bits, or 60 bytes.
    const uint64_t bits = static_cast<uint64_t>(layout.width) *
                          static_cast<uint64_t>(ChannelsOf(layout.colorType)) *
                          static_cast<uint64_t>(layout.bitDepth);
    const uint64_t bytes = (bits + 7) / 8;
    return bytes <= INT32_MAX ? static_cast<int32_t>(bytes) : -1;
}

bool PngWriteStream(std::FILE* stream, const PngLayout& layout) {
    if (stream == nullptr || !LayoutValid(layout)) return false;
    // One pointer per row; the table must fit MemAlloc's signed 32-bit size.
    const uint64_t tableBytes = static_cast<uint64_t>(layout.height) * sizeof(png_bytep);
    if (tableBytes > INT32_MAX) return false;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Assigned after setjmp and freed after libpng jumps back to it.
    png_bytep* volatile rows = nullptr;
    // Control arrives here a second time when a libpng call below fails. If that happens before
    // the table is allocated, rows is still null and MemFree ignores it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        MemFree(rows);
        return false;
    }
    rows = static_cast<png_bytep*>(MemAlloc(static_cast<int32_t>(tableBytes)));
    if (rows == nullptr) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    for (int32_t y = 0; y < layout.height; ++y) {
        // libpng only reads the rows: no transformation is set that would change them.
        rows[y] = const_cast<png_bytep>(layout.rows + static_cast<size_t>(y) * layout.rowBytes);
    }
    png_init_io(png, stream);
    SetChunks(png, info, layout);
    png_write_info(png, info);
    // Takes the whole table at once and, for an interlaced layout, goes over it once for each
    // Adam7 pass.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    MemFree(rows);
    // Buffered bytes may fail only when flushed, so success is decided here. The stream stays open
    // and belongs to the caller.
    return std::fflush(stream) == 0 && std::ferror(stream) == 0;
}

bool PngWriteFile(const char* path, const PngLayout& layout) {
    if (path == nullptr) return false;
    std::FILE* stream = std::fopen(path, "wb");
    if (stream == nullptr) return false;
    const bool written = PngWriteStream(stream, layout);
    // Closing can report a late write error, so its result counts too. It also comes before the
    // removal, since Windows does not normally delete a file that is still open.
    const bool closed = std::fclose(stream) == 0;
    if (written && closed) return true;
    std::remove(path);  // never leave a partial file behind
    return false;
}

bool PngWriteSurface(const char* path, const Surface* surface) {
    if (surface == nullptr || surface->pixels == nullptr || surface->width <= 0 ||
        surface->height <= 0) {
        return false;
    }
    const int32_t width = surface->width;
    const int32_t height = surface->height;
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    // This bound also keeps the int32_t products width * height and width * 4 below from
    // overflowing.
    if (bytes > INT32_MAX) return false;
    auto* rgba = static_cast<uint8_t*>(MemAlloc(static_cast<int32_t>(bytes)));
    if (rgba == nullptr) return false;
    uint8_t* out = rgba;
    for (int32_t i = 0; i < width * height; ++i) {
        // Pixels hold alpha in the top byte, then red, green and blue, while PNG wants R, G, B, A:
        // 0x80FF4020 is written as FF 40 20 80. Shifting makes this independent of the machine's
        // byte order.
        const Pixel p = surface->pixels[i];
        *out++ = static_cast<uint8_t>(p >> 16);
        *out++ = static_cast<uint8_t>(p >> 8);
        *out++ = static_cast<uint8_t>(p);
        *out++ = static_cast<uint8_t>(p >> 24);
    }
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    layout.bitDepth = 8;
    layout.rows = rgba;
    layout.rowBytes = width * 4;
    const bool written = PngWriteFile(path, layout);
    MemFree(rgba);
    return written;
}

}  // namespace ql
