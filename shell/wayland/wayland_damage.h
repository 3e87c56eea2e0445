// What changed in the window since it was last committed, and what each of the window's
// buffers lacks of the window's picture. Only changed pixels are damaged and copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/foundation/geometry.h"

namespace ql::wayland {

// The rectangles presented since the last commit. Beyond kMaxRects they are kept as their
// bounding box: a few more pixels are damaged, the request count stays small.
class DamageList {
  public:
    static constexpr size_t kMaxRects = 16;

    void Add(const Rect16& rect);
    void Clear() { rects_.clear(); }
    bool Empty() const { return rects_.empty(); }
    const std::vector<Rect16>& Rects() const { return rects_; }
    // The bounding box of everything added; empty (all zero) when nothing was.
    Rect16 Bounds() const;

  private:
    std::vector<Rect16> rects_;
};

// The smallest rectangle holding both; an empty one adds nothing.
Rect16 RectHull(const Rect16& a, const Rect16& b);

}  // namespace ql::wayland
