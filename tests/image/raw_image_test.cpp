/*
 * Tests the life of a raw image record and its conversion to a surface. Records are made over
 * buffers the tests own, with a callback that logs the return of the pixels instead of freeing
 * them. The fixture clears that log and notes the live memory before each test, then checks
 * afterwards that nothing is left. The conversion tests check pixel order, alpha, row padding and
 * the error codes, using a marker pointer to see whether the out parameter was written.
 */
#include "engine/image/raw_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/memory.h"

namespace ql {
namespace {

struct ReleaseLog {
    int calls = 0;
    uint8_t* pixels = nullptr;
    uint32_t arg = 0;
};
// Global because the release callback is a plain function given only the pixels and a 32-bit
// argument, with no room for a pointer to the test.
ReleaseLog g_release;

void RecordRelease(uint8_t* pixels, uint32_t arg) {
    ++g_release.calls;
    g_release.pixels = pixels;
    g_release.arg = arg;
}

class RawImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_release = {};
        // Taken before the test body runs, so whatever the body allocates and does not free shows
        // up in TearDown.
        liveBefore_ = MemLiveBytes();
    }
    // Every record made in a test is gone by its end.
    void TearDown() override { EXPECT_EQ(MemLiveBytes(), liveBefore_); }

    // Pixel storage owned by the fixture; the release callback must not free it.
    uint8_t samples_[64] = {};
    int32_t liveBefore_ = 0;
};

TEST_F(RawImageTest, CreateRefusesBadArgumentsAndLeavesTheBufferWithTheCaller) {
    struct Case {
        const char* what;
        bool pixels;
        int32_t format, bits, width, height;
    };
    const Case cases[] = {
        {"no pixels", false, 0, 8, 2, 2}, {"format 1", true, 1, 8, 2, 2},
        {"16 bits", true, 0, 16, 2, 2},   {"width 0", true, 0, 8, 0, 2},
        {"height 0", true, 0, 8, 2, 0},   {"negative width", true, 0, 8, -3, 2},
    };
    for (const Case& c : cases) {
        // The fixed arguments are acceptable on their own: alpha present, a stride of 8 for two
        // RGBA pixels, and a callback. Each refusal therefore comes from the value the case names.
        RawImage* image = RawImageCreate(c.pixels ? samples_ : nullptr, c.format, 1, c.bits,
                                         c.width, c.height, 8, RecordRelease, 7);
        EXPECT_EQ(image, nullptr) << c.what;
        // A refused call must not run the callback, since the caller still owns the buffer and
        // would otherwise lose it twice.
        EXPECT_EQ(g_release.calls, 0) << c.what;
    }
}

TEST_F(RawImageTest, CreateFillsTheRecordAndDerivesChannelsFromTheAlphaFlag) {
    struct Case {
        uint8_t hasAlpha;
        int32_t channels;
        uint8_t storedFlag;
    };
    // A flag of 2 must be stored as 1: any nonzero value counts as alpha and gives 4 channels.
    for (const Case c : {Case{0, 3, 0}, Case{1, 4, 1}, Case{2, 4, 1}}) {
        // Three RGB pixels need only 9 bytes, so a stored stride of 12 shows that the given value
        // is kept and not recomputed.
        RawImage* image = RawImageCreate(samples_, 0, c.hasAlpha, 8, 3, 2, 12, RecordRelease, 9);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->refCount, 1);
        EXPECT_EQ(image->format, 0);
        EXPECT_EQ(image->channels, c.channels);
        EXPECT_EQ(image->hasAlpha, c.storedFlag);
        EXPECT_EQ(image->bitsPerChannel, 8);
        EXPECT_EQ(image->width, 3);
        EXPECT_EQ(image->height, 2);
        EXPECT_EQ(image->rowStride, 12);
        EXPECT_EQ(image->pixels, samples_);
        EXPECT_EQ(image->auxA, 0);
        EXPECT_EQ(image->auxB, 0);
        EXPECT_EQ(image->finalHook, nullptr);
        EXPECT_EQ(image->finalHookArg, 0u);
        RawImageRelease(image);
    }
}

