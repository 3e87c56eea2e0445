// The dock's window on Wayland: its layer surface and the buffers it reaches the compositor in.
// Presents only note what changed; a commit carries the latest picture, at most one per
// compositor frame (the frame callback paces them): it premultiplies what changed, and what the
// buffer lacks of earlier frames, from the engine's frame straight into a free buffer, damages
// only what changed, and sets the input region to follow the picture's alpha so that
// transparent pixels let the pointer through.
// Places, sizes and the free area are in the output's pixels; the surface converts them to
// layout pixels at the output's scale (wayland_scale.h).
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "dock/host.h"
#include "engine/foundation/geometry.h"
#include "engine/raster/surface.h"
#include "shell/posix/posix_alpha_shape.h"
#include "shell/wayland/wayland_buffers.h"
#include "shell/wayland/wayland_connection.h"
#include "shell/wayland/wayland_damage.h"
#include "shell/wayland/wayland_place.h"
#include "shell/wayland/wayland_surface.h"

namespace ql::wayland {

class DockWindow {
  public:
    explicit DockWindow(Connection& connection) : c_(connection) {}
    ~DockWindow();
    DockWindow(const DockWindow&) = delete;
    DockWindow& operator=(const DockWindow&) = delete;

    // The window at `place` (in `area`, the free area of `output`, whose scale is `scale120`),
    // fully transparent until the first present. False when its buffers cannot be had.
    bool Create(wl_output* output, const DockWorkArea& area, const DockWindowPlace& place,
                bool alwaysOnTop, int32_t scale120);
    // A new surface on `output` with the picture as it stands, at `place` in its free area.
    void Recreate(wl_output* output, const DockWorkArea& area, const DockWindowPlace& place,
                  int32_t scale120);
    // The surface was closed by the compositor, or shown again after a hide, and awaits a new
    // one (Recreate).
    bool NeedsSurface() const { return !hidden_ && (!surface_.Exists() || surface_.Closed()); }
    bool SurfaceClosed() const { return surface_.Exists() && surface_.Closed(); }
    // Hiding takes the surface away; showing has it made again at the window's place.
    void Hide();
    void Show() { hidden_ = false; }
    bool Hidden() const { return hidden_; }
    wl_output* Output() const { return surface_.Output(); }
    bool Owns(const wl_surface* surface) const {
        return surface != nullptr && surface == surface_.Surface();
    }

    DockWindowPlace Place() const { return place_; }
    DockWorkArea Area() const { return area_; }
    // The output's free area changed: the window goes to `place` in the new one.
    void Replace(const DockWorkArea& area, int32_t left, int32_t top);
    const SurfaceMapping& Mapping() const { return mapping_; }
    // The scale the surface was made for, in 120ths, and the one the compositor prefers for it
    // (0 until it says).
    int32_t OutputScale() const { return outputScale_; }
    int32_t PreferredScale() const { return surface_.PreferredScale(); }
    // Moves the window with the next commit.
    void Move(int32_t left, int32_t top);

    // Notes `rect` of the frame (the engine's FrameBuffer, which keeps the picture between
    // presents) for the next commit.
    void Present(const Pixel* frame, const Rect16& rect);
    // Commits what changed since the last commit, unless the last commit's frame has not been
    // shown yet or every buffer is still held: the next call after that carries it then. True
    // when it committed.
    bool CommitIfDue();
    // The compositor has not yet shown the last commit (its frame callback has not come).
    bool FramePending() const { return frame_ != nullptr; }
    // Runs when the last commit's frame callback comes.
    std::function<void()> frameShown;

  private:
    void RebuildInputRegion();
    void Write(ShmBuffers::Buffer& buffer);
    void WriteRect(ShmBuffers::Buffer& buffer, const Rect16& rect, bool shape);
    void UpdateInputRegion(const Rect16& rect, const std::vector<posix::ShapeRect>& runs);
    static void OnFrameDone(void* data, wl_callback* callback, uint32_t time);
    static const wl_callback_listener kFrameListener;

    Connection& c_;
    LayerSurface surface_;
    ShmBuffers buffers_;
    uint32_t layer_ = 0;
    DockWorkArea area_{};
    DockWindowPlace place_{};
    SurfaceMapping mapping_{};
    int32_t outputScale_ = kScaleUnit;
    const Pixel* frameView_ = nullptr;  // the engine's frame, as last presented
    posix::AlphaShapeBuilder shape_;
    Rect16 lastShapeBox_{};
    std::vector<posix::ShapeRect> lastShape_;
    wl_region* input_ = nullptr;  // the input region as it stands; copied by each set
    bool inputChanged_ = false;
    DamageList damage_;
    bool moved_ = false;
    wl_callback* frame_ = nullptr;
    bool hidden_ = false;
};

}  // namespace ql::wayland
