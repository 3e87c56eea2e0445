/*
 * Checks what creating, destroying, showing, hiding and moving layers does to the layer list and
 * the dirty list, and what refused calls return. Layers and dirty entries live in the engine's
 * global scene, so each test starts with an empty dirty list and the fixture destroys whatever
 * layers are left. Because a waiting entry can absorb a later rectangle of the same layer, tests
 * clear the dirty list between steps whose records are to be seen apart.
 */
#include "engine/scene/layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/foundation/lock.h"
#include "engine/runtime/engine.h"
#include "engine/scene/dirty_list.h"
#include "engine/scene/scene_state.h"
#include "tests/scene/scene_fixture.h"

namespace ql {
namespace {

using namespace ql::fixture;

class LayerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { StartEngineOnce(); }
    void SetUp() override { ClearDirty(); }
    void TearDown() override {
        // Layers() returns a copied vector, so destroying list nodes inside the loop does not
        // disturb it. Destroying a visible layer records its area, which is why the dirty list is
        // cleared afterwards and not before.
        for (Layer* l : Layers()) LayerDestroy(l);
        ClearDirty();
    }
    static Layer* Make(Rect16 rect, const char* name = "L") {
        Layer* l = nullptr;
        EXPECT_EQ(LayerCreate(&l, 3, name, &rect), ResultOk);
        return l;
    }
};

TEST_F(LayerTest, CreateMakesShownBitmapLayerOnTopWithoutDirtying) {
    Layer* below = Make(R(0, 0, 8, 8));
    Layer* l = Make(R(10, 20, 110, 70), "Panel Layer");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->kind, LayerKindBitmap);
    ASSERT_NE(l->surface, nullptr);
    EXPECT_EQ(l->surface->width, 100);
    EXPECT_EQ(l->surface->height, 50);
    EXPECT_EQ(l->surface->pixels[0], kClearPixel);
    EXPECT_EQ(l->id, 3);
    EXPECT_STREQ(l->name, "Panel Layer");
    const Rect16 frame = R(0, 0, kFrameW, kFrameH);
    EXPECT_TRUE(RectEqual(&l->clip, &frame));
    EXPECT_EQ(l->visible, 1);
    EXPECT_EQ(Layers(), (std::vector<Layer*>{below, l}));
    EXPECT_TRUE(DirtyEntries().empty());
}

TEST_F(LayerTest, NameIsCutToSixteenBytes) {
    struct Case {
        const char* given;
        const char* stored;
    };
    // The 20-byte name is cut to its first 16. The string comparison needs a terminating zero, so
    // the field must have room for one behind 16 full bytes.
    const Case cases[] = {
        {nullptr, ""},
        {"", ""},
        {"Icon Layer", "Icon Layer"},
        {"0123456789abcdef", "0123456789abcdef"},
        {"0123456789abcdefGHIJ", "0123456789abcdef"},
    };
    for (const Case& c : cases) {
        Layer* l = Make(R(0, 0, 4, 4), c.given);
        ASSERT_NE(l, nullptr);
        EXPECT_STREQ(l->name, c.stored);
        LayerDestroy(l);
    }
}

TEST_F(LayerTest, CreateRejectsBadArguments) {
    Layer* keep = Make(R(0, 0, 4, 4));
    ClearDirty();
    const Rect16 good = R(0, 0, 4, 4);
    EXPECT_EQ(LayerCreate(nullptr, 0, "x", &good), ErrLayer);

    // Starting from a live layer makes it visible that a failed creation sets the caller's pointer
    // to null.
    Layer* l = keep;
    EXPECT_EQ(LayerCreate(&l, 0, "x", nullptr), ErrLayerNoRect);
    EXPECT_EQ(l, nullptr);
    const Rect16 bad[] = {R(10, 10, 10, 20), R(10, 10, 20, 10), R(10, 10, 5, 20),
                          R(0, 0, 40000, 10)};
    for (const Rect16& r : bad) {
        l = keep;
        EXPECT_EQ(LayerCreate(&l, 0, "x", &r), ErrBadSize);
        EXPECT_EQ(l, nullptr);
    }
    EXPECT_EQ(Layers(), (std::vector<Layer*>{keep}));
    EXPECT_TRUE(DirtyEntries().empty());
}

TEST_F(LayerTest, DestroyRecordsAreaAndLeavesEntriesWithoutOwner) {
    Layer* a = Make(R(0, 0, 10, 10));
    Layer* b = Make(R(5, 5, 30, 30));
    Layer* c = Make(R(50, 50, 60, 60));
    const Rect16 inside = R(6, 6, 8, 8);
    DirtyAdd(&inside, b);
    EXPECT_EQ(LayerDestroy(b), ResultOk);
    // The older entry loses its owner, so nothing in the list refers to the destroyed layer. It
    // stays although the new area encloses it, as adding absorbs only the newcomer and leaves the
    // reverse case to DirtyMerge.
    EXPECT_EQ(DirtyEntries(), (std::vector<Dirty>{{inside, nullptr}, {R(5, 5, 30, 30), nullptr}}));
    EXPECT_EQ(Layers(), (std::vector<Layer*>{a, c}));
    EXPECT_EQ(LayerDestroy(nullptr), ErrLayer);

    ClearDirty();
    LayerSetVisible(c, 0);
    ClearDirty();
    EXPECT_EQ(LayerDestroy(c), ResultOk);  // hidden: nothing to recompose
    EXPECT_TRUE(DirtyEntries().empty());
}

