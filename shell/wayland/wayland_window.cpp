/*
 * Shows the dock's picture in a layer surface, at most one commit per compositor frame. Present,
 * Move and Replace only record damage or a new place; CommitIfDue later writes the damaged pixels
 * to a free shared memory buffer and sends picture, input region and margins in one commit.
 * Writing also scans the damaged rows for opaque pixels, which keeps the input region in step with
 * the picture. A pending frame callback holds back the next commit, and its arrival calls
 * frameShown. Recreate starts over on a new surface with the same buffers.
 */
#include "shell/wayland/wayland_window.h"

#include <algorithm>

#include "engine/raster/premultiply.h"
#include "engine/raster/simd.h"
#include "engine/scene/compose.h"

namespace ql::wayland {

const wl_callback_listener DockWindow::kFrameListener = {DockWindow::OnFrameDone};

DockWindow::~DockWindow() {
    // The callback's listener points at this window, so it must not outlive it.
    if (frame_ != nullptr) wl_callback_destroy(frame_);
    if (input_ != nullptr) wl_region_destroy(input_);
}

bool DockWindow::Create(wl_output* output, const DockWorkArea& area, const DockWindowPlace& place,
                        bool alwaysOnTop, int32_t scale120) {
    // The buffers are sized once, here. Recreate keeps them, so the places it is given must have
    // this same width and height.
    if (!buffers_.Create(c_.shm, place.width, place.height)) return false;
    // Set before Recreate, which reads it to build the surface.
    layer_ = DockLayer(alwaysOnTop);
    place_ = place;
    Recreate(output, area, place, scale120);
    return true;
}

void DockWindow::Recreate(wl_output* output, const DockWorkArea& area, const DockWindowPlace& place,
                          int32_t scale120) {
    // A callback of the old surface might never fire, and while frame_ is set CommitIfDue sends
    // nothing.
    if (frame_ != nullptr) wl_callback_destroy(frame_);
    frame_ = nullptr;
    area_ = area;
    place_ = place;
    outputScale_ = scale120;
    // Must precede the margins and the input region, which are both converted through it.
    mapping_ = MapSurface(place_.width, place_.height, scale120, c_.viewporter != nullptr);
    surface_.Create(c_, output, layer_, mapping_,
                    MarginsToLayout(MarginsForPlace(place_, area_), mapping_.scale120));
    RebuildInputRegion();  // in the new surface's layout pixels
    // A new surface shows nothing of the old one: the whole picture goes with its first commit.
    damage_.Clear();
    damage_.Add({0, 0, static_cast<int16_t>(place_.width), static_cast<int16_t>(place_.height)});
    // The new surface was created with its margins already, so no move is left to send.
    moved_ = false;
}

void DockWindow::Replace(const DockWorkArea& area, int32_t left, int32_t top) {
    // Move returns early when the place is unchanged, yet a changed area alone alters the margins:
    // with the window's lower edge at 960, an area bottom going from 1000 to 960 takes the bottom
    // margin from 40 to 0.
    const bool same = area.left == area_.left && area.top == area_.top &&
                      area.right == area_.right && area.bottom == area_.bottom;
    area_ = area;
    if (!same) moved_ = true;  // the margins count from the area's edges
    Move(left, top);
}

// The whole picture's opaque parts as they stand (the frame's alpha is the same, straight or
// premultiplied), for a new surface.
void DockWindow::RebuildInputRegion() {
    // Built afresh rather than adjusted, because the old region is in the old mapping's layout
    // pixels.
    if (input_ != nullptr) wl_region_destroy(input_);
    input_ = wl_compositor_create_region(c_.compositor);
    inputChanged_ = true;
    if (frameView_ == nullptr) return;  // empty: nothing is drawn yet
    const std::vector<posix::ShapeRect> runs =
        posix::AlphaShapeRects(frameView_, place_.width, 0, 0, place_.width, place_.height, 1);
    for (const posix::ShapeRect& r : runs) {
        const LayoutRect l = BufferRectToLayout(mapping_, r.x, r.y, r.width, r.height);
        wl_region_add(input_, l.x, l.y, l.width, l.height);
    }
}

void DockWindow::Hide() {
    // Without this a later surface would wait for a frame event of the destroyed one.
    if (frame_ != nullptr) wl_callback_destroy(frame_);
    frame_ = nullptr;
    surface_.Destroy();
    hidden_ = true;
}

void DockWindow::Move(int32_t left, int32_t top) {
    if (left == place_.left && top == place_.top) return;
    place_.left = left;
    place_.top = top;
    moved_ = true;
}

void DockWindow::Present(const Pixel* frame, const Rect16& rect) {
    const Rect16 window{0, 0, static_cast<int16_t>(place_.width),
                        static_cast<int16_t>(place_.height)};
    Rect16 inside{};
    if (frame == nullptr || !RectIntersect(&rect, &window, &inside)) return;
    // Only the pointer is kept. Write and RebuildInputRegion read the pixels later, so the frame
    // must stay alive, with rows of place_.width pixels.
    frameView_ = frame;
    damage_.Add(inside);
}

// What the buffer lacks of earlier frames (what damage covers is written next in any case),
// then what changed, scanning it for the input region.
void DockWindow::Write(ShmBuffers::Buffer& buffer) {
    if (frameView_ == nullptr) return;  // nothing presented yet: all of it is transparent
    for (const Rect16& lack : buffer.lacks.Rects()) {
        // Skipped only when a single damage rectangle holds all of it. One covered by two together
        // is written twice, which costs time but does no harm.
        const bool covered = std::any_of(damage_.Rects().begin(), damage_.Rects().end(),
                                         [&lack](const Rect16& r) {
                                             Rect16 common{};
                                             return RectIntersect(&r, &lack, &common) &&
                                                    RectEqual(&common, &lack);
                                         });
        // No scan here: these pixels were scanned for the input region when they were damage
        // themselves.
        if (!covered) WriteRect(buffer, lack, false);
    }
    for (const Rect16& r : damage_.Rects()) WriteRect(buffer, r, true);
}

void DockWindow::WriteRect(ShmBuffers::Buffer& buffer, const Rect16& rect, bool shape) {
    if (shape) shape_.Begin(rect.left, rect.top, rect.right, 1, SimdLevelActive());
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        // The extents are kept per buffer, since each buffer holds a different earlier frame; the
        // span returned is the part of the row to convert.
        const RowExtent span =
            buffer.rows.Present(y, rect.left, rect.right, SceneFrameRowExtent(y));
        if (!RowExtentIsEmpty(span)) {
            const Rect16 part{span.left, y, span.right, static_cast<int16_t>(y + 1)};
            PremultiplyRect(frameView_, buffer.pixels, place_.width, &part);
        }
        // A row with an empty span still goes to the scan, which thus gets each row of the
        // rectangle in order.
        if (!shape) continue;
        shape_.AddRow(buffer.pixels + static_cast<size_t>(y) * static_cast<size_t>(place_.width),
                      span.left, span.right);
    }
    if (!shape) return;
    const std::vector<posix::ShapeRect>& runs = shape_.Finish();
    // Repainting the same box with the same outline, as an animation inside the dock may do,
    // leaves the region alone. Only the last box is remembered, so two boxes taking turns update
    // it each time.
    if (!RectEqual(&rect, &lastShapeBox_) || runs != lastShape_) {
        UpdateInputRegion(rect, runs);
        lastShapeBox_ = rect;
        lastShape_ = runs;
    }
}

