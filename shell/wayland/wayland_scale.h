// The two coordinate systems of a Wayland surface at scale: the compositor's layout (surface
// coordinates: the layer surface's size, margins, input region and pointer positions) and the
// buffer's pixels, which are the output's own pixels. The dock works in pixels, so that a
// window, a place and a drag mean on Wayland what they mean on X11 at the same scale; the host
// converts at its edge. An output's scale is kept in 120ths, as fractional scaling gives it
// (120 is 1.0, 240 is 2.0).
#pragma once

#include <cstdint>

#include "dock/host.h"
#include "shell/wayland/wayland_place.h"

namespace ql::wayland {

inline constexpr int32_t kScaleUnit = 120;

// A compositor's preferred scale (fractional scaling's 120ths), held to 16.0.
inline int32_t PreferredScaleHeld(uint32_t scale) {
    return static_cast<int32_t>(scale < 16 * kScaleUnit ? scale : 16 * kScaleUnit);
}

// An output scale in 120ths as the dock's scale in quarters (dock/scale.h), rounded to the
// nearest quarter, halves up; 0 for none.
int32_t QuartersFromScale(int32_t scale120);

// How a buffer of width × height pixels shows on an output of `scale120`: an integer scale that
// divides both sides is the buffer's scale; otherwise the viewport gives the buffer a layout
// size of its own (where the compositor offers it; without, the buffer shows pixel for layout
// pixel). `width` and `height` are the layout size.
struct SurfaceMapping {
    int32_t bufferScale = 1;
    bool viewport = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t scale120 = kScaleUnit;  // the output's: layout pixels to its pixels, for places
    int32_t bufferWidth = 0;
    int32_t bufferHeight = 0;
};
SurfaceMapping MapSurface(int32_t bufferWidth, int32_t bufferHeight, int32_t scale120,
                          bool viewporter);

// A length or place in pixels as layout pixels, rounded to the nearest (halves away from zero).
int32_t PixelsToLayout(int64_t pixels, int32_t scale120);
// A layout length as pixels, rounded to the nearest.
int32_t LayoutToPixels(int64_t layout, int32_t scale120);
LayerMargins MarginsToLayout(LayerMargins pixels, int32_t scale120);
// A free area measured in layout pixels, in the output's pixels.
DockWorkArea AreaToPixels(const DockWorkArea& layout, int32_t scale120);

// A point of the surface in 1/256 layout pixels (wl_fixed_t) as 1/256 buffer pixels, and the
// pointer's relative motion likewise (at the output's scale).
int64_t SurfaceToBufferX(const SurfaceMapping& mapping, int32_t fixed);
int64_t SurfaceToBufferY(const SurfaceMapping& mapping, int32_t fixed);
int64_t MotionToPixels(int32_t fixed, int32_t scale120);

// A rectangle of buffer pixels as the smallest rectangle of layout pixels that covers it, for
// the input region: a pixel the pointer may reach stays reachable.
struct LayoutRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
LayoutRect BufferRectToLayout(const SurfaceMapping& mapping, int32_t x, int32_t y, int32_t width,
                              int32_t height);
// The largest rectangle of layout pixels that lies wholly within it (may be empty).
LayoutRect BufferRectWithinLayout(const SurfaceMapping& mapping, int32_t x, int32_t y,
                                  int32_t width, int32_t height);

}  // namespace ql::wayland
