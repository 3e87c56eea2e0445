#include "shell/x11/x11_alpha_shape.h"

#include <cstddef>

namespace ql::x11 {
namespace {

struct Run {
    int32_t begin;
    int32_t end;
    bool operator==(const Run&) const = default;
};

void RowRuns(const uint32_t* row, int32_t left, int32_t right, uint8_t minAlpha,
             std::vector<Run>* runs) {
    runs->clear();
    int32_t x = left;
    while (x < right) {
        while (x < right && (row[x] >> 24) < minAlpha) ++x;
        if (x == right) break;
        const int32_t begin = x;
        while (x < right && (row[x] >> 24) >= minAlpha) ++x;
        runs->push_back({begin, x});
    }
}

void EmitBand(const std::vector<Run>& runs, int32_t y, int32_t height,
              std::vector<ShapeRect>* out) {
    for (const Run& run : runs) out->push_back({run.begin, y, run.end - run.begin, height});
}

}  // namespace

std::vector<ShapeRect> AlphaShapeRects(const uint32_t* pixels, int32_t stride, int32_t left,
                                       int32_t top, int32_t right, int32_t bottom,
                                       uint8_t minAlpha) {
    std::vector<ShapeRect> rects;
    std::vector<Run> band;
    std::vector<Run> row;
    int32_t bandTop = top;
    for (int32_t y = top; y < bottom; ++y) {
        RowRuns(pixels + static_cast<ptrdiff_t>(y) * stride, left, right, minAlpha, &row);
        if (y > top && row == band) continue;
        EmitBand(band, bandTop, y - bandTop, &rects);
        band.swap(row);
        bandTop = y;
    }
    if (bottom > top) EmitBand(band, bandTop, bottom - bandTop, &rects);
    return rects;
}

}  // namespace ql::x11
