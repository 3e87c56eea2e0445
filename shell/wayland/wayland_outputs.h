// The compositor's outputs, in the order they were announced, and each output's free area:
// what the panels' exclusive zones leave of it, which is the dock's work area there.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "dock/host.h"

namespace ql::wayland {

struct Connection;

class Outputs {
  public:
    void Add(uint32_t name, wl_output* output);
    // The output of that global name goes; `removed` hears of it first.
    void Remove(uint32_t name);
    void Clear();

    // The first output announced that is still there; none without outputs.
    wl_output* First() const;
    bool Holds(const wl_output* output) const;

    std::function<void(wl_output*)> added;
    std::function<void(wl_output*)> removed;

  private:
    struct Entry {
        uint32_t name;
        wl_output* output;
    };
    std::vector<Entry> entries_;
};

// The free area of `output` in its own coordinates ((0, 0) at its top-left corner): a layer
// surface on `layer` anchored to all four edges with exclusive zone 0 is given the size the
// other surfaces' zones leave. None when the compositor gives no size (the output went). Runs
// a queue of its own, so that no other event is dispatched meanwhile.
std::optional<DockWorkArea> ProbeFreeArea(Connection& connection, wl_output* output,
                                          uint32_t layer);

}  // namespace ql::wayland
