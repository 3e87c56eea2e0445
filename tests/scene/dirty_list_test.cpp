/*
 * Checks how the scene's dirty list absorbs, replaces, orphans and merges rectangles, comparing
 * snapshots in which order and owner count as much as area. Entries get in either through
 * DirtyAdd, which may absorb them, or through Seed, which appends them raw so that DirtyMerge can
 * be given overlaps of any shape. The list is global to the engine, so the fixture empties it
 * before and after each test. Tables pin exact results, and a randomised test checks what must
 * hold for any input: no overlap left and no pixel lost.
 */
#include "engine/scene/dirty_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/foundation/lock.h"
#include "engine/runtime/engine.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene_state.h"
#include "tests/scene/scene_fixture.h"

namespace ql {
namespace {

using namespace ql::fixture;

// Owners are only compared, never read.
Layer g_a{}, g_b{}, g_c{};

class DirtyListTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { StartEngineOnce(); }
    void SetUp() override { ClearDirty(); }
    void TearDown() override { ClearDirty(); }

    static void Add(Rect16 r, Layer* owner) { DirtyAdd(&r, owner); }
    // Lays the list out exactly as given, bypassing DirtyAdd's absorption.
    static void Seed(const std::vector<Dirty>& entries) {
        ClearDirty();
        for (const Dirty& d : entries) {
            auto* e = PooledListAppendNewAs<DirtyEntry>(&Scene().dirty);
            ASSERT_NE(e, nullptr);
            e->rect = d.rect;
            e->owner = d.owner;
        }
    }
    static void Merge() {
        // DirtyMerge runs with dirtyLock held by its caller, as DirtyClear does in ClearDirty,
        // whereas DirtyAdd is called without it.
        LockAcquire(Scene().dirtyLock);
        DirtyMerge();
        LockRelease(Scene().dirtyLock);
    }
};

TEST_F(DirtyListTest, OnlyAnEntryOfTheSameOwnerAbsorbs) {
    Add(R(10, 10, 50, 50), &g_a);
    Add(R(20, 20, 30, 30), &g_a);
    Add(R(10, 10, 50, 50), &g_a);
    EXPECT_EQ(DirtyEntries(), (std::vector<Dirty>{{R(10, 10, 50, 50), &g_a}}));

    // Both rectangles lie inside the first entry, yet they stay because neither has g_a as its
    // owner; null counts as an owner of its own when entries are compared.
    Add(R(20, 20, 30, 30), &g_b);
    Add(R(20, 20, 30, 30), nullptr);
    Add(R(21, 21, 29, 29), nullptr);  // absorbed by the ownerless entry
    Add(R(15, 15, 55, 30), &g_a);     // sticks out: kept
    EXPECT_EQ(DirtyEntries(), (std::vector<Dirty>{{R(10, 10, 50, 50), &g_a},
                                                  {R(20, 20, 30, 30), &g_b},
                                                  {R(20, 20, 30, 30), nullptr},
                                                  {R(15, 15, 55, 30), &g_a}}));
    // The two small rectangles vanish inside the first entry, since merging ignores owners. The
    // last one reaches x 55 where the first ends at 50, so just the strip from 50 to 55 survives,
    // and being a cut piece it has no owner.
    Merge();
    EXPECT_EQ(DirtyEntries(),
              (std::vector<Dirty>{{R(10, 10, 50, 50), &g_a}, {R(50, 15, 55, 30), nullptr}}));
}

TEST_F(DirtyListTest, WholeFrameReplacesTheList) {
    Add(R(0, 0, 5, 5), &g_a);
    Add(R(200, 200, 300, 300), nullptr);  // outside the frame: accepted as given
    EXPECT_EQ(DirtyEntries().size(), 2u);
    Add(R(0, 0, kFrameW, kFrameH), &g_b);
    EXPECT_EQ(DirtyEntries(), (std::vector<Dirty>{{R(0, 0, kFrameW, kFrameH), &g_b}}));
    Add(R(1, 1, 5, 5), &g_b);
    EXPECT_EQ(DirtyEntries().size(), 1u);
    Add(R(0, 0, kFrameW, kFrameH), &g_b);
    EXPECT_EQ(DirtyEntries().size(), 1u);
    DirtyAdd(nullptr, &g_b);
    EXPECT_EQ(DirtyEntries().size(), 1u);
}

TEST_F(DirtyListTest, ForgetLayerKeepsItsEntriesWithoutOwner) {
    Add(R(0, 0, 10, 10), &g_a);
    Add(R(20, 0, 30, 10), &g_b);
    Add(R(40, 0, 50, 10), &g_a);
    Add(R(60, 0, 70, 10), &g_a);
    // Only the owner is cleared: rectangles and order stay, because the area still has to be
    // redrawn after its layer is gone.
    DirtyForgetLayer(&g_a);
    DirtyForgetLayer(nullptr);
    EXPECT_EQ(DirtyEntries(), (std::vector<Dirty>{{R(0, 0, 10, 10), nullptr},
                                                  {R(20, 0, 30, 10), &g_b},
                                                  {R(40, 0, 50, 10), nullptr},
                                                  {R(60, 0, 70, 10), nullptr}}));
    Add(R(2, 2, 8, 8), &g_c);  // a newer layer is not absorbed by the orphaned entry
    EXPECT_EQ(DirtyEntries().size(), 5u);
}

TEST_F(DirtyListTest, MergeCases) {
    struct Case {
        const char* what;
        std::vector<Dirty> before, after;
    };
    // An entry that comes through whole keeps its owner, while a cut or joined one becomes
    // ownerless and, in the strip cases, goes to the end. Right and bottom edges are exclusive, so
    // rectangles meeting at x 10 do not overlap. In the last case the third entry touches neither
    // of the first two, but it lies inside their bounding rectangle 0,0,15,15, so a grown entry
    // has to be compared with the rest again.
    const Case cases[] = {
        {"single entry untouched", {{R(0, 0, 10, 10), &g_a}}, {{R(0, 0, 10, 10), &g_a}}},
        {"equal rectangles of two layers",
         {{R(0, 0, 10, 10), &g_a}, {R(0, 0, 10, 10), &g_b}},
         {{R(0, 0, 10, 10), &g_a}}},
        {"disjoint and touching kept in order",
         {{R(0, 0, 10, 10), &g_a}, {R(10, 0, 20, 10), &g_b}, {R(50, 50, 60, 60), nullptr}},
         {{R(0, 0, 10, 10), &g_a}, {R(10, 0, 20, 10), &g_b}, {R(50, 50, 60, 60), nullptr}}},
        {"older inside newer",
         {{R(20, 20, 30, 30), &g_b}, {R(10, 10, 50, 50), &g_a}},
         {{R(10, 10, 50, 50), &g_a}}},
        {"newer inside older",
         {{R(10, 10, 50, 50), &g_a}, {R(20, 20, 30, 30), &g_b}},
         {{R(10, 10, 50, 50), &g_a}}},
        {"older sticks out on one side: cut to its strip",
         {{R(0, 0, 100, 50), &g_a}, {R(50, 0, 150, 50), &g_b}},
         {{R(50, 0, 150, 50), &g_b}, {R(0, 0, 50, 50), nullptr}}},
        {"only the newer sticks out on one side",
         {{R(0, 0, 100, 100), &g_a}, {R(50, 20, 150, 80), &g_b}},
         {{R(0, 0, 100, 100), &g_a}, {R(100, 20, 150, 80), nullptr}}},
        {"corner overlap: bounding rectangle",
         {{R(0, 0, 100, 100), &g_a}, {R(50, 50, 150, 150), &g_b}},
         {{R(0, 0, 150, 150), nullptr}}},
        {"a bounding rectangle swallows a third entry",
         {{R(0, 0, 10, 10), &g_a}, {R(5, 5, 15, 15), &g_b}, {R(12, 0, 15, 4), &g_c}},
         {{R(0, 0, 15, 15), nullptr}}},
    };
    for (const Case& c : cases) {
        Seed(c.before);
        Merge();
        EXPECT_EQ(DirtyEntries(), c.after) << c.what;
    }
}

// Every pixel covered by some entry, on a small grid.
std::vector<bool> Coverage(const std::vector<Dirty>& entries, int size) {
    std::vector<bool> cover(size * size, false);
    for (const Dirty& d : entries) {
        for (int y = std::max<int>(d.rect.top, 0); y < std::min<int>(d.rect.bottom, size); ++y) {
            for (int x = std::max<int>(d.rect.left, 0); x < std::min<int>(d.rect.right, size);
                 ++x) {
                cover[y * size + x] = true;
            }
        }
    }
    return cover;
}

TEST_F(DirtyListTest, MergeLeavesDisjointEntriesCoveringEverything) {
    constexpr int kGrid = 48;
    // The fixed seed repeats the same sequence on each run of one build, so a reported round can
    // be reproduced.
    std::mt19937 rng(99);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Layer* owners[] = {&g_a, &g_b, nullptr};
    for (int round = 0; round < 300; ++round) {
        std::vector<Dirty> before;
        const int n = pick(2, 25);  // past the list's node cache
        for (int i = 0; i < n; ++i) {
            // Left and top stop at 46 and the opposite edge starts at least one further on, so a
            // rectangle is never empty.
            const int l = pick(0, kGrid - 2), t = pick(0, kGrid - 2);
            before.push_back({R(l, t, pick(l + 1, kGrid), pick(t + 1, kGrid)), owners[pick(0, 2)]});
        }
        Seed(before);
        Merge();
        const std::vector<Dirty> after = DirtyEntries();
        ASSERT_FALSE(after.empty());
        for (size_t i = 0; i < after.size(); ++i) {
            for (size_t j = i + 1; j < after.size(); ++j) {
                Rect16 overlap;
                ASSERT_FALSE(RectIntersect(&after[i].rect, &after[j].rect, &overlap))
                    << "round " << round << ": " << after[i] << " overlaps " << after[j];
            }
        }
        const std::vector<bool> was = Coverage(before, kGrid), is = Coverage(after, kGrid);
        for (int p = 0; p < kGrid * kGrid; ++p) {
            // The check runs one way, since merging may cover more than before: two 100 by 100
            // squares overlapping in a 50 by 50 corner cover 17500 pixels, their bounding
            // rectangle 22500.
            ASSERT_TRUE(!was[p] || is[p]) << "round " << round << ": pixel " << p << " lost";
        }
    }
}

}  // namespace
}  // namespace ql
