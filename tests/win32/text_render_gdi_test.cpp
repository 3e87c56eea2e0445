// The GDI title text under the rule shared with the Linux build: UTF-8 through the wide calls,
// anything else as the system code page. Run with code page 936 and a Chinese face installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dock/text_render.h"

namespace ql {
namespace {

// Draws or measures short titles through the text functions and judges the result by size and
// pixel value. DrawCentred is the common path: it creates a font, measures, draws in the middle of
// a filled buffer, destroys the font and returns size and pixels together. The tests compare these
// pictures across encodings and backgrounds, or call the functions directly for clipping, bad
// arguments and the fallback to the code page.
constexpr char kHomeUtf8[] = "\xE4\xB8\xBB\xE9\xA1\xB5";  // 主页
constexpr char kHomeGbk[] = "\xD6\xF7\xD2\xB3";           // 主页 in code page 936
constexpr char kSongUtf8[] = "\xE5\xAE\x8B\xE4\xBD\x93";  // 宋体
constexpr char kSongGbk[] = "\xCB\xCE\xCC\xE5";

constexpr int32_t kWidth = 162;
constexpr int32_t kHeight = 28;
constexpr int32_t kCell = 14;

struct Drawn {
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    std::vector<uint32_t> pixels;
};

// Measuring has to come before drawing, as the position depends on the size: a text 28 wide and 14
// high starts at x 67, y 7. The background fills the buffer beforehand, so pixels the drawing
// leaves alone can be recognised.
Drawn DrawCentred(const char* face, const char* text, uint32_t background = 0) {
    TextFont* font = TextFontCreate(face, kCell, false);
    EXPECT_NE(font, nullptr);
    Drawn d;
    d.pixels.assign(kWidth * kHeight, background);
    TextMeasure(font, text, &d.textWidth, &d.textHeight);
    TextDraw(font, text, d.pixels.data(), kWidth, kHeight, (kWidth - d.textWidth) / 2,
             (kHeight - d.textHeight) / 2);
    TextFontDestroy(font);
    return d;
}

// A drawn pixel that equals the background is not counted, so the background must differ from the
// glyph colour.
int CountTouched(const std::vector<uint32_t>& pixels, uint32_t background) {
    int n = 0;
    for (const uint32_t p : pixels) n += p != background;
    return n;
}

TEST(TextRenderGdi, Utf8AndCodePageFormsOfOneTitleDrawTheSamePixels) {
    // Every pairing of the face and the text in either form gives one picture.
    const Drawn reference = DrawCentred(kSongUtf8, kHomeUtf8);
    EXPECT_EQ(reference.textHeight, kCell);
    EXPECT_GT(reference.textWidth, kCell);  // two ideographs, each about a cell wide
    // Without this floor the comparisons below would also pass if every picture were blank.
    EXPECT_GT(CountTouched(reference.pixels, 0), 20);
    for (const char* face : {kSongUtf8, kSongGbk}) {
        for (const char* text : {kHomeUtf8, kHomeGbk}) {
            const Drawn d = DrawCentred(face, text);
            EXPECT_EQ(d.textWidth, reference.textWidth);
            EXPECT_EQ(d.pixels, reference.pixels);
        }
    }
}

TEST(TextRenderGdi, GlyphsAreTwoColouredAndStayInsideTheirCell) {
    const Drawn d = DrawCentred(kSongUtf8, kHomeUtf8);
    const int32_t left = (kWidth - d.textWidth) / 2, top = (kHeight - d.textHeight) / 2;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = d.pixels[y * kWidth + x];
            if (p == 0) continue;
            // The top byte is masked out, so only the colour is required to be pure white.
            EXPECT_EQ(p & 0xFFFFFF, 0xFFFFFFu) << "anti-aliased pixel at " << x << "," << y;
            EXPECT_TRUE(x >= left && x < left + d.textWidth && y >= top && y < top + kCell)
                << "glyph pixel outside the cell at " << x << "," << y;
        }
    }
}

