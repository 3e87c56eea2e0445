/*
 * Owns the dock's wl_surface together with its layer role, viewport and fractional scale objects.
 * Create builds them, sends the initial state and commits; the compositor's answers then arrive in
 * the listeners, which only record them as configured, closed or preferred scale for the owner to
 * read. Destroy releases everything and resets that state, so the same object can be created
 * again.
 */
#include "shell/wayland/wayland_surface.h"

namespace ql::wayland {

uint32_t DockLayer(bool alwaysOnTop) {
    return alwaysOnTop ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_TOP;
}

const zwlr_layer_surface_v1_listener LayerSurface::kListener = {LayerSurface::OnConfigure,
                                                                LayerSurface::OnClosed};

void LayerSurface::OnConfigure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial,
                               uint32_t, uint32_t) {
    // The size was set and nothing is stretched: whatever the compositor suggests, the window
    // keeps its size, as the protocol allows for a surface that is not anchored to both edges.
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    // Stays set until Destroy; attaching a buffer before the first configure is a protocol error.
    static_cast<LayerSurface*>(data)->configured_ = true;
}

void LayerSurface::OnClosed(void* data, zwlr_layer_surface_v1*) {
    // Only noted here: the objects stay until the owner calls Destroy or Create.
    static_cast<LayerSurface*>(data)->closed_ = true;
}

const wp_fractional_scale_v1_listener LayerSurface::kScaleListener = {
    LayerSurface::OnPreferredScale};

void LayerSurface::OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    static_cast<LayerSurface*>(data)->preferredScale_ = PreferredScaleHeld(scale);
}

void LayerSurface::Create(Connection& c, wl_output* output, uint32_t layer,
                          const SurfaceMapping& mapping, LayerMargins margins) {
    // Clears the old surface's flags as well, so a configure it received cannot pass for the new
    // one's.
    Destroy();
    output_ = output;
    surface_ = wl_compositor_create_surface(c.compositor);
    if (mapping.bufferScale > 1) wl_surface_set_buffer_scale(surface_, mapping.bufferScale);
    // With a viewport the destination sets the layout size, while the buffer scale stays at its
    // default of 1.
    if (mapping.viewport && c.viewporter != nullptr) {
        viewport_ = wp_viewporter_get_viewport(c.viewporter, surface_);
        wp_viewport_set_destination(viewport_, mapping.width, mapping.height);
    }
    if (c.fractionalScale != nullptr) {
        fractional_ =
            wp_fractional_scale_manager_v1_get_fractional_scale(c.fractionalScale, surface_);
        wp_fractional_scale_v1_add_listener(fractional_, &kScaleListener, this);
    }
    layer_ =
        zwlr_layer_shell_v1_get_layer_surface(c.layerShell, surface_, output, layer, "quenlow");
    zwlr_layer_surface_v1_add_listener(layer_, &kListener, this);
    // The size must be given: the protocol accepts a zero width or height only when the surface is
    // anchored to both opposite edges.
    zwlr_layer_surface_v1_set_size(layer_, static_cast<uint32_t>(mapping.width),
                                   static_cast<uint32_t>(mapping.height));
    zwlr_layer_surface_v1_set_anchor(
        layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Zero makes the compositor keep the surface clear of other surfaces' exclusive zones, so the
    // margins count from the free area and not from the output's edge.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, 0);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 0);
    SetMargins(margins);
    wl_surface_commit(surface_);
}

// The objects made for the surface go before it, since destroying a wl_surface ahead of its role
// object is a protocol error. The null checks let this run on an empty or already destroyed
// object.
void LayerSurface::Destroy() {
    if (fractional_ != nullptr) wp_fractional_scale_v1_destroy(fractional_);
    if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
    if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
    if (surface_ != nullptr) wl_surface_destroy(surface_);
    fractional_ = nullptr;
    preferredScale_ = 0;
    viewport_ = nullptr;
    layer_ = nullptr;
    surface_ = nullptr;
    output_ = nullptr;
    configured_ = false;
    closed_ = false;
}

void LayerSurface::SetMargins(LayerMargins margins) {
    // The protocol's order is top, right, bottom, left; the first two have no effect on edges that
    // are not anchored. Needs a created surface.
    zwlr_layer_surface_v1_set_margin(layer_, 0, 0, margins.bottom, margins.left);
}

}  // namespace ql::wayland