TEST_F(RawImageTest, LastReleaseHandsThePixelsBackExactlyOnce) {
    RawImage* image = RawImageCreate(samples_, 0, 1, 8, 2, 2, 8, RecordRelease, 0xABCD);
    ASSERT_NE(image, nullptr);
    // Stands for a second owner by setting the count directly. The first release must then only
    // lower it, and the record stays readable for the check that follows.
    image->refCount = 2;
    RawImageRelease(image);
    EXPECT_EQ(image->refCount, 1);
    EXPECT_EQ(g_release.calls, 0);

    RawImageRelease(image);
    EXPECT_EQ(g_release.calls, 1);
    EXPECT_EQ(g_release.pixels, samples_);
    // The argument given at creation must reach the callback unchanged.
    EXPECT_EQ(g_release.arg, 0xABCDu);
}

TEST_F(RawImageTest, ReleaseIgnoresNoneAndRecordsWithoutReferences) {
    RawImageRelease(nullptr);
    // Counts of 0 and below mean that nobody holds the record, so a release must change neither
    // the count nor the pixels.
    for (int32_t count : {0, -1}) {
        RawImage record{};
        record.refCount = count;
        record.pixels = samples_;
        record.releasePixels = RecordRelease;
        RawImageRelease(&record);  // a stack record: freeing it would crash
        EXPECT_EQ(record.refCount, count);
    }
    EXPECT_EQ(g_release.calls, 0);
}

struct HookLog {
    int calls = 0;
    RawImage* image = nullptr;
    uint32_t arg = 0;
};
// Not cleared by the fixture, so a test that uses the hook resets it itself.
HookLog g_hook;

void RecordHook(RawImage* image, uint32_t arg) {
    ++g_hook.calls;
    g_hook.image = image;
    g_hook.arg = arg;
}

// With a final hook set, the last release passes the record on with its count still at 1, and
// neither the pixels nor the record are freed. Whoever receives it must release it later, as the
// end of this test does.
TEST_F(RawImageTest, FinalHookReceivesTheLastReferenceInsteadOfTheRecordBeingFreed) {
    g_hook = {};
    RawImage* image = RawImageCreate(samples_, 0, 0, 8, 2, 2, 6, RecordRelease, 0);
    ASSERT_NE(image, nullptr);
    image->finalHook = RecordHook;
    image->finalHookArg = 42;
    RawImageRelease(image);
    EXPECT_EQ(g_hook.calls, 1);
    EXPECT_EQ(g_hook.image, image);
    EXPECT_EQ(g_hook.arg, 42u);
    EXPECT_EQ(g_release.calls, 0);
    EXPECT_EQ(image->refCount, 1);  // still readable: the hook owns it now

    image->finalHook = nullptr;  // as its owner, let the record go the ordinary way
    RawImageRelease(image);
    // With the hook cleared, the same call gives the pixels back, and TearDown confirms that the
    // record is gone as well.
    EXPECT_EQ(g_release.calls, 1);
}

