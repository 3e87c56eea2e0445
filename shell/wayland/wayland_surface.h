// The dock's layer surface: on the top layer (overlay when the dock stays above everything),
// anchored to the bottom and left edges of its output's free area and placed by its margins,
// exclusive zone 0 (it takes no room from other windows), never taking the keyboard. Its size
// and margins are in layout pixels; its buffers carry the output's pixels (wayland_scale.h).
#pragma once

#include <wayland-client.h>

#include <cstdint>

#include "shell/wayland/wayland_connection.h"
#include "shell/wayland/wayland_place.h"
#include "shell/wayland/wayland_scale.h"

namespace ql::wayland {

// The layer a dock goes on.
uint32_t DockLayer(bool alwaysOnTop);

class LayerSurface {
  public:
    LayerSurface() = default;
    ~LayerSurface() { Destroy(); }
    LayerSurface(const LayerSurface&) = delete;
    LayerSurface& operator=(const LayerSurface&) = delete;

    // Creates the surface on `output` (the compositor's choice when none) with the size, buffer
    // scale or viewport of `mapping` and its margins, and commits it without a buffer; the
    // compositor's configure follows.
    void Create(Connection& c, wl_output* output, uint32_t layer, const SurfaceMapping& mapping,
                LayerMargins margins);
    void Destroy();

    wl_surface* Surface() const { return surface_; }
    bool Exists() const { return surface_ != nullptr; }
    // The first configure was acknowledged: buffers may be attached.
    bool Configured() const { return configured_; }
    // The compositor closed the surface (its output went away): it shows nothing any more.
    bool Closed() const { return closed_; }
    wl_output* Output() const { return output_; }
    // The scale the compositor prefers for the surface in 120ths (fractional scaling); 0 until
    // it says.
    int32_t PreferredScale() const { return preferredScale_; }

    // In layout pixels; takes effect with the next commit.
    void SetMargins(LayerMargins margins);

  private:
    static void OnConfigure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial,
                            uint32_t width, uint32_t height);
    static void OnClosed(void* data, zwlr_layer_surface_v1* surface);
    static void OnPreferredScale(void* data, wp_fractional_scale_v1* fractional, uint32_t scale);
    static const zwlr_layer_surface_v1_listener kListener;
    static const wp_fractional_scale_v1_listener kScaleListener;

    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractional_ = nullptr;
    int32_t preferredScale_ = 0;
    wl_output* output_ = nullptr;
    bool configured_ = false;
    bool closed_ = false;
};

}  // namespace ql::wayland
