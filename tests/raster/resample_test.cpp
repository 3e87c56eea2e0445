/*
 * Tests the kernel functions, the contributor runs built from them, and the kernel and bilinear
 * stretches that draw with such arithmetic. Runs are compared with tables worked by hand, with a
 * scalar restatement held here, and with invariants over many sizes. The allocation tests swap in
 * an allocator that fails at a chosen call, count calls through file-wide atomics, and then look
 * at the table, the target pixels and the resampler lock. That allocator hook and the resampler's
 * kept tables outlive a single test, so tests that touch them use the fixture, which resets the
 * hook afterwards.
 */
#include "engine/raster/resample.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "engine/foundation/fixed.h"
#include "engine/foundation/memory.h"
#include "engine/raster/stretch.h"
#include "tests/raster/surface_fixture.h"

namespace ql {
namespace {

using namespace ql::fixture;

Pixel Grey(int v) {
    return PackRgb(v, v, v);
}

using ContribRun = std::vector<std::pair<int32_t, int32_t>>;

// Copies the runs out of the table into vectors, so they can be compared by value and stay valid
// when the table is built again. Order and repeated indices are kept: an edge pixel that was
// clamped twice stays as two entries, such as {0, 32}, {0, 96}.
std::vector<ContribRun> Runs(const ContributorTable& t) {
    std::vector<ContribRun> runs;
    for (int32_t j = 0; j < t.count; ++j) {
        ContribRun run;
        for (int32_t k = 0; k < t.entries[j].count; ++k) {
            run.push_back(
                {t.entries[j].contributors[k].index, t.entries[j].contributors[k].weight});
        }
        runs.push_back(run);
    }
    return runs;
}

// A table built outside the shared state, freed at the end of the test.
struct OwnTable {
    // Value-initialised, so the first build starts from an empty table and the destructor has a
    // defined state to free even when no build took place.
    ContributorTable t{};
    ~OwnTable() { ContributorTableFree(&t); }
    // The check on the result code does not stop the test, so a failed build still returns
    // whatever runs the table then holds. Storage is carried from one call to the next on the same
    // object, which several tests rely on to exercise reuse.
    std::vector<ContribRun> Build(int dst0, int dst1, int src0, int src1, int kind) {
        EXPECT_EQ(BuildContributors(&t, dst0, dst1, src0, src1, kind), ResultOk);
        return Runs(t);
    }
};

class Resample : public ::testing::Test {
  protected:
    // Puts the default allocator back however the test ended. Without this a failing allocator
    // could stay installed and disturb tests that have nothing to do with allocation.
    void TearDown() override { ResampleSetAllocator(nullptr); }
};

// ---- kernels ----------------------------------------------------------------------------------

TEST(Kernels, HandValuesAndSupport) {
    struct Case {
        int kind;
        float x;
        double expected;
    };
    // Each kernel is taken at its centre and at the edge of its support, where it must already be
    // 0. The polynomial cases spell out their pieces: Mitchell at 0.5 is (0.875 - 3 + 5.3333) / 6,
    // about 0.5347, and B-spline at -1.5 is (2 - 1.5)³ · 0.1667. Kinds without a kernel give 0.
    const Case cases[] = {
        {FilterTriangle, 0.25f, 0.75},
        {FilterTriangle, -0.75f, 0.25},
        {FilterTriangle, 1.0f, 0.0},
        // CosF(0) is 65535 × 65537 / 2^32, which is 1.0 as a float.
        {FilterHanning, 0.0f, 1.0},
        {FilterHanning, 1.0f, 0.0},
        {FilterBSpline, 0.0f, 0.6667},
        {FilterBSpline, 1.0f, 0.1667},
        {FilterBSpline, -1.5f, 0.125 * 0.1667},
        {FilterBSpline, 2.0f, 0.0},
        {FilterLanczos3, 0.0f, 1.0},
        {FilterLanczos3, 3.0f, 0.0},
        {FilterMitchell, 0.0f, 5.3333 / 6.0},
        {FilterMitchell, 1.0f, (-2.3333 + 12.0 - 20.0 + 10.6667) / 6.0},
        {FilterMitchell, 0.5f, (7.0 * 0.125 - 12.0 * 0.25 + 5.3333) / 6.0},
        {FilterMitchell, -2.0f, 0.0},
        {FilterNearest, 0.0f, 0.0},
        {7, 0.0f, 0.0},
    };
    for (const Case& c : cases) {
        // The tolerance is tight enough to notice constants held as float: 0.6667 rounded to float
        // is already off by about 5e-9.
        EXPECT_NEAR(KernelValue(c.kind, c.x), c.expected, 1e-12) << c.kind << " at " << c.x;
    }
    EXPECT_EQ(KernelSupport(FilterTriangle), 1.0);
    EXPECT_EQ(KernelSupport(FilterHanning), 1.0);
    EXPECT_EQ(KernelSupport(FilterBSpline), 2.0);
    EXPECT_EQ(KernelSupport(FilterLanczos3), 3.0);
    EXPECT_EQ(KernelSupport(FilterMitchell), 2.0);
    EXPECT_EQ(KernelSupport(FilterBilinear), 0.0);
}

TEST(Kernels, SincUsesTheEngineTables) {
    EXPECT_EQ(Sinc(0.0f), 1.0);
    // u = 0.5 × 3.1415927 as a float; 900 tenths give FixSin 65536, times 65537 / 2^32.
    const float u = static_cast<float>(0.5 * 3.1415927);
    EXPECT_DOUBLE_EQ(Sinc(0.5f), 1.0000152587890625 / u);
    // At 1 the table sine is exactly 0 (1800 tenths), unlike a library sine.
    EXPECT_EQ(Sinc(1.0f), 0.0);
}

TEST(Kernels, AreEven) {
    // The loop relies on the kernel kinds being consecutive from triangle to Mitchell. The
    // arguments run past 3, the widest support, so the zero tails are compared too, and equality
    // is exact because both signs must take the same path.
    for (int kind = FilterTriangle; kind <= FilterMitchell; ++kind) {
        for (float x = 0.05f; x < 3.2f; x += 0.1f) {
            EXPECT_EQ(KernelValue(kind, x), KernelValue(kind, -x)) << kind << " at " << x;
        }
    }
}

// ---- contributor runs -------------------------------------------------------------------------

TEST(BuildContributors, WorkedExamples) {
    struct Case {
        const char* what;
        int dst0, dst1, src0, src1, kind;
        std::vector<ContribRun> expected;
    };
    // The first case traced: scale 0.5 gives a reach of 2 and a centre of 0.5 for position 0.
    // Source positions -1, 0, 1 and 2 have arguments 0.75, 0.25, -0.25 and -0.75, so weights 0.25
    // and 0.75 times 0.5 · 256, that is 32, 96, 96, 32. Position -1 is clamped to pixel 0 but
    // keeps its own entry, which is why index 0 appears twice.
    const Case cases[] = {
        {"triangle 4 -> 2",
         0,
         2,
         0,
         4,
         FilterTriangle,
         {{{0, 32}, {0, 96}, {1, 96}, {2, 32}}, {{1, 32}, {2, 96}, {3, 96}, {3, 32}}}},
        {"triangle 2 -> 4",
         0,
         4,
         0,
         2,
         FilterTriangle,
         {{{0, 64}, {0, 192}}, {{0, 192}, {1, 64}}, {{0, 64}, {1, 192}}, {{1, 192}, {1, 64}}}},
        {"triangle 5 from 10 -> 2",
         0,
         2,
         10,
         15,
         FilterTriangle,
         {{{10, 31}, {10, 72}, {11, 92}, {12, 51}, {13, 10}},
          {{11, 10}, {12, 51}, {13, 92}, {14, 72}, {14, 31}}}},
        // Worked by hand: arguments ±0.25, ±0.75, ±1.25, ±1.75 at scale 0.5.
        {"Mitchell 4 -> 2",
         0,
         2,
         0,
         4,
         FilterMitchell,
         {{{0, -2}, {0, -3}, {0, 33}, {0, 100}, {1, 100}, {2, 33}, {3, -3}, {3, -2}},
          {{0, -2}, {0, -3}, {1, 33}, {2, 100}, {3, 100}, {3, 33}, {3, -3}, {3, -2}}}},
        // Equal sizes: 0.6667 × 256 and 0.1667 × 256 round to 171 and 43; the middle one takes
        // the excess of 1.
        {"B-spline 3 -> 3 at 20",
         5,
         8,
         20,
         23,
         FilterBSpline,
         {{{20, 43}, {20, 170}, {21, 43}},
          {{20, 43}, {21, 170}, {22, 43}},
          {{21, 43}, {22, 170}, {22, 43}}}},
        {"triangle keeps an unscaled axis",
         0,
         3,
         4,
         7,
         FilterTriangle,
         {{{4, 256}}, {{5, 256}}, {{6, 256}}}},
        {"source of 1, Lanczos3", 0, 3, 7, 8, FilterLanczos3, {{{7, 256}}, {{7, 256}}, {{7, 256}}}},
        {"source of 1, shrink impossible", 0, 1, 2, 3, FilterMitchell, {{{2, 256}}}},
        // Positions 1 and 4 sit within 1e-7 of a source pixel, where the table sine is 0 at
        // every integer distance: the nearest source pixel takes them whole.
        {"Lanczos3 2 -> 6",
         0,
         6,
         0,
         2,
         FilterLanczos3,
         {{{0, 3}, {0, -24}, {0, 97}, {0, 209}, {1, -37}, {1, 8}},
          {{0, 256}},
          {{0, 8}, {0, -37}, {0, 207}, {1, 99}, {1, -24}, {1, 3}},
          {{0, 3}, {0, -24}, {0, 97}, {1, 209}, {1, -37}, {1, 8}},
          {{1, 256}},
          {{0, 8}, {0, -37}, {1, 207}, {1, 99}, {1, -24}, {1, 3}}}},
    };
    for (const Case& c : cases) {
        OwnTable table;
        EXPECT_EQ(table.Build(c.dst0, c.dst1, c.src0, c.src1, c.kind), c.expected) << c.what;
    }
}

TEST(BuildContributors, RefusesEmptyRangesAndKindsWithoutKernel) {
    struct Case {
        int dst0, dst1, src0, src1, kind;
        ResultCode expected;
    };
    // Covers an empty destination, an empty source, a reversed destination, the two filters that
    // have no kernel, and a number outside the known kinds.
    const Case cases[] = {
        {0, 0, 0, 4, FilterTriangle, ErrBadSize},   {0, 4, 3, 3, FilterTriangle, ErrBadSize},
        {5, 2, 0, 4, FilterTriangle, ErrBadSize},   {0, 2, 0, 4, FilterNearest, ErrBadFilter},
        {0, 2, 0, 4, FilterBilinear, ErrBadFilter}, {0, 2, 0, 4, 7, ErrBadFilter},
    };
    for (const Case& c : cases) {
        OwnTable table;
        // A successful build first leaves three runs in the table, so the count of 0 checked below
        // proves that the refusal cleared them and was not just the initial state.
        table.Build(0, 3, 0, 6, FilterTriangle);
        EXPECT_EQ(BuildContributors(&table.t, c.dst0, c.dst1, c.src0, c.src1, c.kind), c.expected);
        EXPECT_EQ(table.t.count, 0) << "a refused build leaves no runs";
    }
}

// Scalar restatement of the run construction, with the roundings to float where they are
// named: scale, g, r, c, the kernel argument, the trigonometric arguments and the weight product.
double RefSinc(float t) {
    // Avoids 0 / 0 at the centre; the limit there is 1.
    if (t == 0) return 1;
    const float u = float(t * 3.1415927);
    return SinF(u) / double(u);
}

double RefKernel(int kind, float x) {
    // Taking the absolute value makes the polynomial pieces even, so each needs writing for one
    // side only.
    const double a = std::fabs(double(x));
    switch (kind) {
        case FilterTriangle:
            return a < 1 ? 1 - a : 0;
        case FilterHanning:
            return a < 1 ? (CosF(float(x * 3.1415927)) + 1.0) * 0.5 : 0;
        case FilterBSpline:
            if (a < 1) return 0.5 * a * a * a - a * a + 0.6667;
            return a < 2 ? (2 - a) * (2 - a) * (2 - a) * 0.1667 : 0;
        case FilterLanczos3:
            // The product of sinc(a) and sinc(a / 3). The second factor is rounded to float before
            // the multiplication while the first stays double; moving that rounding could shift a
            // weight that lies close to a rounding boundary.
            return a < 3 ? RefSinc(float(a)) * float(RefSinc(float(a * 0.33333334))) : 0;
        default:  // Mitchell
            if (a < 1) return (7 * a * a * a - 12 * a * a + 5.3333) / 6.0;
            return a < 2 ? (-2.3333 * a * a * a + 12 * a * a - 20 * a + 10.6667) / 6.0 : 0;
    }
}

std::vector<ContribRun> RefRuns(int dstLen, int srcStart, int srcLen, int kind) {
    // Indexed by filter kind. The first two entries belong to kinds without a kernel and are not
    // used by the callers here, which start at the triangle.
    const double support[] = {0, 0, 1, 1, 2, 3, 2};
    std::vector<ContribRun> runs(dstLen);
    const int last = srcStart + srcLen - 1;
    // With a single source pixel, clamping would send each contributor to the same index. The run
    // is one entry of 256 instead of several that repeat it.
    if (srcLen == 1) {
        for (ContribRun& run : runs) run = {{srcStart, 256}};
        return runs;
    }
    const float scale = float(double(dstLen) / srcLen);
    // Derived from the scale already rounded to float, not from srcLen / dstLen directly, so the
    // rounding error of the scale carries over into the centres.
    const float g = float(1.0 / scale);
    const bool up = scale >= 1;
    // Shrinking widens the reach by g so that the kernel covers the source pixels between two
    // destination centres; enlarging keeps the kernel's own support.
    const float r = up ? float(support[kind]) : float(g * support[kind]);
    for (int j = 0; j < dstLen; ++j) {
        // Maps the destination pixel's centre into source coordinates, where whole numbers are
        // pixel centres. For 4 -> 2, g is 2 and the centres are 0.5 and 2.5.
        const float c = float((j + 0.5) * g + srcStart - 0.5);
        ContribRun& run = runs[j];
        int sum = 0;
        // Both ends are included and may reach outside the source or the support. Weights of 0
        // found there are dropped below, and outside positions are clamped.
        for (int l = FloorF(float(c - r)); l <= CeilF(float(c + r)); ++l) {
            const float arg = float(up ? c - double(l) : (c - double(l)) * scale);
            const double w = RefKernel(kind, arg);
            // When shrinking, about 1 / scale times as many source pixels fall under the kernel,
            // so each weight is multiplied by scale to keep the sum near 256.
            const int weight = RoundF(float(up ? w * 256 : w * scale * 256));
            // Zero weights must go before the run is finished, because they would change its
            // length and with it which entry is taken as the middle one.
            if (weight == 0) continue;
            run.push_back({std::min(std::max(l, srcStart), last), weight});
            sum += weight;
        }
        if (run.empty()) {
            // No weight survived, so a single source pixel takes all 256. Enlarging rounds the
            // centre to the nearest pixel, shrinking truncates it.
            const int index = up ? RoundF(c) : int(c);
            run.push_back({std::min(std::max(index, srcStart), last), 256});
        } else {
            // Rounding each weight separately can miss 256, so the middle entry absorbs the
            // difference. In Lanczos3 2 -> 6 the first run is rounded to 3, -24, 97, 207, -37, 8,
            // which sums to 254; entry 3 of the six becomes 209.
            run[run.size() / 2].second -= sum - 256;
        }
    }
    return runs;
}

TEST(BuildContributors, MatchesScalarRestatement) {
    struct Size {
        int srcStart, srcLen, dstLen;
    };
    // Icon shrinks and enlargements, awkward ratios, offset starts.
    std::vector<Size> sizes = {{0, 256, 48}, {0, 256, 32}, {0, 128, 48}, {0, 48, 256},
                               {0, 100, 99}, {0, 99, 100}, {40, 17, 1},  {6, 31, 64},
                               {0, 600, 1},  {3, 1001, 2}};
    // All pairs of lengths from 1 to 33, with the source start varying from 0 to 6 so that an
    // index that forgets the offset shows up.
    for (int srcLen = 1; srcLen <= 33; ++srcLen) {
        for (int dstLen = 1; dstLen <= 33; ++dstLen) sizes.push_back({srcLen % 7, srcLen, dstLen});
    }
    // One table serves all sizes and kinds, so leftovers of a longer earlier build would show as a
    // mismatch in a shorter later one.
    OwnTable table;
    for (int kind = FilterTriangle; kind <= FilterMitchell; ++kind) {
        for (const Size& s : sizes) {
            ASSERT_EQ(table.Build(0, s.dstLen, s.srcStart, s.srcStart + s.srcLen, kind),
                      RefRuns(s.dstLen, s.srcStart, s.srcLen, kind))
                << "kind " << kind << ", " << s.srcLen << " from " << s.srcStart << " -> "
                << s.dstLen;
        }
    }
}

TEST(BuildContributors, EnlargingRunWithoutContributorTakesTheRoundedCentre) {
    // Lanczos3 3 -> 13, position 6: c = 0.99999988, where the table sine leaves every weight
    // 0. Rounding gives source pixel 1; truncating would give 0.
    OwnTable table;
    const auto runs = table.Build(0, 13, 0, 3, FilterLanczos3);
    EXPECT_EQ(runs[6], (ContribRun{{1, 256}}));
}

// Invariants every run must keep, for all kernels and a range of sizes and starts.
TEST(BuildContributors, RunsSumTo256WithIndicesInsideTheSource) {
    OwnTable table;
    for (int kind = FilterTriangle; kind <= FilterMitchell; ++kind) {
        for (int srcLen = 1; srcLen <= 24; ++srcLen) {
            for (int dstLen = 1; dstLen <= 24; ++dstLen) {
                // The negative start checks that clamping works against the source range and not
                // against 0.
                for (int srcStart : {0, 9, -5}) {
                    const int srcEnd = srcStart + srcLen;
                    ASSERT_EQ(BuildContributors(&table.t, 3, 3 + dstLen, srcStart, srcEnd, kind),
                              ResultOk);
                    ASSERT_EQ(table.t.count, dstLen);
                    for (int j = 0; j < dstLen; ++j) {
                        const ContributorRun& run = table.t.entries[j];
                        ASSERT_GE(run.count, 1);
                        ASSERT_LE(run.count, table.t.cap);
                        // Runs lie in the pool at a fixed stride of cap entries, whatever their
                        // actual count, so no run can overlap the next while its count is within
                        // cap.
                        ASSERT_EQ(run.contributors, table.t.pool + j * table.t.cap);
                        int sum = 0;
                        for (int k = 0; k < run.count; ++k) {
                            const Contributor& c = run.contributors[k];
                            ASSERT_GE(c.index, srcStart);
                            ASSERT_LT(c.index, srcEnd);
                            sum += c.weight;
                        }
                        // The sum must be exact, since drawing divides by 256: a flat colour then
                        // comes out unchanged, which the flat grey drawings further down depend
                        // on.
                        ASSERT_EQ(sum, 256)
                            << kind << ": " << srcLen << " -> " << dstLen << " @" << j;
                    }
                }
            }
        }
    }
}

TEST(BuildContributors, EntryStorageOnlyGrows) {
    OwnTable table;
    table.Build(0, 5, 0, 10, FilterTriangle);
    // Five runs ask for 10 entries when doubled, which is below the smallest capacity of 16 seen
    // here.
    EXPECT_EQ(table.t.entryCapacity, 16);
    EXPECT_EQ(table.t.cap, 7);  // r = 2: 2 × FloorF(3) + 1
    EXPECT_EQ(table.t.poolSize, 5 * 7);
    table.Build(0, 20, 0, 10, FilterTriangle);
    EXPECT_EQ(table.t.entryCapacity, 40);  // twice the request beats twice 16
    table.Build(0, 41, 0, 10, FilterTriangle);
    EXPECT_EQ(table.t.entryCapacity, 82);
    table.Build(0, 3, 0, 10, FilterTriangle);
    EXPECT_EQ(table.t.entryCapacity, 82);
    // Unlike the entry capacity, the pool size follows the latest build and drops again for three
    // runs.
    EXPECT_EQ(table.t.poolSize, 3 * table.t.cap);
}

// ---- allocation failures ----------------------------------------------------------------------

std::atomic<int> g_allocCalls{0};
// Index, counted from 0, of the allocation that is to fail. -1 matches no call, so the allocator
// then merely counts.
std::atomic<int> g_failAt{-1};
// Tells whether the chosen call was really reached, so a loop over call indices can see when it
// has passed the last allocation.
std::atomic<bool> g_failed{false};

void* FailingAlloc(int32_t size) {
    // Compares the count before the increment, so 0 fails the first call. Counting goes on
    // afterwards, so a single call fails and later ones succeed.
    if (g_allocCalls++ == g_failAt) {
        g_failed = true;
        return nullptr;
    }
    return MemAlloc(size);
}

void FailAllocation(int n) {
    g_allocCalls = 0;
    g_failAt = n;
    g_failed = false;
    // Installed last, once the counters are reset, so no call is judged by the previous round's
    // values.
    ResampleSetAllocator(FailingAlloc);
}

// The Lock is free when another thread can take and give it back in time.
bool ResamplerLockIsFree() {
    // The flag is shared with a detached thread that may still be waiting for the lock when this
    // function returns; a local variable would then be gone. Joining the thread instead would hang
    // the test whenever the lock was left held.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([done] {
        if (LockAcquire(ResamplerLock()) == ResultOk) LockRelease(ResamplerLock());
        *done = true;
    }).detach();
    // Polls for up to about two seconds before the lock is taken to be held.
    for (int i = 0; i < 200 && !*done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return *done;
}

TEST_F(Resample, FailedBuildKeepsExistingStorage) {
    OwnTable table;
    table.Build(0, 4, 0, 8, FilterTriangle);
    ContributorRun* entries = table.t.entries;
    FailAllocation(0);  // the entry storage must grow for 100 entries
    EXPECT_EQ(BuildContributors(&table.t, 0, 100, 0, 8, FilterTriangle), ErrNoMemory);
    EXPECT_TRUE(g_failed);
    EXPECT_EQ(table.t.count, 0);
    // A failed growth must leave the old entry block and its capacity in place, so the table still
    // owns memory it can reuse and free.
    EXPECT_EQ(table.t.entries, entries);
    EXPECT_EQ(table.t.entryCapacity, 16);
    FailAllocation(0);  // entries fit; the pool cannot be had
    EXPECT_EQ(BuildContributors(&table.t, 0, 4, 0, 8, FilterTriangle), ErrNoMemory);
    EXPECT_EQ(table.t.count, 0);
    // The pool is not preserved like the entries: after a failed request the table holds none. The
    // last build shows that it recovers from this state.
    EXPECT_EQ(table.t.pool, nullptr);
    ResampleSetAllocator(nullptr);
    EXPECT_EQ(BuildContributors(&table.t, 0, 4, 0, 8, FilterTriangle), ResultOk);
}

// Whichever allocation of a kernel drawing fails, nothing is drawn, the failure is reported and
// the Lock is released; once none fails the drawing completes.
TEST_F(Resample, KernelDrawsNothingWhenAnyAllocationFails) {
    SurfacePtr src = MakeFilled(8, 8, Grey(200));
    bool completed = false;
    // Moves the failure one allocation further each round until a round runs through without one,
    // so the number of allocations need not be known here, provided it stays below ten.
    for (int n = 0; n < 10 && !completed; ++n) {
        SurfacePtr dst = MakeFilled(3, 3, 0xFF102030);
        // A size not seen before, so that the entry storage must grow on the early rounds.
        const Rect16 D = R(0, 0, 3, 3), S = R(0, 0, 8 - (n % 2), 8);
        FailAllocation(n);
        const ResultCode rc =
            StretchKernel(dst.get(), src.get(), &D, &S, FilterLanczos3, BlendCopy);
        ResampleSetAllocator(nullptr);
        EXPECT_EQ(rc, g_failed ? ErrNoMemory : ResultOk) << "after failing allocation " << n;
        ASSERT_TRUE(ResamplerLockIsFree()) << "after failing allocation " << n;
        // A failed drawing leaves the target's fill as it was, while a completed one gives the
        // source's flat grey, as weights that sum to 256 keep it exact.
        const Pixel expected = g_failed ? 0xFF102030 : Grey(200);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(dst->pixels[i], expected) << n << ", pixel " << i;
        completed = !g_failed;
    }
    EXPECT_TRUE(completed);
}

// Once a drawing of some sizes and kernel has built its tables and working row, the next one of
// the same sizes and kernel allocates nothing; another kernel builds again.
TEST_F(Resample, KernelOfTheSameSizesAndKernelAllocatesNothing) {
    SurfacePtr src = MakeFilled(40, 30, Grey(90));
    SurfacePtr dst = MakeFilled(13, 11, 0);
    const Rect16 D = R(0, 0, 13, 11), S = R(0, 0, 40, 30);
    // Warms up the kept tables and working row; its allocations are not counted because the
    // counting allocator is installed afterwards.
    StretchKernel(dst.get(), src.get(), &D, &S, FilterBSpline, BlendCopy);
    FailAllocation(-1);  // counts without failing
    StretchKernel(dst.get(), src.get(), &D, &S, FilterBSpline, BlendCopy);
    EXPECT_EQ(g_allocCalls, 0);
    StretchKernel(dst.get(), src.get(), &D, &S, FilterHanning, BlendCopy);
    EXPECT_GT(g_allocCalls, 0);
    ResampleSetAllocator(nullptr);
    EXPECT_EQ(At(dst.get(), 6, 5), Grey(90));
}

// ---- StretchKernel ----------------------------------------------------------------------------

TEST_F(Resample, KernelShrinksGreyRampByHandValues) {
    SurfacePtr src = MakeFilled(4, 4, 0);
    for (int y = 0; y < 4; ++y) {
        const int ramp[] = {0, 64, 128, 255};
        for (int x = 0; x < 4; ++x) At(src.get(), x, y) = Grey(ramp[x]);
    }
    SurfacePtr dst = MakeFilled(2, 2, kClearPixel);
    const Rect16 D = R(0, 0, 2, 2), S = R(0, 0, 4, 4);
    StretchKernel(dst.get(), src.get(), &D, &S, FilterTriangle, BlendAlpha);
    // (64·96 + 128·32) / 256 = 40 and (64·32 + 128·96 + 255·128) / 256 = 183.5.
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(At(dst.get(), 0, y), Grey(40));
        // The fraction of 183.5 is dropped, not rounded up. All source rows are alike, so the
        // vertical pass leaves the horizontal result unchanged.
        EXPECT_EQ(At(dst.get(), 1, y), Grey(183));
    }
}

