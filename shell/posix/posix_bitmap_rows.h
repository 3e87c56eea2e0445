// Where the window's premultiplied bitmap may hold anything but zero, row by row. A present
// premultiplies a row only where the frame is not transparent or the bitmap still holds
// something: everywhere else both are nothing already, and the bitmap is left untouched.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/raster/row_extent.h"

namespace ql::posix {

class BitmapRows {
  public:
    // A bitmap of `height` rows of `width` pixels, all zero.
    void Reset(int32_t width, int32_t height);
    // For presenting columns [left, right) of row y, of a frame row that is transparent outside
    // `frame`: the columns to premultiply there (left ≥ right for none). Afterwards the row
    // holds nothing inside [left, right) beyond `frame`.
    RowExtent Present(int32_t y, int32_t left, int32_t right, RowExtent frame);

  private:
    int32_t width_ = 0;
    std::vector<RowExtent> held_;
};

}  // namespace ql::posix
