// The dock's scale: how many screen pixels one unit of the settings takes. Scales are counted
// in quarters (4 is 1.0, 8 is 2.0), so every scale the dock uses is exact and comparable.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/raster/surface.h"

namespace ql {

inline constexpr int32_t kScaleOne = 4;
inline constexpr int32_t kScaleMin = 4;   // 1.0
inline constexpr int32_t kScaleMax = 16;  // 4.0

// A decimal scale ("2", "1.25") in quarters, rounded to the nearest one (halves up); none for
// text that is not a finite number.
std::optional<int32_t> ScaleParseQuarters(std::string_view text);

// A scale in quarters from a display's dots per inch, 96 being 1.0; 0 for no positive value.
int32_t ScaleFromDpi(double dpi);

// The scale the dock runs at. The "Scale" setting wins when it names one: 0, a missing value or
// text that is no positive number leaves the choice to the environment's QL_SCALE, then its
// GDK_SCALE (each null when unset), then the system's (0 when the system does not say), and 1.0
// when none of them does. Whatever is chosen is held to 1.0 … 4.0.
int32_t ScaleChoose(std::string_view setting, const char* qlScale, const char* gdkScale,
                    int32_t systemQuarters);

// A length at a scale, rounded to the nearest pixel (halves up).
inline int32_t ScaleLength(int32_t length, int32_t quarters) {
    return static_cast<int32_t>((int64_t{length} * quarters + 2) / 4);
}

// A new Surface of `width` × `height` holding `source` resampled by the engine's kernel
// resampler (Mitchell: sharp edges without ringing), with the source's blend mode and filter;
// null when it cannot be made. Sizes of at least 1.
Surface* ScaleImage(const Surface* source, int32_t width, int32_t height);

// The same for a strip of `frames` frames stacked vertically: each frame is resampled to
// `width` × `frameHeight` on its own, so that no frame bleeds into the next.
Surface* ScaleImageStrip(const Surface* source, int32_t frames, int32_t width,
                         int32_t frameHeight);

// Tools draw the dock at a scale of their choosing: a positive value here replaces the choice
// above for every later load; 0 restores it.
void ScaleSetOverride(int32_t quarters);
int32_t ScaleOverride();

}  // namespace ql