TEST_F(Resample, TransparentSamplesBringTheReferenceColour) {
    // One row, 4 -> 2 triangle. The reference pixel is column (0 + 3) / 2 = 1, opaque red; the
    // transparent column 0 weighs in with red and no coverage, not with its own 0x112233.
    SurfacePtr src = MakeFilled(4, 1, 0);
    const Pixel row[] = {0x00112233, 0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF};
    for (int x = 0; x < 4; ++x) At(src.get(), x, 0) = row[x];
    SurfaceSetBlendMode(src.get(), BlendCopy);
    SurfacePtr dst = MakeFilled(2, 1, 0xFF00FF00);
    const Rect16 D = R(0, 0, 2, 1), S = R(0, 0, 4, 1);
    StretchKernel(dst.get(), src.get(), &D, &S, FilterTriangle, BlendCopy);
    // Column 0: run (0,32) (0,96) (1,96) (2,32). Red (128 + 96)·255 / 256 = 223, green 0,
    // blue 32·255 / 256 = 31, alpha (96 + 32)·255 / 256 = 127.
    EXPECT_EQ(At(dst.get(), 0, 0), 0x7FDF001Fu);
}

TEST_F(Resample, ClampsOvershootOfNegativeLobes) {
    // Mitchell 4 -> 2 on one opaque grey row. A negative sum gives 0 and a sum past 255 gives
    // 255 instead of the wrapped bits 16-23.
    struct Case {
        int row[4];
        int expected[2];
    };
    // The first column stays in range in both cases: its weights on pixel 0 are -2 - 3 + 33 + 100
    // = 128, and those on the other pixels also total 128, so each gives 128 · 255 / 256 = 127.
    const Case cases[] = {
        {{255, 0, 0, 0}, {127, 0}},        // second run: -5 · 255 below zero
        {{0, 255, 255, 255}, {127, 255}},  // second run: 261 · 255 above 255 · 256
    };
    for (const Case& c : cases) {
        SurfacePtr src = MakeFilled(4, 1, 0);
        for (int x = 0; x < 4; ++x) At(src.get(), x, 0) = Grey(c.row[x]);
        SurfacePtr dst = MakeFilled(2, 1, kClearPixel);
        const Rect16 D = R(0, 0, 2, 1), S = R(0, 0, 4, 1);
        StretchKernel(dst.get(), src.get(), &D, &S, FilterMitchell, BlendCopy);
        EXPECT_EQ(At(dst.get(), 0, 0), Grey(c.expected[0])) << c.row[0];
        EXPECT_EQ(At(dst.get(), 1, 0), Grey(c.expected[1])) << c.row[0];
    }
}

