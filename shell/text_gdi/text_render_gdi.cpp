// Title text through GDI: the font is created once and stays selected in a memory device
// context of its own; drawing goes into a 32-bit DIB section of the caller's buffer size, whose
// touched pixels are then carried into the caller's buffer.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>
#include <string>

#include "dock/text_render.h"
#include "shell/win32/dib_section.h"
#include "shell/text_gdi/wide_text.h"

namespace ql {

struct TextFont {
    HFONT font;
    HDC dc;
    HGDIOBJ originalFont;
    HBITMAP canvas;  // selected into dc while it exists
    HGDIOBJ originalBitmap;
    uint32_t* canvasBits;
    int32_t canvasWidth;
    int32_t canvasHeight;
};

namespace {

// Buffers above this many pixels are refused rather than allocated as a bitmap.
constexpr int64_t kMaxCanvasPixels = int64_t{1} << 24;

HFONT CreateTitleFont(const char* face, int32_t cellHeight, bool bold) {
    const int weight = bold ? FW_BOLD : FW_NORMAL;
    const std::string_view name = face != nullptr ? face : "";
    if (win32::TextTakesWideCalls(name)) {
        const std::wstring wide = win32::WideFromUtf8(name);
        return CreateFontW(cellHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, wide.c_str());
    }
    return CreateFontA(cellHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, std::string(name).c_str());
}

int TextLength(const char* text) {
    const size_t length = std::strlen(text);
    return length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(length);
}

void ReleaseCanvas(TextFont* font) {
    if (font->canvas == nullptr) return;
    SelectObject(font->dc, font->originalBitmap);
    DeleteObject(font->canvas);
    font->canvas = nullptr;
    font->canvasBits = nullptr;
    font->canvasWidth = font->canvasHeight = 0;
}

// A top-down 32-bit canvas of exactly width × height, kept while the size stays the same.
bool EnsureCanvas(TextFont* font, int32_t width, int32_t height) {
    if (font->canvas != nullptr && font->canvasWidth == width && font->canvasHeight == height) {
        return true;
    }
    ReleaseCanvas(font);
    uint32_t* bits = nullptr;
    HBITMAP canvas = win32::CreateTopDownDib(width, height, &bits);
    if (canvas == nullptr) return false;
    font->canvas = canvas;
    font->originalBitmap = SelectObject(font->dc, canvas);
    font->canvasBits = bits;
    font->canvasWidth = width;
    font->canvasHeight = height;
    return true;
}

}  // namespace

TextFont* TextFontCreate(const char* face, int32_t cellHeight, bool bold) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return nullptr;
    HFONT font = CreateTitleFont(face, cellHeight > 0 ? cellHeight : 1, bold);
    // GDI maps a missing face to the closest one it has; only a refusal leaves no font.
    if (font == nullptr) font = CreateTitleFont("", cellHeight > 0 ? cellHeight : 1, bold);
    if (font == nullptr) {
        DeleteDC(dc);
        return nullptr;
    }
    auto* result = new TextFont{};
    result->font = font;
    result->dc = dc;
    result->originalFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    return result;
}

void TextFontDestroy(TextFont* font) {
    if (font == nullptr) return;
    ReleaseCanvas(font);
    SelectObject(font->dc, font->originalFont);
    DeleteObject(font->font);
    DeleteDC(font->dc);
    delete font;
}

void TextMeasure(TextFont* font, const char* text, int32_t* width, int32_t* height) {
    int32_t cx = 0, cy = 0;
    if (font != nullptr) {
        TEXTMETRICW metrics{};
        if (GetTextMetricsW(font->dc, &metrics)) cy = metrics.tmHeight;
        SIZE extent{};
        if (text != nullptr && *text != '\0') {
            if (win32::TextTakesWideCalls(text)) {
                const std::wstring wide = win32::WideFromUtf8(text);
                if (GetTextExtentPoint32W(font->dc, wide.c_str(), static_cast<int>(wide.size()),
                                          &extent)) {
                    cx = extent.cx;
                }
            } else if (GetTextExtentPoint32A(font->dc, text, TextLength(text), &extent)) {
                cx = extent.cx;
            }
        }
    }
    if (width != nullptr) *width = cx;
    if (height != nullptr) *height = cy;
}

void TextDraw(TextFont* font, const char* text, uint32_t* pixels, int32_t width, int32_t height,
              int32_t x, int32_t y) {
    if (font == nullptr || text == nullptr || *text == '\0' || pixels == nullptr || width <= 0 ||
        height <= 0 || int64_t{width} * height > kMaxCanvasPixels) {
        return;
    }
    if (!EnsureCanvas(font, width, height)) return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::memset(font->canvasBits, 0, count * 4);
    if (win32::TextTakesWideCalls(text)) {
        const std::wstring wide = win32::WideFromUtf8(text);
        TextOutW(font->dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
    } else {
        TextOutA(font->dc, x, y, text, TextLength(text));
    }
    GdiFlush();
    // GDI leaves the alpha byte 0, so a touched pixel is one whose colour is not black.
    for (size_t i = 0; i < count; ++i) {
        if (font->canvasBits[i] != 0) pixels[i] = font->canvasBits[i];
    }
}

}  // namespace ql
