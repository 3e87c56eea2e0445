// Text drawing for the title: one small interface, one implementation per platform (FreeType
// and fontconfig on Linux, GDI on Windows). Glyphs are drawn without anti-aliasing: every
// pixel a glyph covers becomes non-zero, every other pixel keeps its value.
#pragma once

#include <cstdint>

namespace ql {

struct TextFont;  // opaque, owned by the implementation

// A font for `face` (this build's text form) whose character cell is `cellHeight` pixels high
// (ascent plus descent, not the em size), bold when `bold`. Falls back to a face that covers
// Chinese text when the named one is missing; none only when no face at all can be had.
TextFont* TextFontCreate(const char* face, int32_t cellHeight, bool bold);
void TextFontDestroy(TextFont* font);

// The text's advance width and the font's cell height, in pixels.
void TextMeasure(TextFont* font, const char* text, int32_t* width, int32_t* height);

// Draws `text` white with the top-left corner of its cell at (x, y) into a top-down 32-bit
// buffer of width × height pixels; whatever falls outside the buffer is cut off.
void TextDraw(TextFont* font, const char* text, uint32_t* pixels, int32_t width, int32_t height,
              int32_t x, int32_t y);

}  // namespace ql
