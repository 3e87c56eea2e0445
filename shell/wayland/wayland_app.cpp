#include "shell/wayland/wayland_app.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "dock/config.h"
#include "dock/session.h"
#include "shell/posix/posix_instance.h"
#include "shell/posix/posix_portal.h"
#include "shell/posix/posix_signals.h"
#include "shell/posix/posix_timer.h"
#include "shell/sni/status_notifier.h"
#include "shell/wayland/wayland_connection.h"
#include "shell/wayland/wayland_host.h"
#include "shell/wayland/wayland_outputs.h"
#include "shell/wayland/wayland_place.h"
#include "shell/wayland/wayland_pointer.h"
#include "shell/wayland/wayland_scale.h"
#include "shell/wayland/wayland_window.h"

namespace ql::wayland {
namespace {

using posix::MonotonicMs;

// The single-instance key: the compositor's socket, as WAYLAND_DISPLAY names it (a name in
// XDG_RUNTIME_DIR or a path).
std::string DisplayKey() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    std::string display = name != nullptr && name[0] != '\0' ? name : "wayland-0";
    if (display[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        display = std::string(runtime != nullptr ? runtime : "") + "/" + display;
    }
    std::string key = "wayland" + display;
    // A dot would end the "number" there.
    for (char& c : key) {
        if (c == '.') c = '_';
    }
    return key;
}

class App {
  public:
    App()
        : pointer_({[this](const wl_surface* s) { return window_.Owns(s); },
                    [this](wl_fixed_t x, wl_fixed_t y) {
                        Move(host_.Motion(x, y, pointer_.HasRelativeMotion()));
                    },
                    [this] { Move(host_.Leave()); },
                    [this](uint32_t button, bool pressed) { Button(button, pressed); },
                    [this](wl_fixed_t dx, wl_fixed_t dy) { Move(host_.RelativeMotion(dx, dy)); }}) {
    }

    int Run();

  private:
    bool Start();
    bool Loop();
    bool Wait();
    // The output the setting names, its scale and its free area in its pixels; none without
    // outputs (or when the compositor gives it no size).
    struct ChosenOutput {
        wl_output* output;
        int32_t scale120;
        DockMonitor monitor;
    };
    std::optional<ChosenOutput> LookUp(std::string_view setting);
    DockMonitor ChooseMonitor(std::string_view setting);
    void FollowOutputs();
    void Move(std::optional<DockPoint> point);
    void Button(uint32_t button, bool pressed);
    sni::ItemActions ItemActions();

    Outputs outputs_;
    Connection c_;
    DockWindow window_{c_};
    // The only tray a Wayland desktop has; without a watcher and a host hiding fails and the
    // window stays shown.
    sni::StatusNotifier item_{ItemActions()};
    WaylandHost host_{window_, item_, [this] { quit_ = true; }};
    DockSession session_{host_};
    SeatPointer pointer_;
    bool quit_ = false;
    bool alwaysOnTop_ = false;
    std::string monitorSetting_;        // "Monitor" as the load read it
    wl_output* startOutput_ = nullptr;  // what the load chose
    int32_t startScale_ = kScaleUnit;
    bool outputsChanged_ = false;
    bool waitingForOutput_ = false;  // the surface waits for an output to come or change
    bool reopened_ = false;          // made again after a close while no output changed
    // Until then the compositor's messages wait to be read together: its answers to the last
    // commit and the pointer's motion meanwhile.
    int64_t answersDue_ = 0;
};

int App::Run() {
    if (!Start()) return 1;
    if (quit_) return 0;
    const bool kept = Loop();
    item_.Hide();  // no icon is left behind
    if (!kept) {
        std::fputs("quenlow: lost the connection to the Wayland compositor\n", stderr);
        return 1;
    }
    return 0;
}

bool App::Start() {
    // Read as a display name, the key is a display "number" starting with "wayland": it never
    // meets an X display's.
    if (posix::InstanceTake(getuid(), DisplayKey(), std::getenv("XDG_RUNTIME_DIR")) ==
        posix::InstanceOutcome::AlreadyRunning) {
        quit_ = true;
        return true;
    }
    posix::SignalsInstall();

    c_.seatChanged = [this](wl_seat* seat) { pointer_.SetSeat(seat, c_.relativePointers); };
    window_.frameShown = [this] { session_.FrameShown(); };
    if (!ConnectionOpen(&c_, &outputs_)) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr, "quenlow: no Wayland compositor with the layer shell at \"%s\"\n",
                     name != nullptr ? name : "");
        return false;
    }
    // The layer the dock goes on decides which panels' zones its free area leaves out, so the
    // settings are read first with the free area of the top layer, which the overlay shares.
    host_.SetMonitorLookup([this](std::string_view setting) { return ChooseMonitor(setting); });
    host_.SetRefreshLookup([this] { return outputs_.RefreshHz(window_.Output()); });
    const DockSession::Placement placement = session_.Load();
    if (!placement.ok) return false;
    const DockWindowPlacement& place = placement.window;
    item_.SetPortalEnabled(!session_.PortalAddress().empty());
    item_.Connect();  // without a session bus there is no tray
    alwaysOnTop_ = place.alwaysOnTop != 0;
    if (!window_.Create(startOutput_, host_.WorkArea(),
                        {place.left, place.top, place.width, place.height}, alwaysOnTop_,
                        startScale_)) {
        std::fputs("quenlow: the window's buffers could not be had\n", stderr);
        return false;
    }
    if (!session_.StartEngine()) {
        std::fputs("quenlow: the engine could not start\n", stderr);
        return false;
    }
    outputs_.changed = [this] { outputsChanged_ = true; };
    session_.Show();
    return true;
}

