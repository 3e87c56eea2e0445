#include "shell/wayland/wayland_damage.h"

#include <algorithm>

namespace ql::wayland {

Rect16 RectHull(const Rect16& a, const Rect16& b) {
    if (RectIsEmpty(&a)) return b;
    if (RectIsEmpty(&b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

void DamageList::Add(const Rect16& rect) {
    if (RectIsEmpty(&rect)) return;
    for (const Rect16& held : rects_) {
        Rect16 common{};
        if (RectIntersect(&held, &rect, &common) && RectEqual(&common, &rect)) return;
    }
    if (rects_.size() < kMaxRects) {
        rects_.push_back(rect);
        return;
    }
    const Rect16 bounds = RectHull(Bounds(), rect);
    rects_.assign(1, bounds);
}

Rect16 DamageList::Bounds() const {
    Rect16 bounds{};
    for (const Rect16& r : rects_) bounds = RectHull(bounds, r);
    return bounds;
}

}  // namespace ql::wayland
