// Title text drawing with FreeType and fontconfig: face lookup, cell height, on/off pixels,
// clipping at the buffer's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dock/text_render.h"

namespace ql {
namespace {

// Lets the smart pointer release a font through TextFontDestroy, so a failed ASSERT that leaves a
// test early still frees it. unique_ptr skips the deleter when it holds null.
struct FontDeleter {
    void operator()(TextFont* f) const { TextFontDestroy(f); }
};
using FontPtr = std::unique_ptr<TextFont, FontDeleter>;

FontPtr Font(const char* face, int32_t height = 14, bool bold = false) {
    return FontPtr(TextFontCreate(face, height, bold));
}

int32_t Width(TextFont* font, const char* text) {
    // Starting at -1 keeps a measurement that was never written from passing as an empty width of
    // 0.
    int32_t w = -1, h = -1;
    TextMeasure(font, text, &w, &h);
    return w;
}

// The text drawn into a buffer of `width` × `height` pixels cleared to `background`.
std::vector<uint32_t> Drawn(TextFont* font, const char* text, int32_t width, int32_t height,
                            int32_t x, int32_t y, uint32_t background = 0) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), background);
    TextDraw(font, text, pixels.data(), width, height, x, y);
    return pixels;
}

// Counts pixels that differ from the background, so `background` must be the value the buffer was
// cleared to and must not be the text's own 0xFFFFFFFF.
int64_t Covered(const std::vector<uint32_t>& pixels, uint32_t background = 0) {
    return std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return p != background; });
}

TEST(TextRender, MissingFaceFallsBackToOneThatDrawsChinese) {
    for (const char* face : {"宋体", "No Such Face 7f3a", ""}) {
        SCOPED_TRACE(face);
        FontPtr font = Font(face);
        ASSERT_NE(font, nullptr);
        EXPECT_GT(Width(font.get(), "主页"), 20);
        EXPECT_GT(Covered(Drawn(font.get(), "主页", 60, 14, 0, 0)), 30);
    }
}

TEST(TextRender, HeightIsTheCellAndWidthTheSumOfAdvances) {
    for (int32_t cell : {12, 14, 28}) {
        FontPtr font = Font("宋体", cell);
        int32_t w = 0, h = 0;
        TextMeasure(font.get(), "我的文档", &w, &h);
        EXPECT_EQ(h, cell);
        // Exact doubling holds only if advances add up in whole pixels, with no rounding of the
        // total and no adjustment where the two halves meet.
        EXPECT_EQ(Width(font.get(), "我的文档我的文档"), 2 * w);
        EXPECT_EQ(Width(font.get(), ""), 0);
    }
    // Glyphs stay inside the cell they were sized for.
    FontPtr font = Font("宋体", 14);
    const std::vector<uint32_t> inCell = Drawn(font.get(), "音乐Mg", 80, 14, 0, 0);
    // At y = 13 the 14-pixel cell takes rows 13 to 26 of 40, leaving 13 free rows on either side.
    // A glyph spilling out of its cell would be counted here but cut off in the 14-row buffer,
    // making the counts differ.
    const std::vector<uint32_t> roomy = Drawn(font.get(), "音乐Mg", 80, 40, 0, 13);
    EXPECT_EQ(Covered(inCell), Covered(roomy));
}

TEST(TextRender, PixelsAreOnOrOffAndTheRestKeepTheirValue) {
    FontPtr font = Font("宋体");
    // Neither 0 nor the text's value, so a blended edge or a cleared cell background would show up
    // as a third value.
    const uint32_t background = 0x12345678;
    const std::vector<uint32_t> pixels =
        Drawn(font.get(), "收藏夹 Notes", 120, 20, 2, 3, background);
    EXPECT_GT(Covered(pixels, background), 40);
    for (uint32_t p : pixels) ASSERT_TRUE(p == background || p == 0xFFFFFFFF) << std::hex << p;
}

TEST(TextRender, BoldIsHeavier) {
    FontPtr regular = Font("宋体", 14, false);
    FontPtr bold = Font("宋体", 14, true);
    EXPECT_GT(Covered(Drawn(bold.get(), "系统设置", 100, 14, 0, 0)),
              Covered(Drawn(regular.get(), "系统设置", 100, 14, 0, 0)));
}

// Text placed partly outside the buffer shows exactly the part that falls inside.
TEST(TextRender, TextIsCutOffAtTheBuffersEdges) {
    FontPtr font = Font("宋体");
    const std::string text(40, 'W');
    const int32_t wide = Width(font.get(), text.c_str());
    ASSERT_GT(wide, 162);
    // Negative once the text is at least two pixels wider than the buffer, so both ends stick out.
    // With wide = 480, x is -159 and the buffer shows text columns 159 to 320.
    const int32_t x = (162 - wide) / 2;
    const std::vector<uint32_t> full = Drawn(font.get(), text.c_str(), wide + 20, 30, 0, 8);
    const std::vector<uint32_t> cut = Drawn(font.get(), text.c_str(), 162, 28, x, 7);
    for (int32_t y = 0; y < 28; ++y) {
        for (int32_t c = 0; c < 162; ++c) {
            // The full drawing sits one row lower (8 against 7) and starts at column 0 instead of
            // x, hence y + 1 and c - x.
            ASSERT_EQ(cut[y * 162 + c], full[(y + 1) * (wide + 20) + c - x]) << c << "," << y;
        }
    }
}

TEST(TextRender, MalformedTextReadsAsReplacementCharacters) {
    FontPtr font = Font("宋体");
    const char* const kTwo = "\xEF\xBF\xBD\xEF\xBF\xBD";
    struct Case {
        const char* text;
        const char* same;
    } const cases[] = {
        {"\xFF\xFE", kTwo},                            // bytes that start nothing
        {"\xE4\xB8", "\xEF\xBF\xBD"},                  // cut short by the end
        {"a\xC0\x80z", "a\xEF\xBF\xBD\xEF\xBF\xBDz"},  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD"},              // a surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Width(font.get(), c.text), Width(font.get(), c.same)) << c.text;
        // Equal widths alone could come from a different glyph with the same advance, so the
        // pixels are compared too.
        EXPECT_EQ(Drawn(font.get(), c.text, 40, 14, 0, 0), Drawn(font.get(), c.same, 40, 14, 0, 0));
    }
}

TEST(TextRender, NoFontMeasuresAndDrawsNothing) {
    int32_t w = -1, h = -1;
    TextMeasure(nullptr, "x", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(Covered(Drawn(nullptr, "x", 10, 10, 0, 0)), 0);
    // A zero height yields no font, and the null result is one that measuring and drawing accept,
    // as checked above.
    EXPECT_EQ(TextFontCreate("宋体", 0, false), nullptr);
}

}  // namespace
}  // namespace ql
