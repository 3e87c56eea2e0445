#include "engine/raster/resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/foundation/fixed.h"
#include "engine/foundation/memory.h"
#include "engine/raster/blend_row.h"
#include "engine/raster/pixel.h"
#include "engine/raster/resample_simd.h"

namespace ql {
namespace {

ResampleAllocFn g_alloc = MemAlloc;

// The kernels multiply by these in double and round the product to float before using it. Changing
// their digits can move a rounded weight by one and so change pixels.
constexpr double kPi = 3.1415927;
constexpr double kThird = 0.33333334;
// Weights are in 1/256. One pass scales a channel by 256 and both passes by 65536, which is why
// the final sums are shifted right by 16.
constexpr int32_t kFullWeight = 256;
constexpr int32_t kMinEntries = 16;

// A tracked block of count × elementSize bytes, or none when that does not fit a block size.
void* AllocArray(int64_t count, int64_t elementSize) {
    const int64_t bytes = count * elementSize;
    if (count < 0 || bytes > std::numeric_limits<int32_t>::max()) return nullptr;
    return g_alloc(static_cast<int32_t>(bytes));
}

int32_t ClampIndex(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Entry storage grows to the larger of twice its size and twice the request, and never shrinks.
bool ReserveEntries(ContributorTable* table, int32_t needed) {
    if (needed <= table->entryCapacity) return true;
    // Doubling in 64 bits cannot overflow. An empty table asked for 5 entries gets max(0, 10)
    // raised to 16; one of 16 asked for 20 gets max(32, 40) = 40.
    int64_t capacity = std::max<int64_t>(2 * static_cast<int64_t>(table->entryCapacity),
                                         2 * static_cast<int64_t>(needed));
    capacity = std::max<int64_t>(capacity, kMinEntries);
    // The new block is obtained before the old one is released, so a failed allocation leaves the
    // table with its old entries and capacity.
    auto* entries = static_cast<ContributorRun*>(AllocArray(capacity, sizeof(ContributorRun)));
    if (entries == nullptr) return false;
    std::memset(entries, 0, static_cast<size_t>(capacity) * sizeof(ContributorRun));
    if (table->entryCapacity > 0) {
        std::memcpy(entries, table->entries,
                    static_cast<size_t>(table->entryCapacity) * sizeof(ContributorRun));
    }
    MemFree(table->entries);
    table->entries = entries;
    table->entryCapacity = static_cast<int32_t>(capacity);
    return true;
}

// The pool is sized afresh for each build: entries × cap Contributors.
bool SizePool(ContributorTable* table, int32_t entries, int32_t cap) {
    // This frees the Contributors that the previous build's entries point to. BuildContributors
    // has already set the count to 0, so those stale entries are not walked before they are
    // rewritten.
    MemFree(table->pool);
    table->pool = nullptr;
    table->poolSize = 0;
    const int64_t size = static_cast<int64_t>(entries) * cap;
    auto* pool = static_cast<Contributor*>(AllocArray(size, sizeof(Contributor)));
    if (pool == nullptr) return false;
    table->pool = pool;
    table->poolSize = static_cast<int32_t>(size);
    table->cap = cap;
    return true;
}

// Appends the Contributors of one destination position at centre c and returns their count.
// A run never holds more than `cap` Contributors.
int32_t BuildRun(Contributor* run, int32_t cap, float c, float r, float scale, bool enlarging,
                 int32_t srcStart, int32_t srcEnd, int32_t kind) {
    // The window runs from the last whole pixel at or before c - r to the first at or after c + r.
    // Enlarging 4 pixels to 8 with the triangle, position 1 has c = 0.25 and r = 1, so l runs from
    // -1 to 2; only l = 0 and l = 1 get weight, 192 and 64.
    const int32_t left = FloorF(static_cast<float>(static_cast<double>(c) - r));
    const int32_t right = CeilF(static_cast<float>(static_cast<double>(c) + r));
    int32_t count = 0, sum = 0;
    for (int32_t l = left; l <= right && count < cap; ++l) {
        const double offset = static_cast<double>(c) - l;
        // Shrinking stretches the kernel over more source pixels and lowers each weight by the
        // same factor, so the total stays near 256. Halving 4 pixels to 2 with the triangle gives
        // c = 0.5 and scale = 0.5 at position 0, and the weights for l = -1 to 2 are 32, 96, 96,
        // 32.
        const float arg = static_cast<float>(enlarging ? offset : offset * scale);
        const double w = KernelValue(kind, arg);
        const float product = static_cast<float>(enlarging ? w * 256.0 : w * scale * 256.0);
        const int32_t weight = RoundF(product);
        // Zero weights are dropped before they take a slot, so they use up none of `cap` and cost
        // the passes nothing.
        if (weight == 0) continue;
        // Positions outside the source range read its edge pixel. One index can therefore appear
        // several times in a run, and its weights simply add up in the passes.
        run[count++] = {ClampIndex(l, srcStart, srcEnd - 1), weight};
        sum += weight;
    }
    // This happens under very strong shrinking. Reducing 2048 pixels to 1 with the triangle gives
    // a peak of 256 / 2048 = 0.125, which rounds to 0; c is then 1023.5 and pixel 1023 is taken.
    if (count == 0) {
        // Every weight rounded away: the nearest source pixel takes the whole share (the
        // shrinking path truncates the centre, the enlarging one rounds it).
        const int32_t index = enlarging ? RoundF(c) : static_cast<int32_t>(c);
        run[0] = {ClampIndex(index, srcStart, srcEnd - 1), kFullWeight};
        return 1;
    }
    // The rounding error goes to the middle Contributor, so that a flat area keeps its exact
    // value. Shrinking 3 pixels to 2 with the triangle rounds to 28, 142, 85, a sum of 255, and
    // the middle weight becomes 143.
    run[count / 2].weight -= sum - kFullWeight;
    return count;
}

// Sums of one source column after the vertical pass, scaled by 256. The type is laid over the
// int32_t working row, so it must stay exactly four int32_t; the fast passes use the same storage
// with blue first.
struct Cell {
    int32_t red, green, blue, alpha;
};

inline void Finish(Pixel* target, Pixel value, uint8_t mode, uint8_t opacity) {
    *target = mode == BlendCopy ? value : BlendPixelOver(value, *target, opacity);
}

// Vertical pass: each working cell holds source column g + k filtered down the run V. A
// transparent sample brings the reference pixel's colour and no coverage.
void FilterColumns(const Surface* src, const ContributorRun& V, int32_t g, int32_t h, Cell* cells) {
    // Colours are filtered without being multiplied by alpha, so the colour stored under a
    // transparent pixel would tint its neighbours. One opaque-or-not reference from the middle of
    // the window stands in for it; KernelPassesFast must pick the same pixel to give the same
    // result.
    const Pixel ref = *PixelAt(src, (g + h) / 2, V.contributors[V.count / 2].index);
    for (int32_t x = g; x <= h; ++x) {
        Cell sum{0, 0, 0, 0};
        for (int32_t k = 0; k < V.count; ++k) {
            const Contributor& c = V.contributors[k];
            const Pixel s = *PixelAt(src, x, c.index);
            const Pixel colour = Channel(s, 24) != 0 ? s : ref;
            sum.red += c.weight * Channel(colour, 16);
            sum.green += c.weight * Channel(colour, 8);
            sum.blue += c.weight * Channel(colour, 0);
            // Alpha comes from the sample itself and not from `colour`, since the reference
            // pixel's alpha would add coverage where the source is transparent.
            sum.alpha += c.weight * Channel(s, 24);
        }
        cells[x - g] = sum;
    }
}

// Sums are in 1/65536. Kernels with negative lobes can leave 0 … 255 and are clamped; the
// others cannot, and keep bits 16–23.
inline int32_t SumChannel(int64_t sum, bool clamp) {
    if (!clamp) return static_cast<int32_t>((sum >> 16) & 255);
    if (sum < 0) return 0;
    // 0xFF0000 is 255 × 65536, the sum of a full channel under full weight. Larger sums are cut to
    // 255 before the shift, so an overshoot does not wrap round to a dark value; fractions are
    // dropped, not rounded.
    return sum > 0xFF0000 ? 255 : static_cast<int32_t>(sum >> 16);
}

// Horizontal pass over the working row for destination row y.
void FilterRow(Surface* dst, const Rect16& D, const ContributorTable& horizontal, const Cell* cells,
               int32_t g, int32_t y, bool clamp, uint8_t mode, uint8_t opacity) {
    for (int32_t x = D.left; x < D.right; ++x) {
        const ContributorRun& H = horizontal.entries[x - D.left];
        int64_t red = 0, green = 0, blue = 0, alpha = 0;
        for (int32_t k = 0; k < H.count; ++k) {
            const Contributor& c = H.contributors[k];
            // Contributor indices are absolute source columns while the working row starts at
            // column g, hence the subtraction.
            const Cell& cell = cells[c.index - g];
            red += static_cast<int64_t>(c.weight) * cell.red;
            green += static_cast<int64_t>(c.weight) * cell.green;
            blue += static_cast<int64_t>(c.weight) * cell.blue;
            alpha += static_cast<int64_t>(c.weight) * cell.alpha;
        }
        const Pixel pixel = PackArgb(SumChannel(alpha, clamp), SumChannel(red, clamp),
                                     SumChannel(green, clamp), SumChannel(blue, clamp));
        // When blending, a result without coverage leaves the destination as it is. Copy mode
        // stores it, so transparency replaces what was there.
        if (mode != BlendCopy && Channel(pixel, 24) == 0) continue;
        Finish(PixelAt(dst, x, y), pixel, mode, opacity);
    }
}

// The vector vertical pass takes at most this many rows per destination row, each weight in
// 16 bits; with sums of |weight| bounded as checked below, 32-bit sums cannot overflow.
constexpr int32_t kMaxFastTaps = 64;

// Returns the largest sum of absolute weights over the table's runs. `fitsShort` is only ever
// cleared here, so the caller sets it to true first and can pass it through both tables.
int64_t LargestWeightSum(const ContributorTable& table, bool* fitsShort) {
    int64_t largest = 0;
    for (int32_t e = 0; e < table.count; ++e) {
        const ContributorRun& run = table.entries[e];
        int64_t sum = 0;
        for (int32_t k = 0; k < run.count; ++k) {
            const int32_t w = run.contributors[k].weight;
            if (w < std::numeric_limits<int16_t>::min() || w > std::numeric_limits<int16_t>::max())
                *fitsShort = false;
            sum += w < 0 ? -static_cast<int64_t>(w) : w;
        }
        largest = std::max(largest, sum);
    }
    return largest;
}

bool FitsFastPasses(const ContributorTable& horizontal, const ContributorTable& vertical) {
    for (int32_t e = 0; e < vertical.count; ++e) {
        if (vertical.entries[e].count > kMaxFastTaps) return false;
    }
    bool fitsShort = true;
    const int64_t v = LargestWeightSum(vertical, &fitsShort);
    const int64_t hsum = LargestWeightSum(horizontal, &fitsShort);
    // Absolute sums bound every partial sum as well as the final one, whatever order the terms are
    // added in. With no negative weights the product is 256 × 255 × 256 = 16,711,680, far below
    // the limit; negative lobes raise it.
    return fitsShort && v * 255 * hsum <= std::numeric_limits<int32_t>::max();
}

// The same passes as FilterColumns and FilterRow with 32-bit sums and a vector vertical pass;
// cells hold blue, green, red and alpha.
void KernelPassesFast(Surface* dst, const Surface* src, const Rect16& D,
                      const ContributorTable& horizontal, const ContributorTable& vertical,
                      int32_t g, int32_t h, int32_t* cells, bool clamp, uint8_t mode) {
    const Pixel* rows[kMaxFastTaps];
    int16_t weights[kMaxFastTaps];
    constexpr int32_t kChunk = 256;
    Pixel samples[kChunk];
    const int32_t wD = D.right - D.left;
    for (int32_t y = D.top; y < D.bottom; ++y) {
        const ContributorRun& V = vertical.entries[y - D.top];
        for (int32_t k = 0; k < V.count; ++k) {
            // Each row pointer is moved on to column g, so element 0 of every row lands in the
            // first cell, matching the `index - g` lookups of the horizontal pass.
            rows[k] = src->pixels + static_cast<size_t>(V.contributors[k].index) * src->width + g;
            // The narrowing loses nothing, because FitsFastPasses has checked every weight against
            // the 16-bit range and each run against the size of these arrays.
            weights[k] = static_cast<int16_t>(V.contributors[k].weight);
        }
        const Pixel ref = *PixelAt(src, (g + h) / 2, V.contributors[V.count / 2].index);
        KernelColumnSums(rows, weights, V.count, ref, h - g + 1, cells);

        // Copy mode stores the pixels straight into the row; blending takes them a chunk at a
        // time through the row blender, which leaves transparent ones out as Finish does.
        Pixel* out = PixelAt(dst, D.left, y);
        for (int32_t x = 0; x < wD; x += kChunk) {
            const int32_t n = std::min(kChunk, wD - x);
            Pixel* to = mode == BlendCopy ? out + x : samples;
            KernelRowPixels(horizontal.entries + x, n, cells, g, clamp, to);
            if (mode != BlendCopy) BlendRow(out + x, samples, n, src->opacity);
        }
    }
}

bool KeyMatches(const ContributorKey& key, int32_t dstStart, int32_t dstEnd, int32_t srcStart,
                int32_t srcEnd, int32_t kind) {
    return key.valid && key.dstStart == dstStart && key.dstEnd == dstEnd &&
           key.srcStart == srcStart && key.srcEnd == srcEnd && key.kind == kind;
}

// BuildContributors into a shared table, skipped when the table already holds these arguments'
// runs (unless `fresh`); the key records the arguments of a successful build.
ResultCode BuildShared(ContributorTable* table, ContributorKey* key, int32_t dstStart,
                       int32_t dstEnd, int32_t srcStart, int32_t srcEnd, int32_t kind,
                       bool fresh) {
    if (!fresh && KeyMatches(*key, dstStart, dstEnd, srcStart, srcEnd, kind)) return ResultOk;
    const ResultCode rc = BuildContributors(table, dstStart, dstEnd, srcStart, srcEnd, kind);
    *key = {dstStart, dstEnd, srcStart, srcEnd, kind, rc == ResultOk};
    return rc;
}

// The working row of `columns` source columns, four sums each; it only grows.
int32_t* WorkingRow(ResampleState& state, int64_t columns) {
    const int64_t needed = 4 * columns;
    // Old contents are not carried over when the row grows, since the vertical pass rewrites the
    // cells for each destination row before they are read.
    if (needed <= state.cellCapacity) return state.cells;
    auto* cells = static_cast<int32_t*>(AllocArray(needed, sizeof(int32_t)));
    if (cells == nullptr) return nullptr;
    MemFree(state.cells);
    state.cells = cells;
    state.cellCapacity = static_cast<int32_t>(needed);
    return cells;
}

// The whole kernel drawing; the caller holds the Lock.
ResultCode KernelLocked(Surface* dst, const Surface* src, const Rect16& D, const Rect16& S,
                        uint8_t kind, uint8_t mode, bool reference) {
    ResampleState& state = Resampler();
    ContributorTable& horizontal = state.horizontal;
    ContributorTable& vertical = state.vertical;
    ResultCode rc = BuildShared(&horizontal, &state.horizontalKey, D.left, D.right, S.left,
                                S.right, kind, reference);
    if (rc == ResultOk) {
        rc = BuildShared(&vertical, &state.verticalKey, D.top, D.bottom, S.top, S.bottom, kind,
                         reference);
    }
    if (rc != ResultOk) return rc;
    int32_t g = std::numeric_limits<int32_t>::max(), h = std::numeric_limits<int32_t>::min();
    for (int32_t e = 0; e < horizontal.count; ++e) {
        const ContributorRun& run = horizontal.entries[e];
        for (int32_t k = 0; k < run.count; ++k) {
            g = std::min(g, run.contributors[k].index);
            h = std::max(h, run.contributors[k].index);
        }
    }
    static_assert(sizeof(Cell) == 4 * sizeof(int32_t));
    int32_t* row = WorkingRow(state, static_cast<int64_t>(h) - g + 1);
    if (row == nullptr) return ErrNoMemory;
    const bool clamp = kind == FilterLanczos3 || kind == FilterMitchell;
    if (!reference && FitsFastPasses(horizontal, vertical)) {
        KernelPassesFast(dst, src, D, horizontal, vertical, g, h, row, clamp, mode);
    } else {
        auto* cells = reinterpret_cast<Cell*>(row);
        for (int32_t y = D.top; y < D.bottom; ++y) {
            FilterColumns(src, vertical.entries[y - D.top], g, h, cells);
            FilterRow(dst, D, horizontal, cells, g, y, clamp, mode, src->opacity);
        }
    }
    return ResultOk;
}

// Columns are taken a chunk of this many at a time, prepared once for all rows of the chunk.
constexpr int32_t kSampleChunk = kBilinearPlanColumns;

// The per-row form of the sampling loop below: the rows and columns that lie inside the source
// (the columns grow from S.left, so they are a prefix of the table) are sampled a chunk at a
// time, straight into the destination in copy mode and through a buffer blended as a row
// otherwise.
void BilinearRows(Surface* dst, const Surface* src, const Rect16& D, const Fixed* column,
                  const Fixed* row, int32_t wD, int32_t hD, uint8_t mode) {
    // Counts the leading columns whose pixel lies inside the source; those after them, like rows
    // outside it, are left undrawn.
    int32_t inside = 0;
    while (inside < wD && column[inside] >= 0 && (column[inside] >> 16) <= src->width - 1) ++inside;
    Pixel samples[kSampleChunk];
    BilinearPlan plan;
    BilinearPairPlan pairs;
    for (int32_t i = 0; i < inside; i += kSampleChunk) {
        const int32_t n = std::min(kSampleChunk, inside - i);
        // A plan depends only on the columns, so one serves all rows of the chunk. The AVX2 plan
        // is tried first and is refused without AVX2, for sources under 8 pixels wide, or when
        // four neighbouring samples span more than 8 source pixels; then come the SSE2 pairs, and
        // last the row sampler that needs no plan.
        const bool planned = BilinearPlanColumns(src, column + i, n, &plan);
        const bool paired = !planned && BilinearPlanPairs(src, column + i, n, &pairs);
        for (int32_t j = 0; j < hD; ++j) {
            const Fixed y = row[j];
            const int32_t yi = y >> 16;
            if (y < 0 || yi > src->height - 1) continue;
            const int32_t yn = yi + 1 < src->height ? yi + 1 : yi;
            // The top 8 bits of the 16-bit fraction are the vertical weight in 1/256. A y of 1.5
            // is 0x18000, giving yi = 1 and fy = 128.
            const uint32_t fy = (static_cast<uint32_t>(y) >> 8) & 255;
            Pixel* out = PixelAt(dst, D.left + i, D.top + j);
            Pixel* to = mode == BlendCopy ? out : samples;
            if (planned) {
                BilinearSamplePlannedRow(plan, src, yi, yn, fy, to);
            } else if (paired) {
                BilinearSamplePairRow(pairs, src, yi, yn, fy, to);
            } else {
                BilinearSampleRow(src, column + i, n, yi, yn, fy, to);
            }
            if (mode != BlendCopy) BlendRow(out, samples, n, src->opacity);
        }
    }
}

ResultCode BilinearLocked(Surface* dst, const Surface* src, const Rect16& D, const Rect16& S,
                          uint8_t mode, bool reference) {
    const int32_t wD = D.right - D.left, hD = D.bottom - D.top;
    const int32_t wS = S.right - S.left, hS = S.bottom - S.top;
    ResampleState& state = Resampler();
    GrowArraySetSize(&state.columns, wD);
    GrowArraySetSize(&state.rows, hD);
    if (state.columns.count != wD || state.rows.count != hD) return ErrNoMemory;
    // Steps rounded to nearest, halves up; the first pixel samples S's top-left exactly.
    const int64_t stepX = ((static_cast<int64_t>(wS) << 16) + (wD >> 1)) / wD;
    const int64_t stepY = ((static_cast<int64_t>(hS) << 16) + (hD >> 1)) / hD;
    int32_t* column = state.columns.data;
    int32_t* row = state.rows.data;
    for (int32_t i = 0; i < wD; ++i) {
        column[i] = static_cast<Fixed>((static_cast<int64_t>(S.left) << 16) + i * stepX);
    }
    for (int32_t j = 0; j < hD; ++j) {
        row[j] = static_cast<Fixed>((static_cast<int64_t>(S.top) << 16) + j * stepY);
    }
    if (!reference) {
        BilinearRows(dst, src, D, column, row, wD, hD, mode);
        return ResultOk;
    }
    for (int32_t j = 0; j < hD; ++j) {
        for (int32_t i = 0; i < wD; ++i) {
            Pixel sample;
            if (SurfaceSampleBilinear(src, column[i], row[j], &sample) != ResultOk) continue;
            Finish(PixelAt(dst, D.left + i, D.top + j), sample, mode, src->opacity);
        }
    }
    return ResultOk;
}

}  // namespace

namespace {

ResampleState MakeState() {
    ResampleState state{};
    GrowArrayInit(&state.columns);
    GrowArrayInit(&state.rows);
    return state;
}

}  // namespace

ResampleState& Resampler() {
    // Made on first use, once even when first used from two threads at a time.
    static ResampleState state = MakeState();
    return state;
}

Lock ResamplerLock() {
    static std::atomic<Lock> shared{nullptr};
    Lock lock = shared.load(std::memory_order_acquire);
    if (lock != nullptr) return lock;
    Lock made = nullptr;
    if (LockCreate(&made) != ResultOk) return nullptr;
    // Two first drawings at a time: one Lock is kept, the other never used (Locks are never
    // destroyed).
    if (shared.compare_exchange_strong(lock, made, std::memory_order_acq_rel)) return made;
    return lock;
}

void ResampleSetAllocator(ResampleAllocFn alloc) {
    g_alloc = alloc != nullptr ? alloc : MemAlloc;
}

double KernelTriangle(float x) {
    const double a = std::fabs(x);
    return a < 1.0 ? 1.0 - a : 0.0;
}

// A raised cosine: 1 at the centre, 0.5 at x = 0.5 and 0 at x = 1. The early return is needed
// because the cosine would rise again beyond 1.
double KernelHanning(float x) {
    if (std::fabs(x) >= 1.0f) return 0.0;
    const float u = static_cast<float>(static_cast<double>(x) * kPi);
    return (static_cast<double>(CosF(u)) + 1.0) * 0.5;
}

// The two cubic pieces meet at a = 1 with 0.1667. The centre is only 0.6667, so this kernel
// smooths even at unchanged size: the weights round to 43, 171, 43, and BuildRun lowers the middle
// one to 170 to reach 256.
double KernelBSpline(float x) {
    const double a = std::fabs(x);
    if (a < 1.0) return 0.5 * a * a * a - a * a + 0.6667;
    if (a < 2.0) {
        const double t = 2.0 - a;
        return t * t * t * 0.1667;
    }
    return 0.0;
}

// The limit at 0 is 1; without the test the quotient would be 0 / 0.
double Sinc(float t) {
    if (t == 0.0f) return 1.0;
    const float u = static_cast<float>(static_cast<double>(t) * kPi);
    return static_cast<double>(SinF(u)) / u;
}

// A sinc windowed by a sinc three times as wide, which brings it to 0 at a = 3. It is negative
// between 1 and 2, about -0.135 at 1.5.
double KernelLanczos3(float x) {
    const float a = std::fabs(x);
    if (a >= 3.0f) return 0.0;
    const float third = static_cast<float>(static_cast<double>(a) * kThird);
    const float window = static_cast<float>(Sinc(third));
    return Sinc(a) * window;
}

// The pieces meet at a = 1 with about 0.056, and the outer one dips below 0, to about -0.035 at a
// = 1.5.
double KernelMitchell(float x) {
    const double a = std::fabs(x);
    constexpr double kSixth = 1.0 / 6.0;
    if (a < 1.0) return (7.0 * a * a * a - 12.0 * a * a + 5.3333) * kSixth;
    if (a < 2.0) return (-2.3333 * a * a * a + 12.0 * a * a - 20.0 * a + 10.6667) * kSixth;
    return 0.0;
}

// These distances must match the cut-offs inside the kernels, because they set the window and the
// pool size in BuildContributors. A new kind needs a case both here and in KernelValue; a support
// of 0 makes the build fail with ErrBadFilter.
double KernelSupport(int32_t kind) {
    switch (kind) {
        case FilterTriangle:
        case FilterHanning:
            return 1.0;
        case FilterBSpline:
        case FilterMitchell:
            return 2.0;
        case FilterLanczos3:
            return 3.0;
        default:
            return 0.0;
    }
}

double KernelValue(int32_t kind, float x) {
    switch (kind) {
        case FilterTriangle:
            return KernelTriangle(x);
        case FilterHanning:
            return KernelHanning(x);
        case FilterBSpline:
            return KernelBSpline(x);
        case FilterLanczos3:
            return KernelLanczos3(x);
        case FilterMitchell:
            return KernelMitchell(x);
        default:
            return 0.0;
    }
}

ResultCode BuildContributors(ContributorTable* table, int32_t dstStart, int32_t dstEnd,
                             int32_t srcStart, int32_t srcEnd, int32_t kind) {
    // Cleared before any check, so that each early return below leaves an empty table.
    table->count = 0;
    const int32_t dstLen = dstEnd - dstStart, srcLen = srcEnd - srcStart;
    if (dstLen < 1 || srcLen < 1) return ErrBadSize;
    const double support = KernelSupport(kind);
    if (support == 0.0) return ErrBadFilter;
    if (!ReserveEntries(table, dstLen)) return ErrNoMemory;

    // With one source pixel every position takes it whole and no kernel is evaluated. The kind has
    // been checked above, so an unknown one fails here as well.
    if (srcLen == 1) {
        if (!SizePool(table, dstLen, 1)) return ErrNoMemory;
        for (int32_t j = 0; j < dstLen; ++j) {
            table->pool[j] = {srcStart, kFullWeight};
            table->entries[j] = {&table->pool[j], 1};
        }
        table->count = dstLen;
        return ResultOk;
    }

    // An axis that keeps its size takes the enlarging path.
    const float scale = static_cast<float>(static_cast<double>(dstLen) / srcLen);
    const float g = static_cast<float>(1.0 / static_cast<double>(scale));
    const bool enlarging = scale >= 1.0f;
    // The support in source pixels: the kernel's own when enlarging, widened by g when shrinking.
    // Halving with the triangle gives g = 2 and r = 2.
    const float r = enlarging ? static_cast<float>(support)
                              : static_cast<float>(static_cast<double>(g) * support);
    // Room for the centre and floor(r) + 1 pixels on either side. Enlarging with Lanczos3 gives r
    // = 3 and a cap of 9, while the window from floor(c - 3) to ceil(c + 3) holds at most 8
    // positions.
    const int32_t cap = 2 * FloorF(static_cast<float>(static_cast<double>(r) + 1.0)) + 1;
    if (!SizePool(table, dstLen, cap)) return ErrNoMemory;

    // The half-pixel terms line up the outer edges of both ranges. Enlarging 4 pixels to 8, the
    // centres run from -0.25 to 3.25, equally far beyond source pixels 0 and 3.
    for (int32_t j = 0; j < dstLen; ++j) {
        // Source pixel l is centred on l.
        const float c = static_cast<float>((j + 0.5) * static_cast<double>(g) + srcStart - 0.5);
        // Each run owns a fixed slice of `cap` Contributors, used or not. The entries point into
        // the pool and are good until the next SizePool on this table.
        Contributor* run = table->pool + static_cast<size_t>(j) * cap;
        table->entries[j] = {run,
                             BuildRun(run, cap, c, r, scale, enlarging, srcStart, srcEnd, kind)};
    }
    table->count = dstLen;
    return ResultOk;
}

// The reset lets the table be built again. Freeing one of the shared tables this way would also
// require clearing its key's `valid`, as BuildShared would otherwise accept the empty table.
void ContributorTableFree(ContributorTable* table) {
    MemFree(table->entries);
    MemFree(table->pool);
    *table = ContributorTable{};
}

namespace {

// Runs `draw` under the resampler's Lock, or reports why it could not be had.
template <class Draw>
ResultCode UnderLock(Draw draw) {
    const Lock lock = ResamplerLock();
    if (lock == nullptr) return ErrLockCreate;
    const LockGuard guard(lock);
    return guard.Held() ? draw() : ErrLockWait;
}

ResultCode Bilinear(Surface* dst, const Surface* src, const Rect16* D, const Rect16* S,
                    uint8_t mode, bool reference) {
    SurfaceWidenExtents(dst, D);
    return UnderLock([&] { return BilinearLocked(dst, src, *D, *S, mode, reference); });
}

ResultCode Kernel(Surface* dst, const Surface* src, const Rect16* D, const Rect16* S,
                  uint8_t kind, uint8_t mode, bool reference) {
    if (src->opacity == 0 && src->blendMode == BlendAlpha) return ResultOk;
    SurfaceWidenExtents(dst, D);
    return UnderLock([&] { return KernelLocked(dst, src, *D, *S, kind, mode, reference); });
}

// The nearest-neighbour drawing; the caller holds the Lock.
ResultCode NearestLocked(Surface* dst, const Surface* src, const Rect16* D, const Rect16* S,
                         uint8_t mode) {
    const int32_t wD = D->right - D->left, hD = D->bottom - D->top;
    const int32_t wS = S->right - S->left, hS = S->bottom - S->top;
    const int64_t stepX = (static_cast<int64_t>(wS) << 16) / wD;
    const int64_t stepY = (static_cast<int64_t>(hS) << 16) / hD;
    ResampleState& state = Resampler();
    GrowArraySetSize(&state.columns, wD);
    if (state.columns.count != wD) return ErrNoMemory;
    // Enlarging by more than two maps the last positions one past S; they read S's edge.
    int32_t* column = state.columns.data;
    int64_t a = (static_cast<int64_t>(S->left) << 16) + 0x7FFF;
    for (int32_t i = 0; i < wD; ++i, a += stepX) {
        column[i] = static_cast<int32_t>(std::min<int64_t>(a >> 16, S->right - 1));
    }
    int64_t b = 0x7FFF;
    for (int32_t r = 0; r < hD; ++r, b += stepY) {
        const int32_t sy =
            static_cast<int32_t>(std::min<int64_t>(S->top + (b >> 16), S->bottom - 1));
        const Pixel* srcRow = &src->pixels[static_cast<size_t>(sy) * src->width];
        Pixel* out = PixelAt(dst, D->left, D->top + r);
        if (mode == BlendCopy) {
            NearestRow(srcRow, column, wD, out);
            continue;
        }
        for (int32_t i = 0; i < wD; ++i) {
            out[i] = BlendPixelOver(srcRow[column[i]], out[i], src->opacity);
        }
    }
    return ResultOk;
}

}  // namespace

ResultCode StretchNearest(Surface* dst, const Surface* src, const Rect16* D, const Rect16* S,
                          uint8_t mode) {
    SurfaceWidenExtents(dst, D);
    return UnderLock([&] { return NearestLocked(dst, src, D, S, mode); });
}

ResultCode StretchBilinear(Surface* dst, const Surface* src, const Rect16* D, const Rect16* S,
                           uint8_t mode) {
    return Bilinear(dst, src, D, S, mode, false);
}

ResultCode StretchBilinearReference(Surface* dst, const Surface* src, const Rect16* D,
                                    const Rect16* S, uint8_t mode) {
    return Bilinear(dst, src, D, S, mode, true);
}

ResultCode StretchKernel(Surface* dst, const Surface* src, const Rect16* D, const Rect16* S,
                         uint8_t kind, uint8_t mode) {
    return Kernel(dst, src, D, S, kind, mode, false);
}

ResultCode StretchKernelReference(Surface* dst, const Surface* src, const Rect16* D,
                                  const Rect16* S, uint8_t kind, uint8_t mode) {
    return Kernel(dst, src, D, S, kind, mode, true);
}

}  // namespace ql