// False when the connection was lost.
bool App::Loop() {
    while (!quit_) {
        if (wl_display_dispatch_pending(c_.display) < 0) return false;
        if (quit_) break;
        session_.RunDue();
        if (quit_) break;
        FollowOutputs();
        if (quit_) break;
        // The compositor answers a commit with a buffer release and a frame callback.
        if (window_.CommitIfDue()) answersDue_ = MonotonicMs() + kDockPumpPeriodMs;
        if (!Wait()) return false;
    }
    wl_display_flush(c_.display);
    return !ConnectionLost(c_);
}

// Sleeps until the next deadline, a signal or the bus, and then reads what the compositor sent.
// While the pump steps, and for a pump period after a commit, the compositor's messages wait
// rather than wake the loop each: a pump step hands on only the pointer's latest place, and the
// buffer release, the frame callback and the motion of a period are read in one go. Otherwise
// they wake the loop. False when the connection failed.
bool App::Wait() {
    while (wl_display_prepare_read(c_.display) != 0) {
        if (wl_display_dispatch_pending(c_.display) < 0) return false;
    }
    if (wl_display_flush(c_.display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(c_.display);
        return false;
    }
    const int64_t now = MonotonicMs();
    std::optional<int64_t> answers;
    if (now < answersDue_) answers = answersDue_;
    const bool gathering = host_.Pumping() || answers;
    // A descriptor of -1 is left out by poll().
    pollfd fds[3] = {{gathering ? -1 : wl_display_get_fd(c_.display), POLLIN, 0},
                     {posix::SignalsDescriptor(), POLLIN, 0},
                     {item_.Descriptor(), item_.PollEvents(), 0}};
    const std::optional<int64_t> session = posix::SessionDeadline(now, session_.NextDeadline());
    const int ready = poll(fds, 3, posix::PollTimeout(now, session, item_.Deadline(), answers));
    // Without waiting: nothing there reads as nothing.
    if (gathering || (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0)) {
        if (wl_display_read_events(c_.display) < 0) return false;
    } else {
        wl_display_cancel_read(c_.display);
    }
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
        const posix::SignalsSeen seen = posix::SignalsTake();
        if (seen.child) posix::ReapChildren();
        if (seen.end) quit_ = true;  // SIGINT, SIGTERM: the exit icon's ending
    }
    const std::optional<int64_t> deadline = item_.Deadline();
    if ((ready > 0 && fds[2].revents != 0) || (deadline && *deadline <= MonotonicMs())) {
        item_.Process();
    }
    return !ConnectionLost(c_);
}

std::optional<App::ChosenOutput> App::LookUp(std::string_view setting) {
    wl_output* output = outputs_.Chosen(setting);
    if (output == nullptr) return std::nullopt;
    const std::optional<OutputProbe> probe = ProbeOutput(c_, output, DockLayer(alwaysOnTop_));
    if (!probe) return std::nullopt;
    const int32_t scale =
        probe->preferredScale > 0 ? probe->preferredScale : outputs_.Scale120(output);
    const DockWorkArea pixels = AreaToPixels(probe->freeArea, scale);
    return ChosenOutput{output, scale, DockMonitor{pixels, QuartersFromScale(scale), pixels}};
}

