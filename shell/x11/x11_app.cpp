#include "shell/x11/x11_app.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dock/config.h"
#include "dock/session.h"
#include "shell/app_icon/app_icon.h"
#include "shell/posix/posix_instance.h"
#include "shell/posix/posix_portal.h"
#include "shell/posix/posix_signals.h"
#include "shell/posix/posix_timer.h"
#include "shell/x11/x11_display.h"
#include "shell/x11/x11_double_press.h"
#include "shell/x11/x11_host.h"
#include "shell/x11/x11_menu.h"
#include "shell/x11/x11_monitors.h"
#include "shell/x11/x11_tray.h"
#include "shell/x11/x11_tray_choice.h"
#include "shell/x11/x11_window.h"

// After the engine's headers: Xrender.h, through Xrandr.h, makes macros of filter names.
#include <X11/extensions/Xrandr.h>

namespace ql::x11 {
namespace {

constexpr int64_t kTooltipDelayMs = 600;
constexpr int64_t kSelectionCheckMs = 1000;  // only without XFixes
constexpr int kWindowIconSide = 48;

// The root rectangle of the window a press happened in.
DockWorkArea PressedWindowArea(const Connection& c, const XButtonEvent& press) {
    const int left = press.x_root - press.x;
    const int top = press.y_root - press.y;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(c.x, press.window, &attributes) == 0) {
        return {press.x_root, press.y_root, press.x_root + 1, press.y_root + 1};
    }
    return {left, top, left + attributes.width, top + attributes.height};
}

class App {
  public:
    App()
        : host_(
              c_, window_, trays_,
              [this](bool portal) { menu_.Open(menuAnchor_, menuX_, portal); },
              [this] { quit_ = true; }) {}
    ~App();

    int Run();

  private:
    bool Start();
    void Loop();
    bool Wait();
    void RunTimers();
    void Dispatch(XEvent& event);
    void DispatchDockWindow(XEvent& event);
    void DispatchTray(const XEvent& event);
    void DispatchMenu(const XEvent& event);
    void SelectionChanged(Atom selection, Window owner);
    void CheckSelections();
    void MonitorsChanged();
    sni::ItemActions ItemActions();
    void ProcessBus(short revents);
    void ReadSignals();
    void Shutdown();