TEST_F(LayerTest, InvalidateRecordsTheVisibleArea) {
    EXPECT_EQ(LayerInvalidate(nullptr), ErrLayer);
    // The layer hangs over the bottom right corner of the 160 by 100 frame, so the recorded area
    // ends at 160,100 instead of 170,110.
    Layer* l = Make(R(150, 90, 170, 110));
    EXPECT_EQ(LayerInvalidate(l), ResultOk);
    EXPECT_EQ(DirtyEntries(), (std::vector<Dirty>{{R(150, 90, 160, 100), l}}));

    LayerSetVisible(l, 0);
    ClearDirty();
    // A hidden layer gives the same error as a missing one; a visible layer wholly outside the
    // frame gives ErrNoEffect below.
    EXPECT_EQ(LayerInvalidate(l), ErrLayer);
    LayerSetVisible(l, 1);
    const Rect16 off = R(200, 0, 220, 20);
    LayerSetRect(l, &off);
    ClearDirty();
    EXPECT_EQ(LayerInvalidate(l), ErrNoEffect);
    EXPECT_TRUE(DirtyEntries().empty());
}

TEST_F(LayerTest, SetVisibleRecordsOnChangeOnly) {
    Layer* l = Make(R(10, 10, 20, 20));
    const Dirty area{R(10, 10, 20, 20), l};
    EXPECT_EQ(LayerSetVisible(nullptr, 0), ErrLayer);
    EXPECT_EQ(LayerSetVisible(l, 1), ErrLayer);
    EXPECT_TRUE(DirtyEntries().empty());

    EXPECT_EQ(LayerSetVisible(l, 0), ResultOk);
    EXPECT_EQ(l->visible, 0);
    EXPECT_EQ(DirtyEntries(), (std::vector<Dirty>{area}));
    EXPECT_EQ(LayerSetVisible(l, 0), ErrLayer);
    EXPECT_EQ(LayerSetVisible(l, 1), ResultOk);  // absorbed by the waiting entry
    EXPECT_EQ(DirtyEntries(), (std::vector<Dirty>{area}));

    LayerSetVisible(l, 0);
    ClearDirty();
    EXPECT_EQ(LayerSetVisible(l, 7), ResultOk);  // any non-zero value shows
    EXPECT_EQ(l->visible, 1);
    EXPECT_EQ(DirtyEntries(), (std::vector<Dirty>{area}));
    // The stored value is 1 whatever non-zero number was passed, so 2 asks for the state the layer
    // already has and is refused.
    EXPECT_EQ(LayerSetVisible(l, 2), ErrLayer);
}

TEST_F(LayerTest, SetRectRecordsOldAndNewArea) {
    Layer* l = Make(R(10, 10, 30, 30));
    const Rect16 moved = R(40, 10, 60, 30);
    EXPECT_EQ(LayerSetRect(l, &moved), ResultOk);
    EXPECT_TRUE(RectEqual(&l->rect, &moved));
    EXPECT_EQ(l->surface->width, 20);
    EXPECT_EQ(DirtyEntries(), (std::vector<Dirty>{{R(10, 10, 30, 30), l}, {moved, l}}));

    ClearDirty();
    const Rect16 shrunk = R(45, 15, 55, 25);  // inside the old area: absorbed
    EXPECT_EQ(LayerSetRect(l, &shrunk), ResultOk);
    EXPECT_EQ(DirtyEntries(), (std::vector<Dirty>{{moved, l}}));

    ClearDirty();
    EXPECT_EQ(LayerSetRect(l, &shrunk), ErrNoEffect);
    EXPECT_EQ(LayerSetRect(nullptr, &shrunk), ErrLayer);
    EXPECT_EQ(LayerSetRect(l, nullptr), ErrLayerNoRect);
    EXPECT_TRUE(DirtyEntries().empty());

    const Rect16 partlyOff = R(150, -5, 170, 5);
    EXPECT_EQ(LayerSetRect(l, &partlyOff), ResultOk);
    EXPECT_EQ(DirtyEntries(), (std::vector<Dirty>{{shrunk, l}, {R(150, 0, 160, 5), l}}));

    ClearDirty();
    const Rect16 whollyOff = R(-30, -30, -10, -10);
    // A layer may leave the frame entirely; then only its old visible part is recorded, as the new
    // one is empty.
    EXPECT_EQ(LayerSetRect(l, &whollyOff), ResultOk);
    EXPECT_EQ(DirtyEntries(), (std::vector<Dirty>{{R(150, 0, 160, 5), l}}));

    LayerSetVisible(l, 0);
    ClearDirty();
    EXPECT_EQ(LayerSetRect(l, &moved), ResultOk);  // hidden: moves silently
    EXPECT_TRUE(RectEqual(&l->rect, &moved));
    EXPECT_TRUE(DirtyEntries().empty());
}

TEST_F(LayerTest, GetSurfaceChecksLayerThenPlace) {
    // A made-up non-null address, compared but never followed, shows whether the call wrote to the
    // place. A missing layer leaves it alone, while a layer of the wrong kind sets it to null.
    Surface* s = reinterpret_cast<Surface*>(uintptr_t{8});
    EXPECT_EQ(LayerGetSurface(nullptr, nullptr), ErrLayer);
    EXPECT_EQ(LayerGetSurface(&s, nullptr), ErrLayer);
    EXPECT_EQ(s, reinterpret_cast<Surface*>(uintptr_t{8}));  // untouched
    Layer* l = Make(R(0, 0, 4, 4));
    EXPECT_EQ(LayerGetSurface(nullptr, l), ErrNoSurface);
    EXPECT_EQ(LayerGetSurface(&s, l), ResultOk);
    EXPECT_EQ(s, l->surface);

    l->kind = LayerKindNone;
    EXPECT_EQ(LayerGetSurface(&s, l), ErrNotBitmapLayer);
    EXPECT_EQ(s, nullptr);
    // The kind is put back so that TearDown destroys the layer as the bitmap layer it was created
    // as.
    l->kind = LayerKindBitmap;
}

}  // namespace
}  // namespace ql
