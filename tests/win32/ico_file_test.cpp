// The icon file writer: what the resource compiler and the system's icon loader read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/ico_file.h"

namespace ql {
namespace {

// Reads back the bytes that IcoEncode returns: a 6-byte header, a 16-byte entry per image, then
// the images with their masks. Read16 and Read32 pick out little-endian fields, and OwnedSurface
// supplies pixels that tell their own position. The second test covers input that must give an
// empty result.
uint32_t Read16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8;
}
// Read16 returns an unsigned 32-bit value, so the upper half can be shifted by 16 without signed
// overflow.
uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
    return Read16(b, at) | Read16(b, at + 2) << 16;
}

struct OwnedSurface {
    explicit OwnedSurface(int side) {
        EXPECT_EQ(SurfaceCreate(&surface, side, side), ResultOk);
        // The low bits hold the pixel's index, so a stored value shows which source row and column
        // it came from.
        for (int i = 0; i < side * side; ++i) surface->pixels[i] = 0x80000000u | i;
    }
    ~OwnedSurface() { SurfaceDestroy(surface); }
    Surface* surface = nullptr;
};

TEST(IcoFile, DirectoryEntriesPointAtBottomUpImagesWithTheirMasks) {
    OwnedSurface big(48), small(16), odd(24);
    const std::vector<uint8_t> file = IcoEncode({big.surface, odd.surface, small.surface});
    ASSERT_GE(file.size(), 6u + 3 * 16);
    EXPECT_EQ(Read16(file, 0), 0u);
    EXPECT_EQ(Read16(file, 2), 1u);
    ASSERT_EQ(Read16(file, 4), 3u);
    size_t expectedOffset = 6 + 3 * 16;
    const int sides[] = {48, 24, 16};
    for (size_t k = 0; k < 3; ++k) {
        const int side = sides[k];
        const size_t entry = 6 + 16 * k;
        EXPECT_EQ(file[entry], side);
        EXPECT_EQ(file[entry + 1], side);
        EXPECT_EQ(Read16(file, entry + 6), 32u);
        // Mask rows hold one bit per pixel, padded to 4 bytes: side 24 needs 3 bytes and takes 4,
        // side 48 needs 6 and takes 8.
        const uint32_t maskRow = (side + 31) / 32 * 4;
        const uint32_t bytes = 40 + side * side * 4 + maskRow * side;
        EXPECT_EQ(Read32(file, entry + 8), bytes);
        // The reads below start from this offset, so a wrong one ends the test.
        ASSERT_EQ(Read32(file, entry + 12), expectedOffset);
        const size_t image = expectedOffset;
        EXPECT_EQ(Read32(file, image), 40u);
        EXPECT_EQ(Read32(file, image + 4), static_cast<uint32_t>(side));
        EXPECT_EQ(Read32(file, image + 8), static_cast<uint32_t>(2 * side));  // colour + mask
        EXPECT_EQ(Read16(file, image + 14), 32u);
        // The first stored row is the image's bottom row.
        EXPECT_EQ(Read32(file, image + 40), 0x80000000u | (side - 1) * side);
        // The last stored pixel is the right end of the top row: index 47 for side 48, whose
        // bottom row starts at 2256.
        EXPECT_EQ(Read32(file, image + 40 + (side * side - 1) * 4), 0x80000000u | (side - 1));
        expectedOffset += bytes;
    }
    EXPECT_EQ(file.size(), expectedOffset);
}

TEST(IcoFile, UnusableImagesGiveNoFile) {
    OwnedSurface good(16);
    Surface* wide = nullptr;
    ASSERT_EQ(SurfaceCreate(&wide, 32, 16), ResultOk);
    // One more than 256, the largest side an entry's size byte can express.
    Surface* huge = nullptr;
    ASSERT_EQ(SurfaceCreate(&huge, 257, 257), ResultOk);
    EXPECT_TRUE(IcoEncode({}).empty());
    EXPECT_TRUE(IcoEncode({good.surface, nullptr}).empty());
    EXPECT_TRUE(IcoEncode({wide}).empty());
    EXPECT_TRUE(IcoEncode({huge}).empty());
    SurfaceDestroy(wide);
    SurfaceDestroy(huge);
}

}  // namespace
}  // namespace ql
