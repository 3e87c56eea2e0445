// A tiny 5 × 7 bitmap font for the renderer's contact-sheet labels: digits, letters and the few
// marks a shot name may hold. Labels must look the same on every machine, so they do not go
// through the installed fonts.
#pragma once

#include <cstdint>
#include <string_view>

namespace ql {

inline constexpr int32_t kLabelGlyphWidth = 5;
inline constexpr int32_t kLabelGlyphHeight = 7;
inline constexpr int32_t kLabelAdvance = kLabelGlyphWidth + 1;  // one blank column between

// Width in pixels of `text` drawn at `scale` (each font pixel a scale × scale block).
int32_t LabelWidth(std::string_view text, int32_t scale);

// Draws `text` in `colour` with its top-left corner at (x, y) into a top-down buffer of
// width × height pixels; a character outside the font shows as a hollow box, and whatever falls
// outside the buffer is cut off.
void LabelDraw(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y,
               std::string_view text, int32_t scale, uint32_t colour);

}  // namespace ql