    Connection c_;
    DockWindow window_{c_};
    TrayIcon tray_{c_};
    TrayMenu menu_{c_};
    TrayTooltip tooltip_{c_};
    sni::StatusNotifier item_{ItemActions()};
    TrayChoice trays_{tray_, item_};
    X11Host host_;
    DockSession session_{host_};
    posix::PeriodicTimer tooltipDelay_{kTooltipDelayMs};
    posix::PeriodicTimer selectionCheck_{kSelectionCheckMs};
    DoublePressFilter doublePress_;
    bool quit_ = false;
    bool compositor_ = false;
    bool trayManager_ = false;
    DockWorkArea menuAnchor_{};  // what the menu opens beside: the pressed tray icon
    int menuX_ = 0;              // the press's root column
};

App::~App() {
    Shutdown();
    PopupFontRelease();
}

// The icon goes first, so that no icon is left behind after the program ends.
void App::Shutdown() {
    tooltip_.Hide();
    menu_.Close();
    trays_.Remove();
    if (c_.x != nullptr) XSync(c_.x, False);
}

int App::Run() {
    if (!Start()) return 1;
    Loop();
    Shutdown();
    return 0;
}

bool App::Start() {
    const char* display = XDisplayName(nullptr);
    if (posix::InstanceTake(getuid(), display, std::getenv("XDG_RUNTIME_DIR")) ==
        posix::InstanceOutcome::AlreadyRunning) {
        quit_ = true;
        return true;
    }

    posix::SignalsInstall();

    if (!ConnectionOpen(&c_)) {
        std::fprintf(stderr, "quenlow: cannot open the X display \"%s\"\n", display);
        return false;
    }
    const DockSession::Placement placement = session_.Load();
    if (!placement.ok) return false;
    const DockWindowPlacement& place = placement.window;
    const DockMonitor& monitor = host_.LastMonitor();  // the load just looked
    host_.SetRefreshRate(MonitorRefreshRate(c_, monitor.screen.value_or(monitor.workArea)));

    compositor_ = XGetSelectionOwner(c_.x, c_.atoms.compositorSelection) != None;
    trayManager_ = tray_.ManagerPresent();
    if (!window_.Create({place.left, place.top, place.width, place.height},
                        place.alwaysOnTop != 0, compositor_)) {
        std::fputs("quenlow: the display has no 24- or 32-bit TrueColor visual\n", stderr);
        return false;
    }
    Surface* appIcon = AppIconCreate(kWindowIconSide);
    window_.SetIcon(appIcon);
    if (appIcon != nullptr) SurfaceDestroy(appIcon);
    item_.SetPortalEnabled(!session_.PortalAddress().empty());
    item_.Connect();  // without a session bus only the XEmbed tray is used

    if (!session_.StartEngine()) {
        std::fputs("quenlow: the engine could not start\n", stderr);
        return false;
    }

    // Monitors come and go through RandR; the resolution (Xft.dpi) changes with the resource
    // database on the root window.
    if (c_.hasRandr) {
        XRRSelectInput(c_.x, c_.root,
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }
    XWindowAttributes rootAttributes{};
    const long rootMask = XGetWindowAttributes(c_.x, c_.root, &rootAttributes) != 0
                              ? rootAttributes.your_event_mask
                              : 0;
    XSelectInput(c_.x, c_.root, rootMask | PropertyChangeMask);
    if (c_.hasFixes) {
        const unsigned long mask = XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask;
        XFixesSelectSelectionInput(c_.x, c_.root, c_.atoms.compositorSelection, mask);
        XFixesSelectSelectionInput(c_.x, c_.root, c_.atoms.traySelection, mask);
    } else {
        selectionCheck_.Start(posix::MonotonicMs());
    }

    window_.Show();
    session_.Show();
    XFlush(c_.x);
    return true;
}

// The connection is read only where something may have come: after poll found it readable,
// and once before each sleep, as the flush and calls that waited for a reply may have taken
// events off the socket into the library's queues. Every other look at the queue reads nothing.
void App::Loop() {
    while (!quit_) {
        while (!quit_ && XEventsQueued(c_.x, QueuedAlready) > 0) {
            XEvent event;
            XNextEvent(c_.x, &event);
            Dispatch(event);
        }
        if (quit_) break;
        RunTimers();
        // The timers may have written requests; this sends them before the sleep. Events that turn
        // up here are handled first, or they would wait in the library's queue while poll sees an
        // idle socket.
        if (quit_ || XEventsQueued(c_.x, QueuedAfterFlush) > 0) continue;
        if (Wait()) XEventsQueued(c_.x, QueuedAfterReading);
    }
}

void App::RunTimers() {
    session_.RunDue();
    const int64_t now = posix::MonotonicMs();
    if (tooltipDelay_.Take(now)) {
        tooltipDelay_.Stop();
        Window root = None;
        Window child = None;
        int x = 0;
        int y = 0;
        int wx = 0;
        int wy = 0;
        unsigned int mask = 0;
        if (tray_.Shown() && !menu_.IsOpen() &&
            XQueryPointer(c_.x, c_.root, &root, &child, &x, &y, &wx, &wy, &mask)) {
            tooltip_.Show(x, y);
        }
    }
    if (selectionCheck_.Take(now)) CheckSelections();
    // A tray that never embeds the icon leaves no way back: the dock comes back by itself.
    if (const auto embed = tray_.EmbedDeadline(); embed && now >= *embed) {
        menu_.Close();
        session_.TrayLeftPress();
    }
}

// True when the connection has something to read, or has failed: reading then reports it.
bool App::Wait() {
    const int signals = posix::SignalsDescriptor();
    // poll() passes over the entries whose descriptor is negative (no signal pipe, no bus).
    pollfd fds[3] = {{ConnectionNumber(c_.x), POLLIN, 0},
                     {signals, POLLIN, 0},
                     {item_.Descriptor(), item_.PollEvents(), 0}};
    const int64_t now = posix::MonotonicMs();
    const std::optional<int64_t> session = posix::SessionDeadline(now, session_.NextDeadline());
    std::optional<int64_t> other =
        tooltipDelay_.Running() ? tooltipDelay_.Deadline() : selectionCheck_.Deadline();
    if (const auto embed = tray_.EmbedDeadline(); embed && (!other || *embed < *other)) {
        other = embed;
    }
    const int timeout = posix::PollTimeout(now, session, other, item_.Deadline());
    const int ready = poll(fds, 3, timeout);
    if (ready < 0) return false;
    if ((fds[1].revents & POLLIN) != 0) ReadSignals();
    ProcessBus(fds[2].revents);
    return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void App::ReadSignals() {
    const posix::SignalsSeen seen = posix::SignalsTake();
    if (seen.child) posix::ReapChildren();
    if (seen.end) quit_ = true;  // SIGINT, SIGTERM: the same ending as the menu's exit
}

void App::Dispatch(XEvent& event) {
    if (c_.hasFixes && event.type == c_.fixesEventBase + XFixesSelectionNotify) {
        const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        SelectionChanged(notify.selection, notify.owner);
        return;
    }
    if (window_.Backdrop().ChangedBy(event)) {
        window_.WallpaperChanged();
        return;
    }
    if (c_.hasRandr && (event.type == c_.randrEventBase + RRScreenChangeNotify ||
                        event.type == c_.randrEventBase + RRNotify)) {
        XRRUpdateConfiguration(&event);
        MonitorsChanged();
        return;
    }
    if (event.type == PropertyNotify && event.xproperty.window == c_.root) {
        if (event.xproperty.atom == XA_RESOURCE_MANAGER) MonitorsChanged();
        return;
    }
    const bool pointerOrKey = event.type == ButtonPress || event.type == ButtonRelease ||
                              event.type == MotionNotify || event.type == KeyPress;
    if (menu_.IsOpen() && (pointerOrKey || menu_.Owns(event.xany.window))) {
        DispatchMenu(event);
    } else if (window_.Owns(event.xany.window)) {
        DispatchDockWindow(event);
    } else if (tray_.Owns(event.xany.window)) {
        DispatchTray(event);
    } else if (tooltip_.Owns(event.xany.window) && event.type == Expose) {
        tooltip_.Repaint();
    }
}

void App::DispatchDockWindow(XEvent& event) {
    switch (event.type) {
        case Expose:
            window_.Repaint(event.xexpose);
            break;
        case MotionNotify:
            session_.PointerMove(event.xmotion.x, event.xmotion.y);
            break;
        case ButtonPress:
            if (event.xbutton.button != Button1) doublePress_.OtherPress();
            if (event.xbutton.button == Button1 &&
                doublePress_.TakePrimary(static_cast<uint32_t>(event.xbutton.time),
                                         event.xbutton.x, event.xbutton.y)) {
                session_.PointerDown(event.xbutton.x, event.xbutton.y);
            }
            if (event.xbutton.button == Button3) {
                session_.SecondaryDown(event.xbutton.x, event.xbutton.y);
            }
            break;
        case ButtonRelease:
            // Only the primary button's release reaches the dock.
            if (event.xbutton.button == Button1) {
                session_.PointerUp(event.xbutton.x, event.xbutton.y);
            }
            break;
        case ConfigureNotify:
            window_.Configured();
            break;
        default:
            break;
    }
}

void App::DispatchTray(const XEvent& event) {
    const TrayIcon::Press press = tray_.HandleEvent(event);
    switch (press.action) {
        case TrayIcon::Action::LeftPress:
            tooltipDelay_.Stop();
            tooltip_.Hide();
            session_.TrayLeftPress();
            break;
        case TrayIcon::Action::RightPress:
            tooltipDelay_.Stop();
            tooltip_.Hide();
            menuAnchor_ = PressedWindowArea(c_, event.xbutton);
            menuX_ = press.rootX;
            session_.TrayRightPress();
            break;
        case TrayIcon::Action::Enter:
            tooltipDelay_.Start(posix::MonotonicMs());
            break;
        case TrayIcon::Action::Leave:
            tooltipDelay_.Stop();
            tooltip_.Hide();
            break;
        case TrayIcon::Action::Lost:
            tooltipDelay_.Stop();
            tooltip_.Hide();
            menu_.Close();
            session_.TrayLeftPress();
            break;
        case TrayIcon::Action::Nothing:
            break;
    }
}

void App::DispatchMenu(const XEvent& event) {
    switch (menu_.HandleEvent(event)) {
        case TrayMenu::Command::Portal:
            session_.MenuPortal();
            break;
        case TrayMenu::Command::Exit:
            session_.MenuExit();
            break;
        case TrayMenu::Command::Nothing:
            break;
    }
}

// The StatusNotifierItem's clicks and menu act as the XEmbed icon's do.
sni::ItemActions App::ItemActions() {
    sni::ItemActions actions;
    actions.activate = [this] { session_.TrayLeftPress(); };
    // The host names a point (where its icon was clicked): the menu opens beside it.
    actions.contextMenu = [this](int32_t x, int32_t y) {
        menuAnchor_ = {x, y, x + 1, y + 1};
        menuX_ = x;
        session_.TrayRightPress();
    };
    actions.portal = [this] { session_.MenuPortal(); };
    actions.exit = [this] { session_.MenuExit(); };
    // The watcher, its hosts or the bus went away: the dock comes back rather than stay out
    // of reach.
    actions.lost = [this] {
        menu_.Close();
        session_.TrayLeftPress();
    };
    return actions;
}

void App::ProcessBus(short revents) {
    const std::optional<int64_t> deadline = item_.Deadline();
    if (revents != 0 || (deadline && *deadline <= posix::MonotonicMs())) item_.Process();
}

void App::SelectionChanged(Atom selection, Window owner) {
    if (selection == c_.atoms.compositorSelection) {
        const bool compositor = owner != None;
        if (compositor == compositor_) return;
        compositor_ = compositor;
        window_.SetForm(compositor);
        host_.WindowRecreated();
    } else if (selection == c_.atoms.traySelection) {
        trayManager_ = owner != None;
        // A tray that goes away takes the icon with it: the dock comes back rather than stay
        // out of reach.
        if (!trayManager_ && tray_.Shown()) {
            menu_.Close();
            session_.TrayLeftPress();
        }
    }
}

// Stands in for the XFixes notices by feeding the current owners to the same handler, so a change
// is noticed about a second late at most in normal running.
void App::CheckSelections() {
    SelectionChanged(c_.atoms.compositorSelection,
                     XGetSelectionOwner(c_.x, c_.atoms.compositorSelection));
    SelectionChanged(c_.atoms.traySelection, XGetSelectionOwner(c_.x, c_.atoms.traySelection));
}

// Monitors added, removed, moved or rescaled: the dock goes to its monitor as it is now (the
// primary when the chosen one is gone), keeping its stored place only when that is still on
// it; a new scale starts the program again, so that everything is loaded at that scale.
void App::MonitorsChanged() {
    const DockMonitor monitor = host_.MonitorNow();
    if (session_.NeedsNewScale(monitor.scaleQuarters)) {
        posix::SignalsAskRestart();  // the program starts again when the loop has ended
        quit_ = true;
        return;
    }
    host_.SetRefreshRate(MonitorRefreshRate(c_, monitor.screen.value_or(monitor.workArea)));
    const DockPoint place = DockPlaceOn(monitor);
    const DockWindowPlace now = host_.WindowPlace();
    if (place.x != now.left || place.y != now.top) host_.MoveWindow(place.x, place.y);
}

}  // namespace

int RunDockProgram() {
    App app;
    return app.Run();
}

}  // namespace ql::x11
