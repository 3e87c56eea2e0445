/*
 * Lays out equal cells in a grid and paints frames with their labels into one pixel buffer.
 * Measure fixes the grid from the labels and frame size, both for the size check beforehand and
 * for the constructor, so the two agree. Place then fills cells in any order, finding each through
 * Cell, which HeightFor also uses to tell how much of the sheet is filled.
 */
#include "tools/contact_sheet.h"

#include <algorithm>

#include "engine/raster/blit.h"
#include "tools/label_font.h"

namespace ql {
namespace {

constexpr int32_t kMargin = 8;
constexpr int32_t kLabelGap = 4;
constexpr int32_t kLabelScale = 2;
constexpr int32_t kLabelHeight = kLabelGlyphHeight * kLabelScale;
constexpr int32_t kTargetSheetWidth = 1600;

struct Geometry {
    int32_t cellWidth;
    int32_t columns;
    int64_t width;
    int64_t height;
};

// Sizes are 64-bit so that a huge sheet can be measured before anything is allocated.
Geometry Measure(const std::vector<std::string>& labels, int32_t frameWidth, int32_t frameHeight) {
    int32_t cellWidth = std::max(frameWidth, 1);
    for (const std::string& label : labels) {
        cellWidth = std::max(cellWidth, LabelWidth(label, kLabelScale));
    }
    // At least one cell is counted even without labels, since the clamp below needs an upper bound
    // of 1 or more.
    const int32_t count = std::max<int32_t>(1, static_cast<int32_t>(labels.size()));
    // With 192-pixel cells, 1600 / 200 gives 8 columns and a sheet 1608 wide, the extra 8 being
    // the left margin. A cell too wide for the target still gets one column.
    const int32_t columns = std::clamp(kTargetSheetWidth / (cellWidth + kMargin), 1, count);
    const int32_t rows = (count + columns - 1) / columns;
    const int64_t cellHeight = int64_t{frameHeight} + kLabelGap + kLabelHeight;
    return Geometry{cellWidth, columns, kMargin + int64_t{columns} * (cellWidth + kMargin),
                    kMargin + rows * (cellHeight + kMargin)};
}

}  // namespace

std::string ContactSheetLabel(const std::string& name, uint32_t time) {
    return name + "  " + std::to_string(time) + " ms";
}

int64_t ContactSheet::PixelCount(const std::vector<std::string>& labels, int32_t frameWidth,
                                 int32_t frameHeight) {
    const Geometry geometry = Measure(labels, frameWidth, frameHeight);
    return geometry.width * geometry.height;
}

ContactSheet::ContactSheet(const std::vector<std::string>& labels, int32_t frameWidth,
                           int32_t frameHeight)
    : count_(labels.size()), frameWidth_(frameWidth), frameHeight_(frameHeight) {
    const Geometry geometry = Measure(labels, frameWidth, frameHeight);
    cellWidth_ = geometry.cellWidth;
    columns_ = geometry.columns;
    // Narrowing is sound only for sizes that passed the PixelCount check first.
    width_ = static_cast<int32_t>(geometry.width);
    height_ = static_cast<int32_t>(geometry.height);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kSheetBackground);
}

// Does no bounds check: HeightFor asks for a cell past the end.
SheetCell ContactSheet::Cell(size_t index) const {
    const int32_t column = static_cast<int32_t>(index) % columns_;
    const int32_t row = static_cast<int32_t>(index) / columns_;
    const int32_t left = kMargin + column * (cellWidth_ + kMargin);
    const int32_t top = kMargin + row * (frameHeight_ + kLabelGap + kLabelHeight + kMargin);
    return SheetCell{left, top, left, top + frameHeight_ + kLabelGap};
}

int32_t ContactSheet::HeightFor(size_t count) const {
    const int32_t cells = std::max<int32_t>(1, static_cast<int32_t>(count));
    const int32_t rows = (cells + columns_ - 1) / columns_;
    // The first cell of the row after the last used one starts where the used rows end.
    return std::min(height_, Cell(static_cast<size_t>(rows) * columns_).frameTop);
}

void ContactSheet::Place(size_t index, const uint32_t* frame, const std::string& label) {
    if (index >= count_) return;
    const SheetCell cell = Cell(index);
    for (int32_t y = 0; y < frameHeight_; ++y) {
        uint32_t* out = &pixels_[static_cast<size_t>(cell.frameTop + y) * width_ + cell.frameLeft];
        for (int32_t x = 0; x < frameWidth_; ++x) {
            // Squares are counted from the frame's own corner, so each frame starts on a light
            // one: x = 8, y = 0 is dark, x = 8, y = 8 light again.
            const bool dark = ((x / kSheetCheckerSquare) + (y / kSheetCheckerSquare)) % 2 == 1;
            const uint32_t checker = dark ? kSheetCheckerDark : kSheetCheckerLight;
            out[x] = BlendPixelOver(frame[static_cast<size_t>(y) * frameWidth_ + x], checker, 255);
        }
    }
    LabelDraw(pixels_.data(), width_, height_, cell.labelLeft, cell.labelTop, label,
              kLabelScale, kSheetLabelColour);
}

}  // namespace ql
