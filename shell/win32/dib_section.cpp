/*
 * Builds a 32-bit GDI bitmap whose memory can be addressed directly. The caller owns the bitmap,
 * and the pixel pointer is valid only until that bitmap is deleted.
 */
#include "shell/win32/dib_section.h"

namespace ql::win32 {

HBITMAP CreateTopDownDib(int32_t width, int32_t height, uint32_t** bits) {
    *bits = nullptr;
    if (width <= 0 || height <= 0) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory; a positive one would store the picture
    // bottom up.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap != nullptr && pixels == nullptr) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    if (bitmap != nullptr) *bits = static_cast<uint32_t*>(pixels);
    return bitmap;
}

}  // namespace ql::win32
