// The contact sheet: each shot in its own cell over the checkerboard, its label below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tools/contact_sheet.h"
#include "tools/label_font.h"

namespace ql {
namespace {

// The frame has to be wider than kSheetCheckerSquare, because the test reads the first dark square
// at that offset in the frame's top row.
constexpr int32_t kW = 16;
constexpr int32_t kH = 3;

// Pixels are stored row by row; the coordinates are not checked, so callers must stay inside the
// sheet. The cast makes the product size_t before it can outgrow 32 bits.
uint32_t At(const ContactSheet& sheet, int32_t x, int32_t y) {
    return sheet.Pixels()[static_cast<size_t>(y) * sheet.Width() + x];
}

bool AnyInRect(const ContactSheet& sheet, int32_t left, int32_t top, int32_t right,
               int32_t bottom, uint32_t value) {
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) {
            if (At(sheet, x, y) == value) return true;
        }
    }
    return false;
}

TEST(ContactSheet, ShowsEachShotOverTheCheckerboardWithItsLabel) {
    // White with zero alpha must let the checkerboard through, while the opaque red at the first
    // pixel must hide it.
    std::vector<uint32_t> first(kW * kH, 0x00FFFFFF);
    first[0] = 0xFFFF0000;
    std::vector<uint32_t> second(kW * kH, 0xFF00FF00);
    const std::vector<std::string> labels = {ContactSheetLabel("a", 0),
                                             ContactSheetLabel("b", 1230)};
    EXPECT_EQ(labels[1], "b  1230 ms");
    ContactSheet sheet(labels, kW, kH);
    sheet.Place(0, first.data(), labels[0]);
    sheet.Place(1, second.data(), labels[1]);

    const SheetCell a = sheet.Cell(0);
    const SheetCell b = sheet.Cell(1);
    EXPECT_EQ(At(sheet, a.frameLeft, a.frameTop), 0xFFFF0000u);
    EXPECT_EQ(At(sheet, a.frameLeft + 1, a.frameTop), kSheetCheckerLight);
    EXPECT_EQ(At(sheet, a.frameLeft + kSheetCheckerSquare, a.frameTop), kSheetCheckerDark);
    EXPECT_EQ(At(sheet, b.frameLeft, b.frameTop), 0xFF00FF00u);
    EXPECT_EQ(At(sheet, b.frameLeft + kW - 1, b.frameTop + kH - 1), 0xFF00FF00u);
    // The second cell starts beyond the first one's label, which is wider than its frame.
    EXPECT_TRUE(b.frameLeft >= a.frameLeft + LabelWidth(labels[1], 2) ||
                b.frameTop >= a.labelTop + kLabelGlyphHeight * 2);

    for (const SheetCell& cell : {a, b}) {
        EXPECT_GE(cell.labelTop, cell.frameTop + kH);
        // Text is drawn at twice the glyph size, and only the first 12 columns are searched, so
        // the label has to begin close to labelLeft.
        EXPECT_TRUE(AnyInRect(sheet, cell.labelLeft, cell.labelTop, cell.labelLeft + 12,
                              cell.labelTop + kLabelGlyphHeight * 2, kSheetLabelColour));
    }
    EXPECT_EQ(At(sheet, 0, 0), kSheetBackground);
    EXPECT_EQ(At(sheet, sheet.Width() - 1, sheet.Height() - 1), kSheetBackground);
    // The static count must agree with a real sheet of the same labels and frame size.
    EXPECT_EQ(ContactSheet::PixelCount(labels, kW, kH),
              int64_t{sheet.Width()} * sheet.Height());
}

TEST(ContactSheet, RowsWrapSoWideFramesStackDownwards) {
    const std::vector<std::string> labels(3, "x  0 ms");
    // Two frames of 700 fit side by side in less than 1700 pixels, but three would need at least
    // 2100, so the third starts a new row.
    ContactSheet sheet(labels, 700, 10);
    EXPECT_EQ(sheet.Cell(0).frameTop, sheet.Cell(1).frameTop);
    EXPECT_GT(sheet.Cell(1).frameLeft, sheet.Cell(0).frameLeft + 700);
    EXPECT_GT(sheet.Cell(2).frameTop, sheet.Cell(0).labelTop);
    EXPECT_EQ(sheet.Cell(2).frameLeft, sheet.Cell(0).frameLeft);
    EXPECT_LT(sheet.Width(), 1700);
    // A run that ended after two shots keeps only the first row.
    EXPECT_EQ(sheet.HeightFor(2), sheet.Cell(2).frameTop);
    EXPECT_EQ(sheet.HeightFor(3), sheet.Height());
    EXPECT_EQ(sheet.HeightFor(0), sheet.HeightFor(1));
}

TEST(LabelFont, DrawsKnownGlyphsAndABoxForOthersClippedToTheBuffer) {
    // "1" is a narrow glyph: its leftmost column is blank, unlike the box of an unknown mark.
    struct Case {
        const char* text;
        bool leftColumnLit;
    };
    for (const Case c : {Case{"1", false}, Case{"\x7f", true}, Case{"?", true}}) {
        SCOPED_TRACE(c.text);
        std::vector<uint32_t> pixels(5 * 7, 0);
        LabelDraw(pixels.data(), 5, 7, 0, 0, c.text, 1, 9);
        bool leftLit = false;
        for (int32_t y = 0; y < 7; ++y) leftLit |= pixels[y * 5] == 9;
        EXPECT_EQ(leftLit, c.leftColumnLit);
        EXPECT_NE(std::count(pixels.begin(), pixels.end(), 9u), 0);
    }
    // Of the 11 values, the first and last are guards around a 3 by 3 buffer. Drawing two doubled
    // glyphs from -2,-2 overruns it on every side, so a missing clip could change a guard.
    std::vector<uint32_t> guarded(3 * 3 + 2, 7);
    LabelDraw(guarded.data() + 1, 3, 3, -2, -2, "WW", 2, 9);
    EXPECT_EQ(guarded.front(), 7u);
    EXPECT_EQ(guarded.back(), 7u);
    // The gap column after the last glyph is not counted, hence the minus one before scaling.
    EXPECT_EQ(LabelWidth("ab", 2), (2 * kLabelAdvance - 1) * 2);
}

}  // namespace
}  // namespace ql
