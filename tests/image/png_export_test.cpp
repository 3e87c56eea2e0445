/*
 * Tests the PNG writer in three ways: layouts PNG cannot store, a surface written to disk and read
 * back, and destinations that cannot be written. Refusals are seen through the fixture's
 * EncodePng, which turns a false result from the writer into an empty byte vector. The round trip
 * goes through the engine's own loader, so it covers writer, loader and surface conversion
 * together.
 */
#include "engine/image/png_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/image/png_import.h"
#include "png_fixture.h"

namespace ql {
namespace {

using testing::Bytes;
using testing::EncodePng;

TEST(PngExport, RefusesWhatPngCannotStore) {
    // 64 bytes are more than the largest case needs: two rows of 8 bytes.
    const std::vector<uint8_t> rows(64, 0);
    const uint8_t palette[3] = {1, 2, 3};
    const uint8_t alphas[2] = {0, 0};
    struct Case {
        const char* what;
        int32_t width, height, colorType, bitDepth, rowBytes;
        bool withPalette;
        int32_t paletteAlphaSize;
        bool colourKey;
    };
    // The base is a 2 x 2 image of 8-bit RGBA, whose rows need 2 * 4 = 8 bytes, and each case
    // departs from what PNG allows. The short row has 7 bytes, and the tRNS case gives two alphas
    // to a palette of one entry.
    const Case cases[] = {
        {"width 0", 0, 2, 6, 8, 8, false, 0, false},
        {"height 0", 2, 0, 6, 8, 8, false, 0, false},
        {"colour type 5", 2, 2, 5, 8, 8, false, 0, false},
        {"grey of 3 bits", 2, 2, 0, 3, 8, false, 0, false},
        {"RGB of 4 bits", 2, 2, 2, 4, 8, false, 0, false},
        {"palette of 16 bits", 2, 2, 3, 16, 8, true, 0, false},
        {"palette missing", 2, 2, 3, 8, 8, false, 0, false},
        {"tRNS longer than the palette", 2, 2, 3, 8, 8, true, 2, false},
        {"rows too short", 2, 2, 6, 8, 7, false, 0, false},
        {"colour key on RGBA", 2, 2, 6, 8, 8, false, 0, true},
    };
    // The layout is built anew for each case, so no setting carries over from the one before.
    for (const Case& c : cases) {
        PngLayout layout;
        layout.width = c.width;
        layout.height = c.height;
        layout.colorType = c.colorType;
        layout.bitDepth = c.bitDepth;
        layout.rows = rows.data();
        layout.rowBytes = c.rowBytes;
        layout.palette = c.withPalette ? palette : nullptr;
        layout.paletteSize = c.withPalette ? 1 : 0;
        layout.paletteAlpha = alphas;
        layout.paletteAlphaSize = c.paletteAlphaSize;
        layout.hasTransparentColour = c.colourKey;
        EXPECT_TRUE(EncodePng(layout).empty()) << c.what;
    }
}

TEST(PngExport, SurfaceRoundTripKeepsStraightAlphaAndChannelOrder) {
    Surface* s = nullptr;
    ASSERT_EQ(SurfaceCreate(&s, 3, 2), ResultOk);
    // A transparent pixel keeps its colour; nothing is premultiplied.
    const Pixel pixels[] = {0x00123456, 0x80FF0000, 0xFF00FF00, 0x010000FF, 0x7F7F7F7F, 0xFFFFFFFF};
    for (int i = 0; i < 6; ++i) s->pixels[i] = pixels[i];
    const std::string path = ::testing::TempDir() + "ql_export_round_trip.png";
    ASSERT_TRUE(PngWriteSurface(path.c_str(), s));
    SurfaceDestroy(s);

    // The loader takes an open stream, so the test opens and closes the file itself, and removes
    // it before the checks that could end the test early.
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    testing::RawImagePtr image(RawImageLoadPng(stream));
    std::fclose(stream);
    std::remove(path.c_str());
    ASSERT_NE(image, nullptr);
    Surface* back = nullptr;
    ASSERT_EQ(SurfaceFromRawImage(&back, image.get()), ResultOk);
    // Exact equality also covers the pixel of alpha 0: 0x00123456 must not come back as 0.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back->pixels[i], pixels[i]) << "pixel " << i;
    SurfaceDestroy(back);
}

TEST(PngExport, UnwritablePathFailsWithoutAFile) {
    Surface* s = nullptr;
    ASSERT_EQ(SurfaceCreate(&s, 1, 1), ResultOk);
    // Relies on this directory not existing, so that the file cannot be created.
    EXPECT_FALSE(PngWriteSurface("/nonexistent-dir/x.png", s));
    EXPECT_FALSE(PngWriteSurface(nullptr, s));
    EXPECT_FALSE(PngWriteSurface("/tmp/never.png", nullptr));
    SurfaceDestroy(s);
}

}  // namespace
}  // namespace ql
