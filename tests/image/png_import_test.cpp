/*
 * Tests the PNG loader against images whose expected colours are computed here, and against
 * damaged or oversized files. A table of colour types and depths drives MakeFixture, which makes
 * samples, packs them for the writer and works out the RGBA result. The encoded file is then
 * loaded, compared sample by sample and converted to a surface. The damage tests start from one
 * valid file and change its bytes, repairing the chunk CRC where the fault must lie deeper than
 * the checksum. Live memory is compared around the decodes that could leave something allocated.
 */
#include "engine/image/png_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/memory.h"
#include "png_fixture.h"

namespace ql {
namespace {

using testing::Bytes;
using testing::DecodePng;
using testing::EncodePng;
using testing::PackScanlines;
using testing::RawImagePtr;

// PNG colour types.
constexpr int kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6;

constexpr int kWidth = 13;  // odd, so low bit depths end rows in a partial byte
constexpr int kHeight = 7;

struct FixtureCase {
    const char* name;
    int colorType;
    int bitDepth;
    bool transparency;  // a tRNS chunk
};

// Samples per pixel as stored in the file. Grey and palette images both have one, the latter's
// being an index, so a palette image still grows to 3 or 4 channels when loaded.
int FileChannels(int colorType) {
    switch (colorType) {
        case kRgb:
            return 3;
        case kGreyAlpha:
            return 2;
        case kRgba:
            return 4;
        default:
            return 1;
    }
}

// A fixture image: file samples, the palette and tRNS data, and the 8-bit RGBA every pixel
// must come out as, worked out here from the PNG rules rather than by libpng.
struct Fixture {
    // Holds raw pointers into rows, palette and paletteAlpha below. Moving a Fixture keeps them
    // valid, since the vectors hand over their buffers, but the layout of a copy would still point
    // into the original.
    PngLayout layout;
    Bytes rows;
    std::vector<uint16_t> samples;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> paletteAlpha;
    std::vector<uint8_t> expectedRgba;  // 4 bytes per pixel
    // Whether the loaded image must have four channels rather than three.
    bool expectAlpha = false;
};

// Gives a repeatable sample for one position, so a failure shows the same values on each run.
// Palette images get an index below paletteSize instead, because an arbitrary value could point
// past the palette.
uint16_t SampleAt(int x, int y, int c, int bitDepth, int paletteSize) {
    const uint32_t spread = static_cast<uint32_t>(x * 7919 + y * 104729 + c * 15485863 + 12345);
    // On this 13 x 7 image x + 3 * y runs from 0 to 12 + 18 = 30, so small palettes are used in
    // full and one of 40 entries up to index 30.
    if (paletteSize > 0) return static_cast<uint16_t>((x + 3 * y) % paletteSize);
    // Keeps the low bitDepth bits. At 16 bits the mask is 0xFFFF, which the unsigned 32-bit shift
    // can form.
    return static_cast<uint16_t>(spread & ((1u << bitDepth) - 1));
}

// Grey of a low bit depth is widened by repeating its bits (0..max onto 0..255), 16-bit
// samples keep their high byte.
uint8_t ToEightBits(uint16_t v, int bitDepth) {
    if (bitDepth == 16) return static_cast<uint8_t>(v >> 8);
    // At 2 bits the value 2 gives 2 * 255 / 3 = 170, or 0xAA, the bits 10 four times over. At 8
    // bits the value is unchanged.
    return static_cast<uint8_t>(v * 255 / ((1 << bitDepth) - 1));
}

// Builds the palette first, as the samples depend on its size, then the samples, then the expected
// colours from both. The layout is filled last, once the vectors it points into have stopped
// growing.
Fixture MakeFixture(const FixtureCase& c) {
    Fixture f;
    const int channels = FileChannels(c.colorType);
    int paletteSize = 0;
    if (c.colorType == kPalette) {
        paletteSize = 1 << c.bitDepth;
        // With 40 entries the red and green ramps stay within a byte, ending at 39 * 6 = 234 and
        // 255 - 39 * 5 = 60. The blue one wraps. An 8-bit image thus also has a palette shorter
        // than its depth allows.
        if (paletteSize > 40) paletteSize = 40;
        for (int i = 0; i < paletteSize; ++i) {
            f.palette.insert(f.palette.end(),
                             {static_cast<uint8_t>(i * 6), static_cast<uint8_t>(255 - i * 5),
                              static_cast<uint8_t>(i * 37)});
        }
        // tRNS shorter than the palette: the entries after it are opaque.
        if (c.transparency) {
            // Half the entries, rounded up: 2 of 4, or 20 of 40. Indices up to 30 occur in the
            // larger image, so it uses entries with and without a stored alpha.
            for (int i = 0; i < (paletteSize + 1) / 2; ++i) {
                // The first entry gets alpha 0, fully transparent, and the next ones 97 and 194;
                // later values wrap to a byte.
                f.paletteAlpha.push_back(static_cast<uint8_t>(i * 97));
            }
        }
    }
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int ch = 0; ch < channels; ++ch) {
                f.samples.push_back(SampleAt(x, y, ch, c.bitDepth, paletteSize));
            }
        }
    }
    // Points into the sample vector, so no sample may be added after this.
    const uint16_t* key = f.samples.data();  // the first pixel's colour is transparent
    for (size_t p = 0; p < f.samples.size() / channels; ++p) {
        const uint16_t* s = &f.samples[p * channels];
        uint8_t r, g, b, a = 255;
        if (c.colorType == kPalette) {
            r = f.palette[3 * s[0]];
            g = f.palette[3 * s[0] + 1];
            b = f.palette[3 * s[0] + 2];
            // An index past the end of the alpha list keeps the 255 set above.
            if (s[0] < f.paletteAlpha.size()) a = f.paletteAlpha[s[0]];
        } else if (c.colorType == kGrey || c.colorType == kGreyAlpha) {
            r = g = b = ToEightBits(s[0], c.bitDepth);
            if (c.colorType == kGreyAlpha) a = ToEightBits(s[1], c.bitDepth);
            // The key is compared with the sample at its file depth, not with the widened value.
            // At 16 bits, two greys that share a high byte both become the same 8-bit grey, yet
            // only the exact match is transparent. The colour itself is kept.
            if (c.transparency && s[0] == key[0]) a = 0;
        } else {
            r = ToEightBits(s[0], c.bitDepth);
            g = ToEightBits(s[1], c.bitDepth);
            b = ToEightBits(s[2], c.bitDepth);
            if (c.colorType == kRgba) a = ToEightBits(s[3], c.bitDepth);
            // All three samples must match the key; a pixel that shares only its red stays opaque.
            if (c.transparency && s[0] == key[0] && s[1] == key[1] && s[2] == key[2]) a = 0;
        }
        f.expectedRgba.insert(f.expectedRgba.end(), {r, g, b, a});
    }
    // A tRNS chunk gives the whole image an alpha channel, even though only some pixels are
    // transparent.
    f.expectAlpha = c.transparency || c.colorType == kGreyAlpha || c.colorType == kRgba;

    f.rows = PackScanlines(f.samples, kWidth, kHeight, channels, c.bitDepth);
    f.layout.width = kWidth;
    f.layout.height = kHeight;
    f.layout.colorType = c.colorType;
    f.layout.bitDepth = c.bitDepth;
    f.layout.rows = f.rows.data();
    // PackScanlines adds nothing between rows, so the total divides evenly by the height.
    f.layout.rowBytes = static_cast<int32_t>(f.rows.size() / kHeight);
    if (c.colorType == kPalette) {
        f.layout.palette = f.palette.data();
        f.layout.paletteSize = paletteSize;
        f.layout.paletteAlpha = f.paletteAlpha.data();
        f.layout.paletteAlphaSize = static_cast<int32_t>(f.paletteAlpha.size());
    } else if (c.transparency) {
        f.layout.hasTransparentColour = true;
        // The key is given at the file's own depth, like the samples. Grey images use the red
        // field for it and leave the other two at 0.
        f.layout.transparentRed = key[0];
        f.layout.transparentGreen = c.colorType == kRgb ? key[1] : 0;
        f.layout.transparentBlue = c.colorType == kRgb ? key[2] : 0;
    }
    return f;
}