struct SurfaceDeleter {
    void operator()(Surface* s) const { SurfaceDestroy(s); }
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceDeleter>;

// A value that is neither null nor a real surface, so an untouched out parameter can be told from
// one set to null. It must never be dereferenced or destroyed.
Surface* const kUntouched = reinterpret_cast<Surface*>(0x1);

SurfacePtr Convert(RawImage* image) {
    Surface* out = kUntouched;
    EXPECT_EQ(SurfaceFromRawImage(&out, image), ResultOk);
    // Turns the marker into null, so that the deleter is never handed an address that was not
    // allocated.
    return SurfacePtr(out == kUntouched ? nullptr : out);
}

TEST_F(RawImageTest, RgbaSamplesBecomeStraightArgbDrawnWithAlpha) {
    // Two rows with a stride wider than the samples: the padding must never be read.
    std::vector<uint8_t> rgba = {0x10, 0x20, 0x30, 0x80, 0xFF, 0x00, 0x7F, 0x00, 0xEE, 0xEE,
                                 0x01, 0x02, 0x03, 0xFF, 0xAA, 0xBB, 0xCC, 0x01, 0xEE, 0xEE};
    // Two RGBA pixels take 8 bytes and the stride is 10, leaving two bytes of 0xEE per row. There
    // is no release callback because the vector keeps the buffer.
    RawImage* image = RawImageCreate(rgba.data(), 0, 1, 8, 2, 2, 10, nullptr, 0);
    ASSERT_NE(image, nullptr);
    // Values set after creation, to show that the conversion carries them over to the surface.
    image->auxA = -5;
    image->auxB = 77;
    SurfacePtr s = Convert(image);
    RawImageRelease(image);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 2);
    EXPECT_EQ(s->height, 2);
    EXPECT_EQ(s->blendMode, BlendAlpha);
    EXPECT_EQ(s->opacity, 255);
    EXPECT_EQ(s->filter, FilterNearest);
    EXPECT_EQ(s->auxA, -5);
    EXPECT_EQ(s->auxB, 77);
    // The bytes 10 20 30 80 become 0x80102030: alpha moves to the top and the colours keep their
    // order. The second pixel has alpha 0 and still keeps its colour.
    const Pixel expected[] = {0x80102030, 0x00FF007F, 0xFF010203, 0x01AABBCC};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s->pixels[i], expected[i]) << "pixel " << i;
}

TEST_F(RawImageTest, RgbSamplesBecomeOpaqueArgbDrawnByCopy) {
    // Two RGB pixels take 6 of the 8 bytes in a row, and the rest is padding.
    std::vector<uint8_t> rgb = {0x10, 0x20, 0x30, 0x00, 0x00, 0x00, 0xEE, 0xEE,
                                0xFF, 0xFE, 0xFD, 0x40, 0x50, 0x60, 0xEE, 0xEE};
    RawImage* image = RawImageCreate(rgb.data(), 0, 0, 8, 2, 2, 8, nullptr, 0);
    ASSERT_NE(image, nullptr);
    SurfacePtr s = Convert(image);
    RawImageRelease(image);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->blendMode, BlendCopy);
    // The source has no alpha, so each pixel gets 0xFF, black included.
    const Pixel expected[] = {0xFF102030, 0xFF000000, 0xFFFFFEFD, 0xFF405060};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s->pixels[i], expected[i]) << "pixel " << i;
}

TEST_F(RawImageTest, ConversionFailuresLeaveTheOutParameterAlone) {
    // 98304 bytes serve both shapes: one row of 32768 RGB pixels, or 32768 rows of one pixel with
    // a stride of 3.
    static uint8_t row[32768 * 3] = {};
    RawImage* wide = RawImageCreate(row, 0, 0, 8, 32768, 1, 32768 * 3, nullptr, 0);
    RawImage* tall = RawImageCreate(row, 0, 0, 8, 1, 32768, 3, nullptr, 0);
    RawImage* deep = RawImageCreate(row, 0, 0, 8, 1, 1, 3, nullptr, 0);
    ASSERT_TRUE(wide && tall && deep);
    // Changed after creation because RawImageCreate refuses 16 bits; this is how the conversion's
    // own depth check is reached. The depth is put back before the record is released.
    deep->bitsPerChannel = 16;
    struct Case {
        const char* what;
        const RawImage* image;
        ResultCode code;
    };
    const Case cases[] = {{"no image", nullptr, ErrBadImage},
                          {"16-bit samples", deep, ErrBadImage},
                          {"width 32768", wide, ErrBadSize},
                          {"height 32768", tall, ErrBadSize}};
    for (const Case& c : cases) {
        Surface* out = kUntouched;
        EXPECT_EQ(SurfaceFromRawImage(&out, c.image), c.code) << c.what;
        EXPECT_EQ(out, kUntouched) << c.what;
    }
    // The image is too wide as well, so this also shows that a missing out parameter is reported
    // ahead of a bad size.
    EXPECT_EQ(SurfaceFromRawImage(nullptr, wide), ErrNoSurface);
    RawImageRelease(wide);
    RawImageRelease(tall);
    deep->bitsPerChannel = 8;
    RawImageRelease(deep);
}

}  // namespace
}  // namespace ql
