/*
 * Makes the pixels of an icon, from a file or from a name alone, and stores them as a PNG. A PNG
 * file is decoded at its own dimensions, while an SVG is rendered through Cairo and converted to a
 * Surface's pixel layout. The placeholder is computed from the name and size. Loading and drawing
 * both report failure as a null Surface, so a caller can try the file first and fall back to the
 * placeholder.
 */
#include "dock/app_icon_picture.h"

#include <librsvg/rsvg.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "dock/text_render.h"
#include "engine/image/png_export.h"
#include "engine/image/png_import.h"
#include "engine/image/raw_image.h"

namespace ql {
namespace {

// Colours for placeholders, dark enough for a white letter.
constexpr Pixel kPlaceholderColours[] = {0xFF3465A4, 0xFF4E9A06, 0xFFCE5C00, 0xFF75507B,
                                         0xFFA40000, 0xFF204A87, 0xFF5C3566, 0xFF8F5902};

// The raw image is released whether or not the conversion succeeds; `surface` starts null so that
// a conversion that sets nothing counts as a failure.
Surface* LoadPng(const std::string& path) {
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) return nullptr;
    RawImage* raw = RawImageLoadPng(stream);
    std::fclose(stream);
    if (raw == nullptr) return nullptr;
    Surface* surface = nullptr;
    SurfaceFromRawImage(&surface, raw);
    RawImageRelease(raw);
    return surface;
}

Surface* LoadSvg(const std::string& path, int size) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (handle == nullptr) {
        if (error != nullptr) g_error_free(error);
        return nullptr;
    }
    // Cairo reports a failed creation through the surface's status, not a null pointer, so the
    // status check after drawing covers this call too.
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cairo = cairo_create(target);
    const RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
    const bool drawn = rsvg_handle_render_document(handle, cairo, &viewport, &error) != FALSE;
    if (error != nullptr) g_error_free(error);
    cairo_destroy(cairo);
    g_object_unref(handle);
    Surface* surface = nullptr;
    if (drawn && cairo_surface_status(target) == CAIRO_STATUS_SUCCESS &&
        SurfaceCreate(&surface, size, size) == 0) {
        // Pending drawing must reach memory before the pixels are read directly.
        cairo_surface_flush(target);
        const unsigned char* data = cairo_image_surface_get_data(target);
        // The stride is in bytes and may exceed four times the width, so rows are found by byte
        // offset.
        const int stride = cairo_image_surface_get_stride(target);
        // Cairo keeps premultiplied pixels; Surfaces hold straight alpha.
        for (int y = 0; y < size; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < size; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                // Rounded division undoes the premultiplication: alpha 128 with a stored 64 gives
                // (64 * 255 + 64) / 128 = 128.
                auto straight = [a](uint32_t c) { return a == 0 ? 0 : (c * 255 + a / 2) / a; };
                surface->pixels[y * size + x] =
                    a == 0 ? kClearPixel
                           : PackArgb(a, straight((p >> 16) & 0xFF), straight((p >> 8) & 0xFF),
                                      straight(p & 0xFF));
            }
        }
        SurfaceMarkUnknown(surface);
    }
    cairo_surface_destroy(target);
    return surface;
}

// Coverage of a rounded square by 4 × 4 samples per pixel, as an alpha of 0 to 255.
uint32_t RoundedSquareCoverage(int x, int y, int size, int radius) {
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            const int px = x * 4 + sx;  // in quarter pixels
            const int py = y * 4 + sy;
            const int r = radius * 4;
            // The sample is pulled to the nearest point of the inner square, which leaves the
            // straight edges whole and rounds the corners. With size 10 and radius 2, r is 8:
            // sample 3 goes to 8 and its mirror 36 to 31, both 5 away.
            const int cx = px < r ? r : (px >= size * 4 - r ? size * 4 - r - 1 : px);
            const int cy = py < r ? r : (py >= size * 4 - r ? size * 4 - r - 1 : py);
            const int dx = px - cx;
            const int dy = py - cy;
            if (dx * dx + dy * dy <= r * r) ++inside;
        }
    }
    return static_cast<uint32_t>(inside * 255 / 16);
}

// The name's first character, a lower-case ASCII letter raised to a capital.
std::string FirstCharacter(std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    if (name.empty()) return "?";
    // The UTF-8 lead byte gives the character's length; a name that ends early yields the bytes it
    // has.
    size_t length = 1;
    const auto lead = static_cast<unsigned char>(name.front());
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    std::string first(name.substr(0, std::min(length, name.size())));
    if (first.size() == 1 && first[0] >= 'a' && first[0] <= 'z') first[0] -= 'a' - 'A';
    return first;
}

}  // namespace

Surface* AppIconLoad(const IconFile& file, int size) {
    if (size < 1) return nullptr;
    return file.scalable ? LoadSvg(file.path, size) : LoadPng(file.path);
}

Surface* AppIconPlaceholder(std::string_view name, int size) {
    Surface* surface = nullptr;
    if (size < 1 || SurfaceCreate(&surface, size, size) != 0) return nullptr;
    // An FNV-1a hash, wrapping at 32 bits, so a name keeps its colour from run to run as long as
    // the table stays the same.
    uint32_t hash = 2166136261u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    const Pixel colour = kPlaceholderColours[hash % std::size(kPlaceholderColours)];
    // Size 48 gives a margin of 4, a side of 40, a corner radius of 8 and a font size of 24.
    const int margin = size / 12;
    const int side = size - 2 * margin;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const uint32_t alpha = RoundedSquareCoverage(x, y, side, side / 5);
            if (alpha == 0) continue;
            surface->pixels[(y + margin) * size + x + margin] = (colour & 0x00FFFFFF) | alpha << 24;
        }
    }
    const std::string letter = FirstCharacter(name);
    if (TextFont* font = TextFontCreate("Sans", side * 3 / 5, true)) {
        int width = 0;
        int height = 0;
        TextMeasure(font, letter.c_str(), &width, &height);
        // The letter is drawn into its own zeroed buffer, so that any nonzero value there marks a
        // pixel to turn opaque white. Without a font the plain square is still returned.
        std::vector<uint32_t> glyphs(static_cast<size_t>(size) * size, 0);
        TextDraw(font, letter.c_str(), glyphs.data(), size, size, (size - width) / 2,
                 (size - height) / 2);
        TextFontDestroy(font);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            if (glyphs[i] != 0) surface->pixels[i] = 0xFFFFFFFF;
        }
    }
    SurfaceMarkUnknown(surface);
    return surface;
}

bool AppIconWrite(const Surface* picture, const std::string& path) {
    // The temporary file lies in the target's folder, so the rename stays within one file system;
    // the process id keeps two programs from sharing it.
    const std::string temporary = path + ".tmp-" + std::to_string(getpid());
    if (!PngWriteSurface(temporary.c_str(), picture) ||
        std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace ql