// Covers the depths PNG allows for each colour type. The types with an alpha channel have no tRNS
// case, because the format forbids that chunk there.
const FixtureCase kFixtureCases[] = {
    {"grey1", kGrey, 1, false},
    {"grey2", kGrey, 2, false},
    {"grey4", kGrey, 4, false},
    {"grey8", kGrey, 8, false},
    {"grey16", kGrey, 16, false},
    {"grey1_trns", kGrey, 1, true},
    {"grey2_trns", kGrey, 2, true},
    {"grey4_trns", kGrey, 4, true},
    {"grey8_trns", kGrey, 8, true},
    {"grey16_trns", kGrey, 16, true},
    {"grey_alpha8", kGreyAlpha, 8, false},
    {"grey_alpha16", kGreyAlpha, 16, false},
    {"palette1", kPalette, 1, false},
    {"palette2", kPalette, 2, false},
    {"palette4", kPalette, 4, false},
    {"palette8", kPalette, 8, false},
    {"palette2_trns", kPalette, 2, true},
    {"palette8_trns", kPalette, 8, true},
    {"rgb8", kRgb, 8, false},
    {"rgb16", kRgb, 16, false},
    {"rgb8_trns", kRgb, 8, true},
    {"rgb16_trns", kRgb, 16, true},
    {"rgba8", kRgba, 8, false},
    {"rgba16", kRgba, 16, false},
};

class PngFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

// Checks the loader's output in both forms: the raw record with its 3 or 4 channels, and the
// surface made from it, which has an alpha for each pixel in either case.
TEST_P(PngFixtureTest, ArrivesAsEightBitRgbOrRgbaAndConvertsToTheSameColours) {
    const Fixture f = MakeFixture(GetParam());
    const Bytes file = EncodePng(f.layout);
    ASSERT_FALSE(file.empty());
    // Read before decoding, and compared after the inner block has destroyed the image, so
    // whatever the loader or the conversion failed to free shows as a difference.
    const int32_t liveBefore = MemLiveBytes();
    {
        RawImagePtr image = DecodePng(file);
        ASSERT_NE(image, nullptr);
        const int channels = f.expectAlpha ? 4 : 3;
        EXPECT_EQ(image->refCount, 1);
        EXPECT_EQ(image->format, 0);
        EXPECT_EQ(image->bitsPerChannel, 8);
        EXPECT_EQ(image->channels, channels);
        EXPECT_EQ(image->hasAlpha, f.expectAlpha ? 1 : 0);
        EXPECT_EQ(image->width, kWidth);
        EXPECT_EQ(image->height, kHeight);
        EXPECT_EQ(image->rowStride, kWidth * channels);  // rows without gaps

        Surface* surface = nullptr;
        ASSERT_EQ(SurfaceFromRawImage(&surface, image.get()), ResultOk);
        EXPECT_EQ(surface->blendMode, f.expectAlpha ? BlendAlpha : BlendCopy);
        for (int p = 0; p < kWidth * kHeight; ++p) {
            // The expected data has 4 bytes per pixel even when the image has 3, so the two
            // positions advance by different steps.
            const uint8_t* want = &f.expectedRgba[4 * p];
            const uint8_t* got = image->pixels + p * channels;
            for (int ch = 0; ch < channels; ++ch) {
                ASSERT_EQ(got[ch], want[ch]) << "pixel " << p << " sample " << ch;
            }
            // Includes the alpha, which the loop above leaves out for 3 channels; there it must be
            // 255.
            const Pixel argb = PackArgb(want[3], want[0], want[1], want[2]);
            ASSERT_EQ(surface->pixels[p], argb) << "pixel " << p;
        }
        SurfaceDestroy(surface);
    }
    EXPECT_EQ(MemLiveBytes(), liveBefore);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(EveryColourTypeAndDepth, PngFixtureTest,
                         ::testing::ValuesIn(kFixtureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Encodes the same layout twice, with and without interlacing, and compares the decoded bytes. The
// cases mix samples below, at and above one byte, since interlacing regroups the pixels of a row.
TEST(PngImport, InterlacedFileGivesTheSameImageAsItsPlainTwin) {
    const FixtureCase cases[] = {{"grey2", kGrey, 2, false},
                                 {"palette4_trns", kPalette, 4, true},
                                 {"rgb16_trns", kRgb, 16, true},
                                 {"rgba8", kRgba, 8, false}};
    for (const FixtureCase& c : cases) {
        Fixture f = MakeFixture(c);
        const Bytes plainFile = EncodePng(f.layout);
        f.layout.interlaced = true;
        const Bytes interlacedFile = EncodePng(f.layout);
        // Shows that the flag reached the file; without this, two plain files would pass the rest
        // of the test.
        ASSERT_NE(plainFile, interlacedFile) << c.name;
        RawImagePtr plain = DecodePng(plainFile);
        RawImagePtr interlaced = DecodePng(interlacedFile);
        ASSERT_TRUE(plain && interlaced) << c.name;
        ASSERT_EQ(interlaced->channels, plain->channels) << c.name;
        ASSERT_EQ(interlaced->rowStride, plain->rowStride) << c.name;
        // Counts whole rows by stride. The strides were just found equal, so the count holds for
        // both images.
        const size_t bytes = static_cast<size_t>(plain->rowStride) * kHeight;
        EXPECT_EQ(std::vector<uint8_t>(interlaced->pixels, interlaced->pixels + bytes),
                  std::vector<uint8_t>(plain->pixels, plain->pixels + bytes))
            << c.name;
    }
}

Bytes ValidRgbaFile() {
    // The layout points into the temporary fixture, which lives until the end of this full
    // expression, so EncodePng still reads valid rows.
    return EncodePng(MakeFixture({"rgba8", kRgba, 8, false}).layout);
}

// Reads a chunk's length when given the offset from FindChunk. The four bytes must be inside the
// file.
uint32_t BigEndianAt(const Bytes& b, long at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Overwrites the size in the header: the chunk's data starts 8 bytes after its length field, with
// the width first and the height 4 bytes later. The CRC is then renewed, so the loader meets the
// false size and not a checksum error.
void SetIhdrSize(Bytes* file, uint32_t width, uint32_t height) {
    const long ihdr = testing::FindChunk(*file, "IHDR");
    for (int i = 0; i < 4; ++i) {
        (*file)[ihdr + 8 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        (*file)[ihdr + 12 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    testing::FixChunkCrc(file, ihdr);
}

struct DamageCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work only
    // on the file they are given.
    void (*damage)(Bytes*);
};

// Offsets are counted from a chunk's length field, with its data 8 bytes further on. In the header
// CRC case 8 + 4 + 4 + 13 = 29 skips the signature, length, type and header data and lands on the
// first CRC byte.
const DamageCase kDamageCases[] = {
    {"empty file", [](Bytes* f) { f->clear(); }},
    {"cut in the signature", [](Bytes* f) { f->resize(5); }},
    {"cut in the header", [](Bytes* f) { f->resize(20); }},
    {"cut in the image data",
     [](Bytes* f) {
         const long idat = testing::FindChunk(*f, "IDAT");
         // Keeps half of the chunk's data. The length is read as an argument, before resize cuts
         // the file.
         f->resize(idat + 8 + BigEndianAt(*f, idat) / 2);
     }},
    {"cut in the image data's CRC",
     [](Bytes* f) {
         const long idat = testing::FindChunk(*f, "IDAT");
         // Keeps all the data and 2 of the 4 CRC bytes, so the file ends inside the checksum.
         f->resize(idat + 8 + BigEndianAt(*f, idat) + 2);
     }},
    {"bad signature", [](Bytes* f) { (*f)[1] ^= 0x20; }},
    {"header CRC wrong", [](Bytes* f) { (*f)[8 + 4 + 4 + 13] ^= 1; }},
    {"image data CRC wrong",
     [](Bytes* f) { (*f)[testing::FindChunk(*f, "IDAT") + 8 + 3] ^= 0x55; }},
    {"compressed data damaged, CRC right",
     [](Bytes* f) {
         const long idat = testing::FindChunk(*f, "IDAT");
         // Skips the 2-byte zlib header and alters the compressed bytes after it. With the CRC
         // renewed below, the checksum no longer gives the damage away and it is left to
         // decompression to notice.
         for (int i = 0; i < 6; ++i) (*f)[idat + 8 + 2 + i] ^= 0xA5;
         testing::FixChunkCrc(f, idat);
     }},
    {"width 0", [](Bytes* f) { SetIhdrSize(f, 0, kHeight); }},
    {"1000000 x 1000000", [](Bytes* f) { SetIhdrSize(f, 1000000, 1000000); }},
};

TEST(PngImport, DamagedFilesGiveNoneAndKeepNothing) {
    const Bytes valid = ValidRgbaFile();
    // The undamaged file must load first; otherwise the refusals below would prove nothing.
    ASSERT_NE(DecodePng(valid), nullptr);
    for (const DamageCase& c : kDamageCases) {
        // Each case damages its own copy, so the faults do not add up.
        Bytes file = valid;
        c.damage(&file);
        const int32_t liveBefore = MemLiveBytes();
        EXPECT_EQ(DecodePng(file), nullptr) << c.what;
        EXPECT_EQ(MemLiveBytes(), liveBefore) << c.what;
    }
}

TEST(PngImport, SampleBufferBeyond32BitsIsRefusedBeforeDecoding) {
    // Real image data for two rows of 65536 RGBA pixels, under a header that claims 16384 or
    // 16385 rows: the buffer would need 2^32 bytes or more, which a 32-bit product wraps to 0
    // or to a single row that the decoder's second row would overrun.
    PngLayout layout;
    layout.width = 65536;
    layout.height = 2;
    const Bytes rows(static_cast<size_t>(layout.width) * 4 * layout.height, 0x5A);
    // Colour type and depth keep the layout's defaults; 4 bytes per pixel match 8-bit RGBA.
    layout.rows = rows.data();
    layout.rowBytes = layout.width * 4;
    // Limits that let the header through, so that the product check itself is reached.
    const PngLimits generous{65536, 16385};
    const Bytes wide = EncodePng(layout);
    // With its true height of 2 the file loads under the same limits, so neither the width nor the
    // image data can explain the refusals below.
    ASSERT_NE(testing::DecodePngWithin(wide, generous), nullptr);
    // A row takes 65536 * 4 = 2^18 bytes, so 16384 rows come to exactly 2^32, and 16385 to one row
    // more.
    for (uint32_t height : {16384u, 16385u}) {
        Bytes file = wide;
        SetIhdrSize(&file, 65536, height);
        const int32_t liveBefore = MemLiveBytes();
        EXPECT_EQ(testing::DecodePngWithin(file, generous), nullptr) << height;
        EXPECT_EQ(MemLiveBytes(), liveBefore) << height;
    }
}

TEST(PngImport, ChunksAfterTheImageDataAreNotRead) {
    Bytes file = ValidRgbaFile();
    const long iend = testing::FindChunk(file, "IEND");
    ASSERT_GT(iend, 0);
    // IEND has no data, so its CRC follows the length and type directly, at offset 8.
    file[iend + 8] ^= 0xFF;  // IEND's CRC: only png_read_end would notice
    EXPECT_NE(DecodePng(file), nullptr);
}

TEST(PngImport, NoStreamGivesNone) {
    EXPECT_EQ(RawImageLoadPng(nullptr), nullptr);
}

TEST(PngImport, TransformedHeaderChecksPrintTheFirstFailureOnly) {
    struct Case {
        int32_t bitDepth, colorType, channels;
        bool passes;
        const char* message;
    };
    // Some rows break several rules to fix the order of the checks: depth, then colour type, then
    // channels. The case {16, 0, 1} breaks all three and must report only the depth; {8, 3, 1}
    // breaks the last two and must report only the colour type.
    const Case cases[] = {
        {8, 2, 3, true, ""},
        {8, 6, 4, true, ""},
        {16, 0, 1, false, "Bits per channel of transformed PNG is 16, not 8."},
        {4, 2, 3, false, "Bits per channel of transformed PNG is 4, not 8."},
        {8, 3, 1, false, "Transformed PNG not RGB or RGBA."},
        {8, 4, 2, false, "Transformed PNG not RGB or RGBA."},
        {8, 2, 2, false, "Transformed PNG has 2 channels, must be 3 or 4."},
        {8, 6, 5, false, "Transformed PNG has 5 channels, must be 3 or 4."},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        const bool passed = PngCheckTransformedHeader(c.bitDepth, c.colorType, c.channels);
        // Moves the text from the stdio buffer to the captured output before it is read back.
        std::fflush(stdout);
        // Compares the whole output, so a second message or an added line break would fail too.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(passed, c.passes) << c.message;
    }
}

}  // namespace
}  // namespace ql
