#include "tools/app_icon_painter.h"

#include "tools/skin_painter.h"

namespace ql::skin {

// A blue tile with a row of three icons standing on a shelf, on a 48-unit design grid.
Surface* PaintAppIcon(int side) {
    Surface* s = nullptr;
    if (SurfaceCreate(&s, side, side) != ResultOk) return nullptr;
    const float k = side / 48.0f;
    const Shape tile = RoundRect(2 * k, 2 * k, 46 * k, 46 * k, 9 * k);
    FillShape(s, tile, VerticalGradient(2 * k, 0xFF7FD0FF, 46 * k, 0xFF1F58C6));
    FillShape(s, RoundRect(7 * k, 31 * k, 41 * k, 37 * k, 2 * k), Solid(0xFFE8F2FF));
    const Pixel tints[] = {0xFFFFB347, 0xFFFFFFFF, 0xFF6FE6CF};
    for (int i = 0; i < 3; ++i) {
        const float left = (9 + 11 * i) * k;
        const float grow = i == 1 ? 3 * k : 0;  // the middle icon is magnified
        FillShape(s,
                  RoundRect(left - grow / 2, 20 * k - grow, left + 8 * k + grow / 2, 29 * k, 2 * k),
                  Solid(tints[i]));
    }
    return s;
}

}  // namespace ql::skin