TEST(TextRenderGdi, UntouchedPixelsKeepTheirValue) {
    constexpr uint32_t kMarker = 0x12345678;
    const Drawn onZero = DrawCentred(kSongUtf8, kHomeUtf8);
    const Drawn onMarker = DrawCentred(kSongUtf8, kHomeUtf8, kMarker);
    for (size_t i = 0; i < onZero.pixels.size(); ++i) {
        // Where the run on zero drew something, both runs must agree, so glyph pixels do not
        // depend on what was beneath them. Everywhere else the marker must survive.
        EXPECT_EQ(onMarker.pixels[i], onZero.pixels[i] != 0 ? onZero.pixels[i] : kMarker);
    }
}

TEST(TextRenderGdi, TextOutsideTheBufferIsCutOff) {
    TextFont* font = TextFontCreate(kSongUtf8, kCell, false);
    ASSERT_NE(font, nullptr);
    struct Case {
        int32_t x, y;
        bool anyVisible;
    };
    // The hidden cases lie just past an edge or far away: x 162 is the first column outside, and y
    // -14 puts the cell's last row directly above the buffer. At x -14 the second ideograph is
    // still in view, and at x 155 the first 7 columns are.
    const Case cases[] = {{-1000, 0, false},   {kWidth, 0, false}, {0, -kCell, false},
                          {0, kHeight, false}, {-kCell, 0, true},  {kWidth - kCell / 2, 0, true}};
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels(kWidth * kHeight, 0);
        TextDraw(font, kHomeUtf8, pixels.data(), kWidth, kHeight, c.x, c.y);
        EXPECT_EQ(CountTouched(pixels, 0) > 0, c.anyVisible) << c.x << "," << c.y;
    }
    TextFontDestroy(font);
}

TEST(TextRenderGdi, BadArgumentsDrawNothing) {
    TextFont* font = TextFontCreate(kSongUtf8, kCell, true);
    ASSERT_NE(font, nullptr);
    std::vector<uint32_t> pixels(kWidth * kHeight, 0);
    // Each call spoils one argument and all share one buffer, so a single count afterwards covers
    // them.
    TextDraw(font, kHomeUtf8, pixels.data(), 0, kHeight, 0, 0);
    TextDraw(font, kHomeUtf8, pixels.data(), kWidth, -1, 0, 0);
    TextDraw(font, nullptr, pixels.data(), kWidth, kHeight, 0, 0);
    TextDraw(font, "", pixels.data(), kWidth, kHeight, 0, 0);
    TextDraw(nullptr, kHomeUtf8, pixels.data(), kWidth, kHeight, 0, 0);
    EXPECT_EQ(CountTouched(pixels, 0), 0);
    // Starting from -1 proves that the outputs are written even without a font.
    int32_t w = -1, h = -1;
    TextMeasure(nullptr, kHomeUtf8, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    TextMeasure(font, "", &w, &h);
    EXPECT_EQ(w, 0);
    // Empty text has no width but keeps the height of a line.
    EXPECT_EQ(h, kCell);
    TextFontDestroy(font);
}

TEST(TextRenderGdi, InvalidUtf8IsDrawnAsCodePageText) {
    // A lone lead byte is not UTF-8: it must not be dropped as an invalid sequence would be.
    int32_t w = 0, h = 0;
    TextFont* font = TextFontCreate("", kCell, false);
    ASSERT_NE(font, nullptr);
    // In UTF-8, D6 must be followed by a byte from 80 to BF, and F7 is not one. The whole text is
    // therefore read in the code page, where the pair is one ideograph and must add width to the
    // A.
    TextMeasure(font, "A\xD6\xF7", &w, &h);
    int32_t ascii = 0;
    TextMeasure(font, "A", &ascii, &h);
    EXPECT_GT(w, ascii);
    TextFontDestroy(font);
}

}  // namespace
}  // namespace ql
