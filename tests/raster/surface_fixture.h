// Small helpers shared by the raster tests: owned Surfaces, pixel access and rectangles.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/raster/surface.h"

namespace ql::fixture {

struct SurfaceDeleter {
    void operator()(Surface* s) const { SurfaceDestroy(s); }
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceDeleter>;

// A cleared Surface drawn with the given blend mode and opacity when it is a source.
inline SurfacePtr MakeSurface(int w, int h, uint8_t mode = BlendAlpha, uint8_t opacity = 255) {
    Surface* s = nullptr;
    EXPECT_EQ(SurfaceCreate(&s, w, h), ResultOk);
    if (s != nullptr) {
        s->blendMode = mode;
        s->opacity = opacity;
    }
    return SurfacePtr(s);
}

// A Surface whose every pixel is `fill`.
inline SurfacePtr MakeFilled(int w, int h, Pixel fill) {
    SurfacePtr s = MakeSurface(w, h);
    SurfaceFillRect(s.get(), nullptr, fill);
    return s;
}

inline Pixel& At(Surface* s, int x, int y) {
    return s->pixels[y * s->width + x];
}

inline std::vector<Pixel> PixelsOf(const Surface* s) {
    return std::vector<Pixel>(s->pixels, s->pixels + s->width * s->height);
}

inline Rect16 R(int l, int t, int r, int b) {
    Rect16 rect;
    RectSet(&rect, l, t, r, b);
    return rect;
}

}  // namespace ql::fixture
