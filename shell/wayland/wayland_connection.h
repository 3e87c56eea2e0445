// The connection to the Wayland compositor and the globals the dock binds: the compositor,
// shared memory, the layer shell, relative pointer motion, the viewporter and fractional
// scaling, the seat and the outputs (kept in Outputs, with xdg-output for their names).
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>

// The layer shell's generated header names an argument "namespace", a C++ keyword.
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "fractional-scale-v1-client-protocol.h"
#include "relative-pointer-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

namespace ql::wayland {

class Outputs;

struct Connection {
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zwp_relative_pointer_manager_v1* relativePointers = nullptr;  // none where not offered
    wp_viewporter* viewporter = nullptr;                          // none where not offered
    wp_fractional_scale_manager_v1* fractionalScale = nullptr;    // none where not offered
    wl_seat* seat = nullptr;
    uint32_t seatName = 0;
    bool announced = false;                     // every global of the start was seen
    Outputs* outputs = nullptr;                 // told of every output that comes and goes
    std::function<void(wl_seat*)> seatChanged;  // a seat came (or, with none, went)
};

// Connects to the compositor WAYLAND_DISPLAY names and binds its globals; false when there is
// none or it lacks the compositor, shared memory or the layer shell (the connection is then
// closed).
bool ConnectionOpen(Connection* connection, Outputs* outputs);
void ConnectionClose(Connection* connection);

// Whether the compositor WAYLAND_DISPLAY names offers zwlr_layer_shell_v1; a connection of its
// own, closed again.
bool CompositorOffersLayerShell();

// True when the connection failed (a lost compositor or a protocol error).
bool ConnectionLost(const Connection& connection);

}  // namespace ql::wayland
