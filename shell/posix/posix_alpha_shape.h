// The pixels of a picture that are not transparent, as rectangles: the window shape of an X11
// server without a compositor (which can only show a pixel or leave it out) and the region
// where a Wayland surface takes the pointer.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/raster/simd.h"

namespace ql::posix {

struct ShapeRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    bool operator==(const ShapeRect&) const = default;
};

// Builds the rectangles of AlphaShapeRects row by row, so that a caller can scan each row while
// it is still in the cache (the window scans what it has just premultiplied). Reused, it keeps
// its buffers.
class AlphaShapeBuilder {
  public:
    struct Run {
        int32_t begin;
        int32_t end;
        bool operator==(const Run&) const = default;
    };

    void Begin(int32_t left, int32_t top, int32_t right, uint8_t minAlpha, ql::SimdLevel level);
    void AddRow(const uint32_t* row);  // the next row; only its columns left … right - 1 are read
    // The next row, hidden outside columns from … to − 1: only those are read.
    void AddRow(const uint32_t* row, int32_t from, int32_t to);
    const std::vector<ShapeRect>& Finish();

  private:
    void EmitBand(int32_t height);

    int32_t left_ = 0, right_ = 0, bandTop_ = 0, y_ = 0;
    uint8_t minAlpha_ = 1;
    ql::SimdLevel level_ = ql::SimdLevel::Scalar;
    std::vector<Run> band_, row_;
    std::vector<ShapeRect> rects_;
};

// Rectangles covering exactly the pixels of the box [left, right) × [top, bottom) whose alpha
// (the top byte) is at least minAlpha, without overlaps, in y-x banded order: every run of
// consecutive rows with the same column runs becomes one band of rectangles sorted by x.
// `pixels` holds rows of `stride` pixels.
std::vector<ShapeRect> AlphaShapeRects(const uint32_t* pixels, int32_t stride, int32_t left,
                                       int32_t top, int32_t right, int32_t bottom,
                                       uint8_t minAlpha);
// The same with the vector scan capped at `level`; SimdLevel::Scalar tests pixel by pixel.
std::vector<ShapeRect> AlphaShapeRectsAt(ql::SimdLevel level, const uint32_t* pixels,
                                         int32_t stride, int32_t left, int32_t top, int32_t right,
                                         int32_t bottom, uint8_t minAlpha);

}  // namespace ql::posix