// The load's question: the output it chose is where the window goes.
DockMonitor App::ChooseMonitor(std::string_view setting) {
    monitorSetting_ = std::string(setting);
    const std::optional<ChosenOutput> chosen = LookUp(setting);
    if (!chosen) return {host_.WorkArea(), 0, std::nullopt};  // the compositor chooses
    startOutput_ = chosen->output;
    startScale_ = chosen->scale120;
    host_.SetStartArea(chosen->monitor.workArea);
    return chosen->monitor;
}

// Outputs came, went or changed, or the surface was closed (its output went away) or is to be
// shown again after a hide: the window goes on the output the setting names now (the first
// when that one is gone), at its place when it stays on that output and still lies in its free
// area, else at the stored place when that lies there, else where a dock without one goes. A
// new scale starts the program again, so that everything is loaded at that scale. Without an
// output the surface waits until one comes.
void App::FollowOutputs() {
    const bool needsSurface = window_.NeedsSurface();
    const int32_t preferred = window_.PreferredScale();
    if (!needsSurface && preferred > 0 && preferred != window_.OutputScale()) {
        // The surface learnt its scale only once shown: its pixels go one to one with the
        // output's, at the size the dock was loaded at.
        window_.Recreate(window_.Output(), window_.Area(), window_.Place(), preferred);
        return;
    }
    // A surface the compositor closes again while no output changed waits for a change, rather
    // than come back and be closed in a loop.
    const bool closedAgain = window_.SurfaceClosed() && reopened_;
    if (!outputsChanged_ && (!needsSurface || waitingForOutput_ || closedAgain)) return;
    reopened_ = window_.SurfaceClosed() && !outputsChanged_;
    outputsChanged_ = false;
    const std::optional<ChosenOutput> now = LookUp(monitorSetting_);
    waitingForOutput_ = !now && needsSurface;
    if (!now) return;
    if (session_.NeedsNewScale(now->monitor.scaleQuarters)) {
        posix::SignalsAskRestart();  // the program starts again when the loop has ended
        quit_ = true;
        return;
    }
    if (window_.Hidden()) return;  // placed when it is shown again
    const DockWorkArea& area = now->monitor.workArea;
    DockWindowPlace place = window_.Place();
    const bool sameOutput = now->output == window_.Output() && !needsSurface;
    if (!sameOutput || !PlaceLiesInside(place, area)) {
        const DockPoint stored = DockPlaceOn(now->monitor);
        place.left = stored.x;
        place.top = stored.y;
    }
    const int32_t scale = sameOutput && preferred > 0 ? preferred : now->scale120;
    if (needsSurface || !sameOutput || scale != window_.OutputScale()) {
        window_.Recreate(now->output, area, place, scale);
    } else {
        window_.Replace(area, place.left, place.top);
    }
}

void App::Move(std::optional<DockPoint> point) {
    if (point) session_.PointerMove(point->x, point->y);
}

void App::Button(uint32_t button, bool pressed) {
    const WaylandHost::Press press = host_.Button(button, pressed);
    switch (press.meaning) {
        case ButtonMeaning::PrimaryDown:
            session_.PointerDown(press.at.x, press.at.y);
            break;
        case ButtonMeaning::PrimaryUp:
            session_.PointerUp(press.at.x, press.at.y);
            break;
        case ButtonMeaning::SecondaryDown:
            session_.SecondaryDown(press.at.x, press.at.y);
            break;
        case ButtonMeaning::Nothing:
            break;
    }
}

// The item's clicks and menu act as on the other hosts. Its hosts show the exported menu; a
// host that asks for a menu of the program's own gets none: a Wayland client cannot place one
// at a point of the screen.
sni::ItemActions App::ItemActions() {
    sni::ItemActions actions;
    actions.activate = [this] { session_.TrayLeftPress(); };
    actions.contextMenu = [](int32_t, int32_t) {};
    actions.portal = [this] { session_.MenuPortal(); };
    actions.exit = [this] { session_.MenuExit(); };
    // The watcher, its hosts or the bus went away: the dock comes back rather than stay out
    // of reach.
    actions.lost = [this] { session_.TrayLeftPress(); };
    return actions;
}

}  // namespace

int RunDockProgram() {
    App app;
    return app.Run();
}

}  // namespace ql::wayland
