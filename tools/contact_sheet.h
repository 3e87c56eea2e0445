// The contact sheet: every shot of a run on one picture, each over a checkerboard (so that its
// transparency shows) with its label below it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ql {

// Sheets above this many pixels are refused before a run starts.
inline constexpr int64_t kSheetMaxPixels = int64_t{1} << 26;

inline constexpr uint32_t kSheetBackground = 0xFF404040;
inline constexpr uint32_t kSheetLabelColour = 0xFFF0F0F0;
inline constexpr uint32_t kSheetCheckerLight = 0xFFFFFFFF;
inline constexpr uint32_t kSheetCheckerDark = 0xFFCCCCCC;
inline constexpr int32_t kSheetCheckerSquare = 8;

// The label of a shot: "NAME  TIME ms".
std::string ContactSheetLabel(const std::string& name, uint32_t time);

// Where one shot's frame and label lie on the sheet.
struct SheetCell {
    int32_t frameLeft;
    int32_t frameTop;
    int32_t labelLeft;
    int32_t labelTop;
};

class ContactSheet {
  public:
    // A sheet with one cell per shot, in rows of as many cells as fit in about 1600 pixels;
    // cells are as wide as the widest of `labels` needs.
    ContactSheet(const std::vector<std::string>& labels, int32_t frameWidth, int32_t frameHeight);

    // Size of the sheet such a call would make, for the check before a run.
    static int64_t PixelCount(const std::vector<std::string>& labels, int32_t frameWidth,
                              int32_t frameHeight);

    // Places shot `index` (a straight-alpha frame of the size given) and its label, which must
    // be no wider than the one given for it at construction.
    void Place(size_t index, const uint32_t* frame, const std::string& label);

    SheetCell Cell(size_t index) const;
    // Height of the rows that hold the first `count` cells (at least one row), for a run that
    // ended before all its shots.
    int32_t HeightFor(size_t count) const;
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }

  private:
    size_t count_;
    int32_t frameWidth_;
    int32_t frameHeight_;
    int32_t cellWidth_ = 0;
    int32_t columns_ = 1;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace ql
