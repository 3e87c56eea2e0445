// The compositor's outputs, in the order they were announced, with what each says of itself
// (its name, place in the layout and scale), and each output's free area: what the panels'
// exclusive zones leave of it, which is the dock's work area there.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dock/host.h"
#include "shell/wayland/wayland_output_choice.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace ql::wayland {

struct Connection;

class Outputs {
  public:
    void Add(uint32_t name, wl_output* output);
    // The output of that global name goes.
    void Remove(uint32_t name);
    void Clear();  // before the connection closes
    // Names come from xdg-output where wl_output is older than version 4.
    void SetXdgOutputs(zxdg_output_manager_v1* manager);

    // The first output announced that is still there; none without outputs.
    wl_output* First() const;
    bool Holds(const wl_output* output) const;
    // The output `setting` names (dock/monitor_choice.h); none without outputs.
    wl_output* Chosen(std::string_view setting) const;
    // The output's scale in 120ths (1.0 where it is not known).
    int32_t Scale120(const wl_output* output) const;
    // The refresh rate of the output's current mode in hertz; 0 where it is not known.
    double RefreshHz(const wl_output* output) const;

    // An output came (once it has described itself), went, or changed.
    std::function<void()> changed;

  private:
    struct Entry {
        Outputs* owner = nullptr;
        uint32_t name = 0;
        wl_output* output = nullptr;
        zxdg_output_v1* xdg = nullptr;
        OutputFacts pending;
        OutputFacts facts;
        std::string xdgName;
        bool described = false;
    };
    void Describe(Entry& entry);
    std::vector<OutputFacts> Described() const;
    static void Destroy(Entry& entry);
    static void OnGeometry(void* data, wl_output* output, int32_t x, int32_t y, int32_t, int32_t,
                           int32_t, const char*, const char*, int32_t);
    static void OnMode(void* data, wl_output* output, uint32_t flags, int32_t width,
                       int32_t height, int32_t refresh);
    static void OnDone(void* data, wl_output* output);
    static void OnScale(void* data, wl_output* output, int32_t factor);
    static void OnName(void* data, wl_output* output, const char* name);
    static void OnDescription(void*, wl_output*, const char*) {}
    static void OnXdgName(void* data, zxdg_output_v1* output, const char* name);
    static const wl_output_listener kListener;
    static const zxdg_output_v1_listener kXdgListener;

    zxdg_output_manager_v1* xdgManager_ = nullptr;
    std::vector<std::unique_ptr<Entry>> entries_;
};

// What a probe of an output finds: its free area in its own layout coordinates ((0, 0) at its
// top-left corner), and the scale the compositor prefers for a surface there in 120ths (0 where
// it does not say, or lacks fractional scaling).
struct OutputProbe {
    DockWorkArea freeArea;
    int32_t preferredScale;
};

// A layer surface on `layer` anchored to all four edges with exclusive zone 0 is given the size
// the other surfaces' zones leave; where the compositor offers fractional scaling it is shown
// (one transparent pixel, taking no input) until the preferred scale comes. None when the
// compositor gives no size (the output went). Runs a queue of its own, so that no other event
// is dispatched meanwhile.
std::optional<OutputProbe> ProbeOutput(Connection& connection, wl_output* output, uint32_t layer);

}  // namespace ql::wayland
