// The tray menu exported on the session bus (the com.canonical.dbusmenu interface), for tray
// hosts that draw the menu themselves: "产品门户" (disabled without a portal address) and "退出".
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>

namespace ql::sni {

inline constexpr char kMenuPath[] = "/MenuBar";
inline constexpr char kMenuInterface[] = "com.canonical.dbusmenu";
inline constexpr char kMenuPortalLabel[] = "产品门户";
inline constexpr char kMenuExitLabel[] = "退出";

// The items' ids: the root holds the two entries.
enum MenuId : int32_t { kMenuRoot = 0, kMenuPortal = 1, kMenuExit = 2 };

struct MenuActions {
    std::function<void()> portal;
    std::function<void()> exit;
};

class DbusMenu {
  public:
    explicit DbusMenu(MenuActions actions) : actions_(std::move(actions)) {}
    ~DbusMenu();
    DbusMenu(const DbusMenu&) = delete;
    DbusMenu& operator=(const DbusMenu&) = delete;

    // Exports the menu on `bus` (false when the object cannot be added); none withdraws it.
    bool Attach(sd_bus* bus);

    // A change of the portal entry's state tells the hosts to fetch the layout again.
    void SetPortalEnabled(bool enabled);
    bool PortalEnabled() const { return portalEnabled_; }
    // Whether the items act at all: the menu is only live while its tray item is shown.
    void SetLive(bool live) { live_ = live; }

    // The handlers the bus calls (public for its C callbacks).
    int GetLayout(sd_bus_message* call, sd_bus_error* error);
    int GetGroupProperties(sd_bus_message* call, sd_bus_error* error);
    int GetProperty(sd_bus_message* call, sd_bus_error* error);
    int Event(sd_bus_message* call, sd_bus_error* error);
    int EventGroup(sd_bus_message* call, sd_bus_error* error);
    int AboutToShow(sd_bus_message* call, sd_bus_error* error);
    int AboutToShowGroup(sd_bus_message* call, sd_bus_error* error);

  private:
    void Clicked(int32_t id);

    MenuActions actions_;
    sd_bus* bus_ = nullptr;
    sd_bus_slot* slot_ = nullptr;
    bool portalEnabled_ = false;
    bool live_ = false;
    uint32_t revision_ = 1;
};

}  // namespace ql::sni
