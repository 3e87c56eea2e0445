/*
 * Opens the connection to the compositor, binds the globals the dock uses and takes them down
 * again. ConnectionOpen makes two roundtrips: in the first, OnGlobal fills the Connection from the
 * registry's announcements; then the required globals are checked and the seat is handed out, and
 * the second brings the first events of the bound objects. The Connection is the registry's
 * listener data, so it must keep its address while open. A failed open and the destructor both end
 * in ConnectionClose.
 */
#include "shell/wayland/wayland_connection.h"

#include <algorithm>
#include <cstring>

#include "shell/wayland/wayland_outputs.h"

namespace ql::wayland {
namespace {

constexpr uint32_t kCompositorVersion = 4;  // damage_buffer
constexpr uint32_t kLayerShellVersion = 3;  // set_layer is 2, destroy 3; 4 adds nothing needed
constexpr uint32_t kSeatVersion = 5;        // wl_pointer.release
constexpr uint32_t kOutputVersion = 4;      // done, scale, name
constexpr uint32_t kXdgOutputVersion = 2;   // name

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted) {
    // Binding above the offered version is a protocol error, so the lower number wins: a seat
    // offered at 7 is bound at 5, one offered at 3 stays at 3.
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    auto* c = static_cast<Connection*>(data);
    // The null checks keep the first global of a kind; binding a second would overwrite the only
    // pointer to the first.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && c->compositor == nullptr &&
        version >= kCompositorVersion) {
        c->compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version,
                                            kCompositorVersion);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && c->shm == nullptr) {
        c->shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 &&
               c->layerShell == nullptr && version >= 2) {
        c->layerShell = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface,
                                                  version, kLayerShellVersion);
    } else if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0 &&
               c->relativePointers == nullptr) {
        c->relativePointers = Bind<zwp_relative_pointer_manager_v1>(
            registry, name, &zwp_relative_pointer_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 &&
               c->viewporter == nullptr) {
        c->viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0 &&
               c->fractionalScale == nullptr) {
        c->fractionalScale = Bind<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 &&
               c->outputs != nullptr && version >= kXdgOutputVersion) {
        // Needs an Outputs to receive it, so a connection opened without one binds neither this
        // manager nor any wl_output.
        c->outputs->SetXdgOutputs(Bind<zxdg_output_manager_v1>(
            registry, name, &zxdg_output_manager_v1_interface, version, kXdgOutputVersion));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && c->seat == nullptr) {
        c->seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, kSeatVersion);
        // A removal is announced by this number alone, so it is kept for OnGlobalRemove to
        // recognise the seat.
        c->seatName = name;
        // At the start the seat waits for the globals announced after it (relative motion).
        if (c->announced && c->seatChanged) c->seatChanged(c->seat);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && c->outputs != nullptr &&
               version >= 2) {
        c->outputs->Add(
            name, Bind<wl_output>(registry, name, &wl_output_interface, version, kOutputVersion));
    }
}

void OnGlobalRemove(void* data, wl_registry*, uint32_t name) {
    auto* c = static_cast<Connection*>(data);
    if (c->seat != nullptr && name == c->seatName) {
        // Null goes out while the proxy still exists, so the receiver can let go of the seat
        // before it is destroyed.
        if (c->seatChanged) c->seatChanged(nullptr);
        wl_seat_destroy(c->seat);
        // With the slot empty, a seat announced later is bound again and, once announced is set,
        // reported at once.
        c->seat = nullptr;
        return;
    }
    // The number may belong to any other global, so Remove is also called with ones that are no
    // output's.
    if (c->outputs != nullptr) c->outputs->Remove(name);
}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

Connection::~Connection() {
    ConnectionClose(this);
}

bool ConnectionOpen(Connection* c, Outputs* outputs) {
    c->display = wl_display_connect(nullptr);
    if (c->display == nullptr) return false;
    // Set before the first roundtrip, because OnGlobal passes over outputs and their manager while
    // this is null.
    c->outputs = outputs;
    c->registry = wl_display_get_registry(c->display);
    wl_registry_add_listener(c->registry, &kRegistryListener, c);
    // The globals, then the first events of what was bound (the seat's capabilities).
    if (wl_display_roundtrip(c->display) < 0 || c->compositor == nullptr || c->shm == nullptr ||
        c->layerShell == nullptr) {
        ConnectionClose(c);
        return false;
    }
    // From here on OnGlobal reports a new seat itself; one found during the first roundtrip is
    // reported just below, when relativePointers has had its chance to be bound.
    c->announced = true;
    if (c->seat != nullptr && c->seatChanged) c->seatChanged(c->seat);
    if (wl_display_roundtrip(c->display) < 0) {
        ConnectionClose(c);
        return false;
    }
    return true;
}

void ConnectionClose(Connection* c) {
    // The display pointer doubles as the open flag, so closing again after a failed open or an
    // earlier close does nothing.
    if (c->display == nullptr) return;
    // Destroying a proxy needs a live connection, so the disconnect comes last. The seat goes
    // without a seatChanged call, unlike in OnGlobalRemove.
    if (c->outputs != nullptr) c->outputs->Clear();
    if (c->seat != nullptr) wl_seat_destroy(c->seat);
    if (c->layerShell != nullptr) zwlr_layer_shell_v1_destroy(c->layerShell);
    if (c->relativePointers != nullptr) {
        zwp_relative_pointer_manager_v1_destroy(c->relativePointers);
    }
    if (c->viewporter != nullptr) wp_viewporter_destroy(c->viewporter);
    if (c->fractionalScale != nullptr) wp_fractional_scale_manager_v1_destroy(c->fractionalScale);
    if (c->shm != nullptr) wl_shm_destroy(c->shm);
    if (c->compositor != nullptr) wl_compositor_destroy(c->compositor);
    if (c->registry != nullptr) wl_registry_destroy(c->registry);
    wl_display_disconnect(c->display);
    c->display = nullptr;
    c->registry = nullptr;
    c->compositor = nullptr;
    c->shm = nullptr;
    c->layerShell = nullptr;
    c->relativePointers = nullptr;
    c->viewporter = nullptr;
    c->fractionalScale = nullptr;
    c->seat = nullptr;
    c->seatName = 0;
    c->announced = false;
    c->outputs = nullptr;
}

bool CompositorOffersLayerShell() {
    Connection c;
    // Without Outputs or a seatChanged callback this is a bare probe. It also answers false when
    // wl_compositor or wl_shm is lacking, since ConnectionOpen demands those too.
    const bool offered = ConnectionOpen(&c, nullptr);
    ConnectionClose(&c);
    return offered;
}

bool ConnectionLost(const Connection& c) {
    // A libwayland display error is fatal and stays set, so once true this remains true until a
    // new connection is opened.
    return c.display == nullptr || wl_display_get_error(c.display) != 0;
}

}  // namespace ql::wayland
