#include "shell/wayland/wayland_outputs.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "shell/wayland/wayland_connection.h"
#include "shell/wayland/wayland_scale.h"

namespace ql::wayland {

namespace {

constexpr uint32_t kNameSince = 4;  // wl_output.name

}  // namespace

const zxdg_output_v1_listener Outputs::kXdgListener = {
    [](void*, zxdg_output_v1*, int32_t, int32_t) {},
    [](void*, zxdg_output_v1*, int32_t, int32_t) {}, [](void*, zxdg_output_v1*) {},
    Outputs::OnXdgName, [](void*, zxdg_output_v1*, const char*) {}};

const wl_output_listener Outputs::kListener = {Outputs::OnGeometry, Outputs::OnMode,
                                               Outputs::OnDone,     Outputs::OnScale,
                                               Outputs::OnName,     Outputs::OnDescription};

void Outputs::Add(uint32_t name, wl_output* output) {
    auto entry = std::make_unique<Entry>();
    entry->owner = this;
    entry->name = name;
    entry->output = output;
    wl_output_add_listener(output, &kListener, entry.get());
    entries_.push_back(std::move(entry));
    if (xdgManager_ != nullptr) Describe(*entries_.back());
}

void Outputs::SetXdgOutputs(zxdg_output_manager_v1* manager) {
    xdgManager_ = manager;
    for (const auto& e : entries_) Describe(*e);
}

// Asks xdg-output for the name an older wl_output does not give.
void Outputs::Describe(Entry& e) {
    if (xdgManager_ == nullptr || e.xdg != nullptr ||
        wl_output_get_version(e.output) >= kNameSince) {
        return;
    }
    e.xdg = zxdg_output_manager_v1_get_xdg_output(xdgManager_, e.output);
    zxdg_output_v1_add_listener(e.xdg, &kXdgListener, &e);
}

void Outputs::Destroy(Entry& e) {
    if (e.xdg != nullptr) zxdg_output_v1_destroy(e.xdg);
    if (wl_output_get_version(e.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(e.output);
    } else {
        wl_output_destroy(e.output);
    }
}

void Outputs::Remove(uint32_t name) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [name](const auto& e) { return e->name == name; });
    if (it == entries_.end()) return;
    const bool described = (*it)->described;
    Destroy(**it);
    entries_.erase(it);
    if (described && changed) changed();
}

void Outputs::Clear() {
    for (const auto& e : entries_) Destroy(*e);
    entries_.clear();
    if (xdgManager_ != nullptr) zxdg_output_manager_v1_destroy(xdgManager_);
    xdgManager_ = nullptr;
}

wl_output* Outputs::First() const {
    return entries_.empty() ? nullptr : entries_.front()->output;
}

bool Outputs::Holds(const wl_output* output) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [output](const auto& e) { return e->output == output; });
}

std::vector<OutputFacts> Outputs::Described() const {
    std::vector<OutputFacts> facts;
    for (const auto& e : entries_) facts.push_back(e->facts);
    return facts;
}

wl_output* Outputs::Chosen(std::string_view setting) const {
    const std::optional<size_t> chosen = DockChooseMonitor(OutputEntries(Described()), setting);
    return chosen ? entries_[*chosen]->output : nullptr;
}

int32_t Outputs::Scale120(const wl_output* output) const {
    for (const auto& e : entries_) {
        // A compositor's nonsense is held to what a screen may have.
        if (e->output == output) return std::clamp(e->facts.scale, 1, 16) * kScaleUnit;
    }
    return kScaleUnit;
}

double Outputs::RefreshHz(const wl_output* output) const {
    for (const auto& e : entries_) {
        if (e->output == output) return e->facts.refreshMilliHz / 1000.0;
    }
    return 0;
}

// Only the current mode counts; a compositor may list the others too.
void Outputs::OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height,
                     int32_t refresh) {
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    auto* e = static_cast<Entry*>(data);
    e->pending.width = width;
    e->pending.height = height;
    e->pending.refreshMilliHz = refresh > 0 ? refresh : 0;
}

