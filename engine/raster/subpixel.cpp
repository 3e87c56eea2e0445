#include "engine/raster/subpixel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/raster/row_table.h"
#include "engine/raster/subpixel_rows.h"

namespace ql {
namespace {

int32_t FixFloor(Fixed v) {
    return v >> 16;
}
int32_t FixCeil(Fixed v) {
    return static_cast<int32_t>((static_cast<int64_t>(v) + 65535) >> 16);
}

// One source-to-destination step in Fixed: the source size over the destination extent, formed
// in double precision and held to 32 bits.
int32_t ScaleStep(int32_t sourceSize, Fixed extent) {
    const double q = static_cast<double>(sourceSize) * 65536.0 / extent * 65536.0;
    if (std::isnan(q)) return 0;
    if (q >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (q <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(q);
}

// The advance after the first column or row covers only its covered part.
int64_t FirstAdvance(int32_t coverage, int32_t step) {
    return (static_cast<int64_t>(coverage >> 6) * step) >> 10;
}

Pixel WithAlpha(Pixel p, uint32_t alpha) {
    return (p & 0x00FFFFFF) | alpha << 24;
}

// A Fixed source position inside 0 … size - 1 (as pixels).
bool InsideSource(int64_t position, int32_t size) {
    return position >= 0 && position <= std::numeric_limits<Fixed>::max() &&
           (position >> 16) <= size - 1;
}

// The drawing's edges and steps.
struct SubpixelPlan {
    int32_t stepX, stepY;
    int32_t x0, y0, cols, rows;
    int32_t coverLeft, coverTop;
};

SubpixelPlan PlanSubpixel(const Surface* src, const FixRect& f) {
    SubpixelPlan plan;
    plan.stepX = ScaleStep(src->width, f.right - f.left);
    plan.stepY = ScaleStep(src->height, f.bottom - f.top);
    plan.x0 = FixFloor(f.left);
    plan.y0 = FixFloor(f.top);
    plan.cols = FixCeil(f.right) - plan.x0;
    plan.rows = FixCeil(f.bottom) - plan.y0;
    plan.coverLeft = 65535 - (f.left & 0xFFFF);
    plan.coverTop = 65535 - (f.top & 0xFFFF);
    return plan;
}

// The weight of a first-row pixel, in 1/256.
uint32_t RowWeight(const SubpixelPlan& plan, bool firstRow) {
    return firstRow ? (static_cast<uint32_t>(plan.coverTop) * 256) >> 16 : 256;
}

// Writes a sample by the drawing's rule: interior pixels take any sample that is not fully
// transparent; the first row and column weigh its alpha by their coverage.
void WriteSample(Pixel* out, Pixel sample, bool edge, uint32_t weight) {
    if (!edge) {
        if (PixelAlpha(sample) != 0) *out = sample;
        return;
    }
    const uint32_t a = (PixelAlpha(sample) * weight) >> 8;
    if (a > 0) *out = WithAlpha(sample, a);
}

// A pixel's four channels in 32-bit lanes of two words (blue and red, green and alpha), so that
// one multiplication weighs two channels; a lane never exceeds 255 × 1024.
struct Lanes {
    uint64_t blueRed;
    uint64_t greenAlpha;
};

Lanes Spread(Pixel p) {
    return {(p & 0xFF) | static_cast<uint64_t>(p & 0xFF0000) << 16,
            (p >> 8 & 0xFF) | static_cast<uint64_t>(p >> 24) << 32};
}

Lanes Weigh(Lanes sum, Pixel p, uint32_t weight) {
    const Lanes l = Spread(p);
    return {sum.blueRed + l.blueRed * weight, sum.greenAlpha + l.greenAlpha * weight};
}

// Each lane shifted right on its own and packed back; every lane holds at most 255 afterwards.
Pixel Pack(Lanes l, int shift) {
    const uint32_t blue = static_cast<uint32_t>(l.blueRed >> shift) & 0xFF;
    const uint32_t red = static_cast<uint32_t>(l.blueRed >> (32 + shift)) & 0xFF;
    const uint32_t green = static_cast<uint32_t>(l.greenAlpha >> shift) & 0xFF;
    const uint32_t alpha = static_cast<uint32_t>(l.greenAlpha >> (32 + shift)) & 0xFF;
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// SurfaceSampleBilinear's arithmetic for a position already known to lie inside the source.
Pixel SampleInside(const Pixel* row0, const Pixel* row1, int32_t xi, int32_t xn, uint32_t fx,
                   uint32_t fy) {
    const Pixel p00 = row0[xi];
    if (fx == 0 && fy == 0) return p00;
    if (fx == 0) return Pack(Weigh(Weigh({0, 0}, row1[xi], fy), p00, 256 - fy), 8);
    const Pixel p10 = row0[xn];
    if (fy == 0) return Pack(Weigh(Weigh({0, 0}, p10, fx), p00, 256 - fx), 8);
    // Linear weights in 1/1024 that sum to 1024, as the sampler uses them.
    Lanes sum = Weigh({0, 0}, p00, 512 - fx - fy);
    sum = Weigh(sum, p10, 256 + fx - fy);
    sum = Weigh(sum, row1[xi], 256 - fx + fy);
    sum = Weigh(sum, row1[xn], fx + fy);
    return Pack(sum, 10);
}

// Entries [begin, end) of a row, one pixel at a time; `out` points at entry 0's pixel.
void SampleRowScalar(Pixel* out, const SubpixelRow& row, const SubpixelColumns& cols, int32_t begin,
                     int32_t end, bool edge, uint32_t weight) {
    for (int32_t i = begin; i < end; ++i) {
        const Pixel sample = SampleInside(row.row0, row.row1, cols.xi[i], cols.xn[i],
                                          static_cast<uint32_t>(cols.fx[i]), row.fy);
        WriteSample(out + i, sample, edge, weight);
    }
}

// Where the drawing's columns sample the source, the same for every row, in arrays that
// vectors load directly; reused from one drawing to the next.
struct PlannedColumns {
    int32_t firstX = 0;
    bool firstIsEdge = false;  // entry 0 is the drawing's first column
    std::vector<int32_t> xi, xn, fx;
    int32_t pairCount = 0;

    SubpixelColumns View() const {
        return {xi.data(), xn.data(), fx.data(), static_cast<int32_t>(xi.size()), pairCount};
    }
};

void PlanColumns(const Surface* dst, const Surface* src, const SubpixelPlan& plan,
                 PlannedColumns* out) {
    PlannedColumns& cols = *out;
    cols.xi.clear();
    cols.xn.clear();
    cols.fx.clear();
    cols.pairCount = 0;
    cols.firstIsEdge = false;
    const size_t most = static_cast<size_t>(std::min(plan.cols, static_cast<int32_t>(dst->width)));
    cols.xi.reserve(most);
    cols.xn.reserve(most);
    cols.fx.reserve(most);
    // Source positions only grow from column to column, so the columns inside both the
    // destination and the source are consecutive.
    int64_t sx = 0;
    for (int32_t c = 0; c < plan.cols; ++c) {
        const int32_t x = plan.x0 + c;
        if (x >= 0 && x < dst->width && InsideSource(sx, src->width)) {
            if (cols.xi.empty()) {
                cols.firstX = x;
                cols.firstIsEdge = c == 0;
            }
            const int32_t xi = static_cast<int32_t>(sx >> 16);
            cols.xi.push_back(xi);
            cols.xn.push_back(xi + 1 < src->width ? xi + 1 : xi);
            cols.fx.push_back(static_cast<int32_t>(sx >> 8) & 255);
            if (xi + 1 < src->width) cols.pairCount = static_cast<int32_t>(cols.xi.size());
        }
        sx += c == 0 ? FirstAdvance(plan.coverLeft, plan.stepX) : plan.stepX;
    }
}

// One destination row: the first column by the edge rule, pixel by pixel; the rest in the
// table's vector form as far as it goes, and pixel by pixel after that.
void DrawSampleRow(Pixel* out, const SubpixelRow& row, const PlannedColumns& planned,
                   const SubpixelPlan& plan, bool firstRow, const RasterRowTable& rows) {
    const SubpixelColumns cols = planned.View();
    const uint32_t rowWeight = RowWeight(plan, firstRow);
    int32_t begin = 0;
    if (planned.firstIsEdge) {
        const uint32_t cornerWeight = (static_cast<uint32_t>(plan.coverLeft) * rowWeight) >> 16;
        SampleRowScalar(out, row, cols, 0, 1, true, cornerWeight);
        begin = 1;
    }
    if (firstRow) {
        begin = rows.subpixelEdge(out, row, cols, begin, cols.count, rowWeight);
        SampleRowScalar(out, row, cols, begin, cols.count, true, rowWeight);
        return;
    }
    begin = rows.subpixelInterior(out, row, cols, begin, cols.count);
    SampleRowScalar(out, row, cols, begin, cols.count, false, 256);
}

}  // namespace

// Row-wise: the columns' source positions are planned once, each row's source rows and
// fraction once per row, and only destination pixels inside the Surface are visited.
void DrawScaledSubpixelAt(SimdLevel level, Surface* dst, const Surface* src, const FixRect* rect) {
    if (dst == nullptr || src == nullptr || rect == nullptr) return;
    const SubpixelPlan plan = PlanSubpixel(src, *rect);
    if (plan.rows <= 0 || plan.cols <= 0) return;
    SurfaceMarkDrawn(dst, plan.x0, plan.y0, plan.x0 + plan.cols, plan.y0 + plan.rows);
    // Icons are drawn one after another on one thread; each thread keeps its own plan.
    static thread_local PlannedColumns cols;
    PlanColumns(dst, src, plan, &cols);
    if (cols.xi.empty()) return;
    const RasterRowTable& rows = RasterRowsAt(level);

    int64_t sy = 0;
    for (int32_t r = 0; r < plan.rows; ++r) {
        const int32_t y = plan.y0 + r;
        if (y >= 0 && y < dst->height && InsideSource(sy, src->height)) {
            const int32_t yi = static_cast<int32_t>(sy >> 16);
            const int32_t yn = yi + 1 < src->height ? yi + 1 : yi;
            const SubpixelRow row{src->pixels + yi * src->width, src->pixels + yn * src->width,
                                  static_cast<uint32_t>(sy >> 8) & 255};
            DrawSampleRow(dst->pixels + y * dst->width + cols.firstX, row, cols, plan, r == 0,
                          rows);
        }
        sy += r == 0 ? FirstAdvance(plan.coverTop, plan.stepY) : plan.stepY;
    }
}

void DrawScaledSubpixel(Surface* dst, const Surface* src, const FixRect* rect) {
    DrawScaledSubpixelAt(SimdLevelActive(), dst, src, rect);
}

void DrawScaledSubpixelReference(Surface* dst, const Surface* src, const FixRect* rect) {
    if (dst == nullptr || src == nullptr || rect == nullptr) return;
    const FixRect& f = *rect;
    const int32_t stepX = ScaleStep(src->width, f.right - f.left);
    const int32_t stepY = ScaleStep(src->height, f.bottom - f.top);
    const int32_t x0 = FixFloor(f.left);
    const int32_t y0 = FixFloor(f.top);
    const int32_t cols = FixCeil(f.right) - x0;
    const int32_t rows = FixCeil(f.bottom) - y0;
    if (rows <= 0) return;
    SurfaceMarkDrawn(dst, x0, y0, x0 + cols, y0 + rows);
    const int32_t coverLeft = 65535 - (f.left & 0xFFFF);
    const int32_t coverTop = 65535 - (f.top & 0xFFFF);

    int64_t sy = 0;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t y = y0 + r;
        const uint32_t rowWeight = r == 0 ? (static_cast<uint32_t>(coverTop) * 256) >> 16 : 256;
        int64_t sx = 0;
        for (int32_t c = 0; c < cols; ++c) {
            const int32_t x = x0 + c;
            Pixel sample;
            const bool inside = x >= 0 && y >= 0 && x < dst->width && y < dst->height;
            if (inside && sx >= 0 && sy >= 0 && sx <= std::numeric_limits<Fixed>::max() &&
                sy <= std::numeric_limits<Fixed>::max() &&
                SurfaceSampleBilinear(src, static_cast<Fixed>(sx), static_cast<Fixed>(sy),
                                      &sample) == ResultOk) {
                Pixel* out = dst->pixels + y * dst->width + x;
                if (r > 0 && c > 0) {
                    if (PixelAlpha(sample) != 0) *out = sample;
                } else {
                    uint32_t g = rowWeight;
                    if (c == 0) g = (static_cast<uint32_t>(coverLeft) * g) >> 16;
                    const uint32_t a = (PixelAlpha(sample) * g) >> 8;
                    if (a > 0) *out = WithAlpha(sample, a);
                }
            }
            sx += c == 0 ? FirstAdvance(coverLeft, stepX) : stepX;
        }
        sy += r == 0 ? FirstAdvance(coverTop, stepY) : stepY;
    }
}

}  // namespace ql
