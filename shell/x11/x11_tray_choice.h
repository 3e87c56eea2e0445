// Where the hidden dock's icon goes on X11: the StatusNotifierItem while a watcher with a
// registered host is on the session bus (the desktop's panel shows it), otherwise the XEmbed
// system tray.
#pragma once

#include "shell/sni/status_notifier.h"
#include "shell/x11/x11_tray.h"

namespace ql::x11 {

class TrayChoice {
  public:
    TrayChoice(TrayIcon& xembed, sni::StatusNotifier& item) : xembed_(xembed), item_(item) {}

    // False when neither kind of tray takes the icon.
    bool Add();
    // Removes whichever icon is shown.
    void Remove();

  private:
    TrayIcon& xembed_;
    sni::StatusNotifier& item_;
};

}  // namespace ql::x11