// At a scale a layout pixel may hold pixels inside and outside the rectangle: only those wholly
// inside are taken away, and every one that holds an opaque pixel is added.
void DockWindow::UpdateInputRegion(const Rect16& rect, const std::vector<posix::ShapeRect>& runs) {
    const LayoutRect inside = BufferRectWithinLayout(
        mapping_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (inside.width > 0 && inside.height > 0) {
        // Subtracting comes before adding, or it would take away the runs just added. At scale 2,
        // pixels 1 to 5 clear only layout pixel 1, while an opaque run over them adds 0 to 3.
        wl_region_subtract(input_, inside.x, inside.y, inside.width, inside.height);
    }
    for (const posix::ShapeRect& r : runs) {
        const LayoutRect l = BufferRectToLayout(mapping_, r.x, r.y, r.width, r.height);
        wl_region_add(input_, l.x, l.y, l.width, l.height);
    }
    inputChanged_ = true;
}

bool DockWindow::CommitIfDue() {
    // Nothing is lost by returning here: damage, move and region changes stay recorded for a later
    // call.
    if (!surface_.Exists() || !surface_.Configured() || surface_.Closed() || frame_ != nullptr) {
        return false;
    }
    if (damage_.Empty() && !moved_ && !inputChanged_) return false;
    wl_surface* surface = surface_.Surface();
    if (!damage_.Empty()) {
        ShmBuffers::Buffer* free = buffers_.Free();
        if (free == nullptr) return false;  // a release comes, and this commit with it
        // Must come before the input region is sent below, since writing may change it.
        Write(*free);
        // Send is given the damage too, so the list may be cleared only after this and the damage
        // requests.
        wl_surface_attach(surface, buffers_.Send(*free, damage_), 0, 0);
        for (const Rect16& r : damage_.Rects()) {
            // Counted in buffer pixels, as the rectangles are, so no scale is applied.
            wl_surface_damage_buffer(surface, r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        damage_.Clear();
    }
    if (inputChanged_) wl_surface_set_input_region(surface, input_);
    inputChanged_ = false;
    if (moved_) {
        // Margins wait for the commit below, so a move and a new picture appear together.
        surface_.SetMargins(MarginsToLayout(MarginsForPlace(place_, area_), mapping_.scale120));
    }
    moved_ = false;
    // The request belongs to the commit that follows it, so it must come first. From here until
    // OnFrameDone, further calls return false.
    frame_ = wl_surface_frame(surface);
    wl_callback_add_listener(frame_, &kFrameListener, this);
    wl_surface_commit(surface);
    return true;
}

void DockWindow::OnFrameDone(void* data, wl_callback* callback, uint32_t) {
    auto* window = static_cast<DockWindow*>(data);
    wl_callback_destroy(callback);
    if (window->frame_ != callback) return;
    // Cleared before the handler runs, so frameShown can call CommitIfDue and have it commit at
    // once.
    window->frame_ = nullptr;
    if (window->frameShown) window->frameShown();
}

}  // namespace ql::wayland
