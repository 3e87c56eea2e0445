// The tray icon of today's desktops: a StatusNotifierItem on the session bus, registered with
// the desktop's StatusNotifierWatcher, which hands it to the tray hosts (panels and bars). The
// item shows the application icon with the tooltip "桌面导航"; a left click activates it, and
// the hosts show its menu from the exported com.canonical.dbusmenu object (or ask the program
// to show its own through ContextMenu).
//
// It lives in the host's one loop: the loop polls Descriptor() for PollEvents() until
// Deadline() and calls Process() after each wake-up. Nothing here blocks: every call to the
// bus is answered later, in Process().
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "shell/sni/dbus_menu.h"

namespace ql::sni {

inline constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
inline constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
inline constexpr char kItemPath[] = "/StatusNotifierItem";
inline constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
inline constexpr char kItemId[] = "quenlow";
inline constexpr char kItemTitle[] = "桌面导航";

struct ItemActions {
    std::function<void()> activate;                         // a left click on the icon
    std::function<void(int32_t x, int32_t y)> contextMenu;  // the host asks for our own menu
    std::function<void()> portal;                           // the menu's "产品门户"
    std::function<void()> exit;                             // the menu's "退出"
    // The shown item lost its place: the watcher, its last host or the bus went away, or the
    // registration was refused. The item is hidden already.
    std::function<void()> lost;
};

// "org.kde.StatusNotifierItem-<pid>-1": the one item of this process.
std::string ItemBusName(int pid);

class StatusNotifier {
  public:
    explicit StatusNotifier(ItemActions actions);
    ~StatusNotifier();
    StatusNotifier(const StatusNotifier&) = delete;
    StatusNotifier& operator=(const StatusNotifier&) = delete;

    // Connects to the session bus and starts watching for the watcher; false without a bus.
    bool Connect();
    bool Connected() const { return bus_ != nullptr; }
    // A watcher with at least one registered host is on the bus, as far as its last answers
    // and signals tell.
    bool Available() const;

    void SetPortalEnabled(bool enabled) { menu_.SetPortalEnabled(enabled); }

    // Puts the item on the bus and registers it with the watcher; false when no watcher with a
    // host is known. A refusal that comes later is reported through `lost`.
    bool Show();
    // Takes the item off the bus (the watcher and the hosts drop it).
    void Hide();
    bool Shown() const { return shown_; }

    // The connection's descriptor (-1 without a connection), the poll() events it waits for and
    // the monotonic millisecond deadline of its next timeout.
    int Descriptor() const;
    short PollEvents() const;
    std::optional<int64_t> Deadline() const;
    // Reads, dispatches and writes what the connection has; a broken connection is closed
    // (the item, if shown, is lost).
    void Process();

    // The handlers the bus calls (public for its C callbacks).
    int OnItemMethod(sd_bus_message* call, sd_bus_error* error);
    int OnOwnerReply(sd_bus_message* reply);
    int OnWatcherOwner(sd_bus_message* message);
    int OnWatcherSignal(sd_bus_message* message);
    int OnHostQuery(sd_bus_message* reply);
    int OnNameRequest(sd_bus_message* reply);
    int OnRegistration(sd_bus_message* reply);

  private:
    void QueryWatcherOwner();
    void QueryHost();
    void WatcherChanged(const std::string& owner);
    void Lose();
    void Disconnect();

    ItemActions actions_;
    DbusMenu menu_;
    std::string name_;
    sd_bus* bus_ = nullptr;
    sd_bus_slot* itemSlot_ = nullptr;
    sd_bus_slot* ownerMatch_ = nullptr;
    sd_bus_slot* hostMatch_ = nullptr;
    sd_bus_slot* ownerQuery_ = nullptr;
    sd_bus_slot* hostQuery_ = nullptr;
    sd_bus_slot* nameRequest_ = nullptr;
    sd_bus_slot* registration_ = nullptr;
    std::string watcherOwner_;  // the watcher's unique name, empty without one
    bool hostRegistered_ = false;
    bool shown_ = false;
};

}  // namespace ql::sni