TEST_F(Resample, TransparentResultsAreStoredOnlyInCopyMode) {
    struct Case {
        uint8_t mode;
        Pixel expected;
    };
    // The cleared source keeps its reference colour white at alpha 0.
    const Case cases[] = {{BlendCopy, kClearPixel}, {BlendAlpha, 0xFF123456}};
    for (const Case& c : cases) {
        SurfacePtr src = MakeFilled(4, 4, kClearPixel);
        SurfacePtr dst = MakeFilled(4, 4, 0xFF123456);
        // The target rectangle leaves a border one pixel wide, so a write outside it is noticed.
        const Rect16 D = R(1, 1, 3, 3), S = R(0, 0, 4, 4);
        StretchKernel(dst.get(), src.get(), &D, &S, FilterHanning, c.mode);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
                EXPECT_EQ(At(dst.get(), x, y), inside ? c.expected : 0xFF123456)
                    << int(c.mode) << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(Resample, KernelBlendsWithSourceOpacityAndSkipsInvisibleSource) {
    SurfacePtr src = MakeFilled(4, 4, 0xFFFF0000);
    SurfacePtr dst = MakeFilled(2, 2, 0xFF0000FF);
    const Rect16 D = R(0, 0, 2, 2), S = R(0, 0, 4, 4);
    // Opacity 0 comes first because it must leave the target blue, which the second drawing then
    // blends against.
    SurfaceSetOpacity(src.get(), 0);
    StretchKernel(dst.get(), src.get(), &D, &S, FilterBSpline, BlendAlpha);
    EXPECT_EQ(At(dst.get(), 0, 0), 0xFF0000FFu);
    SurfaceSetOpacity(src.get(), 128);
    StretchKernel(dst.get(), src.get(), &D, &S, FilterBSpline, BlendAlpha);
    // k = (256 · 129) >> 8 = 129: red 255·129 >> 8 = 128, blue 255·127 >> 8 = 126.
    EXPECT_EQ(At(dst.get(), 1, 1), 0xFF80007Eu);
}

// ---- StretchBilinear --------------------------------------------------------------------------

TEST_F(Resample, BilinearEnlargesWithoutHalfPixelOffset) {
    // 2 -> 4 columns: stepX 32768, samples at 0, 0.5, 1.0 and 1.5; the last one's right
    // neighbour repeats the edge.
    SurfacePtr src = MakeFilled(2, 1, 0);
    At(src.get(), 0, 0) = PackArgb(255, 0, 100, 200);
    At(src.get(), 1, 0) = PackArgb(255, 50, 200, 0);
    SurfacePtr dst = MakeFilled(4, 1, kClearPixel);
    const Rect16 D = R(0, 0, 4, 1), S = R(0, 0, 2, 1);
    StretchBilinear(dst.get(), src.get(), &D, &S, BlendCopy);
    EXPECT_EQ(At(dst.get(), 0, 0), PackArgb(255, 0, 100, 200));
    // Halfway between the two pixels, each channel is the mean: (0 + 50) / 2, (100 + 200) / 2 and
    // (200 + 0) / 2.
    EXPECT_EQ(At(dst.get(), 1, 0), PackArgb(255, 25, 150, 100));
    EXPECT_EQ(At(dst.get(), 2, 0), PackArgb(255, 50, 200, 0));
    EXPECT_EQ(At(dst.get(), 3, 0), PackArgb(255, 50, 200, 0));
}

TEST_F(Resample, BilinearStepsRoundToNearest) {
    // 3 -> 2 rows: stepY = (3·65536 + 1) / 2 = 98304, so row 1 samples y = 1.5.
    SurfacePtr src = MakeFilled(1, 3, 0);
    const int v[] = {10, 30, 90};
    for (int y = 0; y < 3; ++y) At(src.get(), 0, y) = Grey(v[y]);
    SurfacePtr dst = MakeFilled(1, 2, 0);
    const Rect16 D = R(0, 0, 1, 2), S = R(0, 0, 1, 3);
    StretchBilinear(dst.get(), src.get(), &D, &S, BlendAlpha);
    // Row 0 samples y = 0 and returns the first source row unchanged. Aligned pixel centres would
    // sample y = 0.25 and give 15.
    EXPECT_EQ(At(dst.get(), 0, 0), Grey(10));
    // At y = 1.5 the result is the mean of rows 1 and 2, (30 + 90) / 2.
    EXPECT_EQ(At(dst.get(), 0, 1), Grey(60));
}

}  // namespace
}  // namespace ql
