/*
 * Works out the dock's scale in quarters and resamples images to the sizes that follow from it.
 * Text and dots per inch are both rounded to quarters, and the first source that gives a positive
 * number wins before the result is held to the allowed range. The image functions return a new
 * Surface that the caller owns, or null, with nothing left behind after a failed resampling. The
 * override is only stored here; the choice itself does not consult it.
 */
#include "dock/scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "engine/raster/resample.h"

namespace ql {
namespace {

int32_t g_override = 0;

// Quarters of a positive setting, or 0 where it names no scale.
int32_t PositiveQuarters(std::string_view text) {
    // "0.1" rounds to 0 quarters and so names no scale, just like "-2" or plain text.
    const auto quarters = ScaleParseQuarters(text);
    return quarters && *quarters > 0 ? *quarters : 0;
}

int32_t FromEnvironment(const char* value) {
    return value != nullptr ? PositiveQuarters(value) : 0;
}

// Draws `src`'s rectangle S into `dst`'s D with the kernel resampler, storing every pixel.
bool Resample(Surface* dst, const Surface* src, Rect16 D, Rect16 S) {
    return StretchKernel(dst, src, &D, &S, FilterMitchell, BlendCopy) == ResultOk;
}

Surface* CreateLike(const Surface* source, int32_t width, int32_t height) {
    Surface* out = nullptr;
    if (SurfaceCreate(&out, width, height) != ResultOk) return nullptr;
    SurfaceSetBlendMode(out, source->blendMode);
    SurfaceSetFilter(out, source->filter);
    return out;
}

// The sides are narrowed to 16 bits, so left + width and top + height must not exceed 32767.
Rect16 Box(int32_t left, int32_t top, int32_t width, int32_t height) {
    return Rect16{static_cast<int16_t>(left), static_cast<int16_t>(top),
                  static_cast<int16_t>(left + width), static_cast<int16_t>(top + height)};
}

}  // namespace

std::optional<int32_t> ScaleParseQuarters(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The number must take up the whole text: "1.5x" and " 2" are both refused.
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    const double quarters = std::floor(value * 4 + 0.5);
    // Clamped while still a double, as converting one that int32_t cannot hold is undefined. "1.3"
    // gives 5.2 quarters and ends as 5, which is 1.25.
    return static_cast<int32_t>(std::clamp(quarters, -1.0, 1000.0));
}

int32_t ScaleFromDpi(double dpi) {
    // Written as a negation so that NaN, which fails every comparison, is caught too.
    if (!(dpi > 0) || !std::isfinite(dpi)) return 0;
    return static_cast<int32_t>(std::min(std::floor(dpi / 96 * 4 + 0.5), 1000.0));
}

int32_t ScaleChoose(std::string_view setting, const char* qlScale, const char* gdkScale,
                    int32_t systemQuarters) {
    int32_t quarters = PositiveQuarters(setting);
    if (quarters == 0) quarters = FromEnvironment(qlScale);
    if (quarters == 0) quarters = FromEnvironment(gdkScale);
    if (quarters == 0) quarters = std::max(systemQuarters, 0);
    if (quarters == 0) quarters = kScaleOne;
    // The range is applied after the choice: a setting of "0.5" is 2 quarters, still wins over the
    // environment, and is then raised to 4.
    return std::clamp(quarters, kScaleMin, kScaleMax);
}

Surface* ScaleImage(const Surface* source, int32_t width, int32_t height) {
    if (source == nullptr || width < 1 || height < 1) return nullptr;
    Surface* out = CreateLike(source, width, height);
    if (out == nullptr) return nullptr;
    if (!Resample(out, source, Box(0, 0, width, height),
                  Box(0, 0, source->width, source->height))) {
        SurfaceDestroy(out);
        return nullptr;
    }
    return out;
}

Surface* ScaleImageStrip(const Surface* source, int32_t frames, int32_t width,
                         int32_t frameHeight) {
    // A strip that does not divide evenly, such as 100 rows in 3 frames, is resampled as one
    // picture to the full strip's size.
    if (source == nullptr || frames < 1 || source->height % frames != 0 ||
        source->height / frames == 0) {
        return source != nullptr ? ScaleImage(source, width, frameHeight * std::max(frames, 1))
                                 : nullptr;
    }
    // Multiplied in 64 bits so that the check itself cannot overflow: 66 frames of 500 rows make
    // 33000, too many for a 16-bit rectangle.
    if (width < 1 || frameHeight < 1 || int64_t{frameHeight} * frames > INT16_MAX) return nullptr;
    Surface* out = CreateLike(source, width, frameHeight * frames);
    if (out == nullptr) return nullptr;
    const int32_t sourceFrame = source->height / frames;
    // With frames of 48 rows going to 72, frame 2 is read from rows 96 to 144 and written to rows
    // 144 to 216.
    for (int32_t k = 0; k < frames; ++k) {
        if (!Resample(out, source, Box(0, k * frameHeight, width, frameHeight),
                      Box(0, k * sourceFrame, source->width, sourceFrame))) {
            SurfaceDestroy(out);
            return nullptr;
        }
    }
    return out;
}

void ScaleSetOverride(int32_t quarters) {
    g_override = std::max(quarters, 0);
}

int32_t ScaleOverride() {
    return g_override;
}

}  // namespace ql