void Outputs::OnGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                         const char*, const char*, int32_t) {
    auto* e = static_cast<Entry*>(data);
    e->pending.x = x;
    e->pending.y = y;
}

void Outputs::OnScale(void* data, wl_output*, int32_t factor) {
    static_cast<Entry*>(data)->pending.scale = factor;
}

void Outputs::OnName(void* data, wl_output*, const char* name) {
    static_cast<Entry*>(data)->pending.name = name != nullptr ? name : "";
}

void Outputs::OnXdgName(void* data, zxdg_output_v1*, const char* name) {
    auto* e = static_cast<Entry*>(data);
    e->xdgName = name != nullptr ? name : "";
    if (e->described && e->facts.name.empty()) e->facts.name = e->xdgName;
}

// Everything an output says comes together with its done: only then does a change count (a
// new refresh rate alone places nothing again: it is looked up at every move).
void Outputs::OnDone(void* data, wl_output*) {
    auto* e = static_cast<Entry*>(data);
    if (e->pending.name.empty()) e->pending.name = e->xdgName;
    const bool same = e->described && e->facts.name == e->pending.name &&
                      e->facts.x == e->pending.x && e->facts.y == e->pending.y &&
                      e->facts.scale == e->pending.scale && e->facts.width == e->pending.width &&
                      e->facts.height == e->pending.height;
    e->facts = e->pending;
    e->described = true;
    if (!same && e->owner->changed) e->owner->changed();
}

namespace {

struct Probe {
    bool answered = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t preferredScale = 0;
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

void OnProbeScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    static_cast<Probe*>(data)->preferredScale = scale;
}

const wp_fractional_scale_v1_listener kProbeScaleListener = {OnProbeScale};

// One transparent pixel: a compositor tells a surface its preferred scale once it shows on an
// output, so the probe shows that much. None when the memory cannot be had.
wl_buffer* TransparentPixel(wl_shm* shm) {
    const int fd = memfd_create("quenlow-probe", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    wl_buffer* buffer = nullptr;
    if (ftruncate(fd, 4) == 0) {  // zero-filled: transparent
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, 4);
        buffer = wl_shm_pool_create_buffer(pool, 0, 1, 1, 4, WL_SHM_FORMAT_ARGB8888);
        wl_shm_pool_destroy(pool);
    }
    close(fd);
    return buffer;
}

// Shows the configured probe until its preferred scale comes (a few round trips at most).
void AwaitPreferredScale(Connection& c, wl_event_queue* queue, wl_surface* surface, Probe* probe) {
    wp_fractional_scale_v1* fractional =
        wp_fractional_scale_manager_v1_get_fractional_scale(c.fractionalScale, surface);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(fractional), queue);
    wp_fractional_scale_v1_add_listener(fractional, &kProbeScaleListener, probe);
    wl_buffer* pixel = TransparentPixel(c.shm);
    if (pixel != nullptr) {
        wl_surface_attach(surface, pixel, 0, 0);
        wl_surface_commit(surface);
    }
    for (int i = 0; i < 3 && probe->preferredScale == 0; ++i) {
        if (wl_display_roundtrip_queue(c.display, queue) < 0) break;
    }
    wp_fractional_scale_v1_destroy(fractional);
    if (pixel != nullptr) wl_buffer_destroy(pixel);
}

}  // namespace

std::optional<OutputProbe> ProbeOutput(Connection& c, wl_output* output, uint32_t layer) {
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
    if (c.fractionalScale != nullptr && probe.width != 0 && probe.height != 0) {
        AwaitPreferredScale(c, queue, surface, &probe);
    }
    zwlr_layer_surface_v1_destroy(layerSurface);
    wl_surface_destroy(surface);
    wl_display_flush(c.display);
    wl_event_queue_destroy(queue);
    if (probe.width == 0 || probe.height == 0) return std::nullopt;
    const auto held = [](uint32_t v) { return static_cast<int32_t>(std::min<uint32_t>(v, 32767)); };
    return OutputProbe{DockWorkArea{0, 0, held(probe.width), held(probe.height)},
                       PreferredScaleHeld(probe.preferredScale)};
}

}  // namespace ql::wayland
