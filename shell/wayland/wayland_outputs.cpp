#include "shell/wayland/wayland_outputs.h"

#include <algorithm>

#include "shell/wayland/wayland_connection.h"

namespace ql::wayland {

void Outputs::Add(uint32_t name, wl_output* output) {
    entries_.push_back({name, output});
    if (added) added(output);
}

void Outputs::Remove(uint32_t name) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [name](const Entry& e) { return e.name == name; });
    if (it == entries_.end()) return;
    wl_output* output = it->output;
    entries_.erase(it);
    if (removed) removed(output);
    wl_output_destroy(output);
}

void Outputs::Clear() {
    for (const Entry& e : entries_) wl_output_destroy(e.output);
    entries_.clear();
}

wl_output* Outputs::First() const {
    return entries_.empty() ? nullptr : entries_.front().output;
}

bool Outputs::Holds(const wl_output* output) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [output](const Entry& e) { return e.output == output; });
}

namespace {

struct Probe {
    bool answered = false;
    uint32_t width = 0;
    uint32_t height = 0;
};

void OnProbeConfigure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t width,
                      uint32_t height) {
    auto* probe = static_cast<Probe*>(data);
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    probe->answered = true;
    probe->width = width;
    probe->height = height;
}

void OnProbeClosed(void* data, zwlr_layer_surface_v1*) {
    static_cast<Probe*>(data)->answered = true;
}

const zwlr_layer_surface_v1_listener kProbeListener = {OnProbeConfigure, OnProbeClosed};

}  // namespace

std::optional<DockWorkArea> ProbeFreeArea(Connection& c, wl_output* output, uint32_t layer) {
    if (output == nullptr) return std::nullopt;
    wl_event_queue* queue = wl_display_create_queue(c.display);
    if (queue == nullptr) return std::nullopt;
    wl_surface* surface = wl_compositor_create_surface(c.compositor);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface), queue);
    zwlr_layer_surface_v1* layerSurface =
        zwlr_layer_shell_v1_get_layer_surface(c.layerShell, surface, output, layer, "quenlow");
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(layerSurface), queue);
    Probe probe;
    zwlr_layer_surface_v1_add_listener(layerSurface, &kProbeListener, &probe);
    zwlr_layer_surface_v1_set_anchor(
        layerSurface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(layerSurface, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(layerSurface, 0);
    // An empty input region: the probe never takes the pointer while it exists.
    wl_region* none = wl_compositor_create_region(c.compositor);
    wl_surface_set_input_region(surface, none);
    wl_region_destroy(none);
    wl_surface_commit(surface);
    // The answer comes with the commit; a compositor that gives none is not waited for.
    for (int i = 0; i < 3 && !probe.answered; ++i) {
        if (wl_display_roundtrip_queue(c.display, queue) < 0) break;
    }
    zwlr_layer_surface_v1_destroy(layerSurface);
    wl_surface_destroy(surface);
    wl_display_flush(c.display);
    wl_event_queue_destroy(queue);
    if (probe.width == 0 || probe.height == 0) return std::nullopt;
    const auto held = [](uint32_t v) { return static_cast<int32_t>(std::min<uint32_t>(v, 32767)); };
    return DockWorkArea{0, 0, held(probe.width), held(probe.height)};
}

}  // namespace ql::wayland
