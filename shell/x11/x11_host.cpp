#include "shell/x11/x11_host.h"

#include "engine/runtime/engine.h"
#include "shell/x11/x11_desktop.h"
#include "shell/x11/x11_monitors.h"

namespace ql::x11 {

DockWorkArea X11Host::WorkArea() const {
    return QueryWorkArea(c_);
}

DockWorkArea X11Host::ScreenArea() const {
    return QueryScreenArea(c_);
}

DockMonitor X11Host::ChosenMonitor(std::string_view setting) const {
    monitorSetting_ = std::string(setting);
    const int32_t scale = SystemScaleQuarters(c_);
    const std::vector<DockMonitorEntry> monitors = ListMonitors(c_);
    const std::optional<size_t> chosen = DockChooseMonitor(monitors, setting);
    if (!chosen) return {QueryWorkArea(c_), scale, QueryScreenArea(c_)};
    const DockWorkArea& area = monitors[*chosen].area;
    return {QueryWorkAreaOn(c_, area), scale, area};
}

void X11Host::StartCursorPoll() {
    poll_.Start(MonotonicMs());
}

void X11Host::StopCursorPoll() {
    poll_.Stop();
}

DockPoint X11Host::CursorPosition() const {
    Window root = None;
    Window child = None;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(c_.x, window_.Id(), &root, &child, &rootX, &rootY, &x, &y, &mask)) {
        // The pointer is on another screen: keep the last point the dock saw.
        return {lastX_ == INT32_MIN ? 0 : lastX_, lastY_ == INT32_MIN ? 0 : lastY_};
    }
    return {ClientCoordinate(x), ClientCoordinate(y)};
}

DockWindowPlace X11Host::WindowPlace() const {
    return window_.Place();
}

void X11Host::MoveWindow(int32_t left, int32_t top) {
    window_.Move(left, top);
}

void X11Host::CapturePointer() {
    captured_ = true;
    XGrabPointer(c_.x, window_.Id(), False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
}

void X11Host::ReleasePointer() {
    captured_ = false;
    XUngrabPointer(c_.x, CurrentTime);
    // Sent now, not with the loop's next flush: what follows may keep the loop away a while,
    // and the grab would hold the whole desktop's pointer meanwhile.
    XFlush(c_.x);
}

void X11Host::WindowRecreated() {
    if (captured_) CapturePointer();
}

bool X11Host::HideToTray() {
    if (!tray_.Add()) return false;
    window_.Hide();
    return true;
}

void X11Host::EndProgram() {
    endProgram_();
}

void X11Host::Post(int x, int y) {
    wakePump_();
    lastX_ = ClientCoordinate(x);
    lastY_ = ClientCoordinate(y);
    EnginePostPointerMove(lastX_, lastY_);
}

void X11Host::Motion(int x, int y) {
    wakePump_();  // the pump step posts it
    // While motion arrives the pointer's place is known: the poll is needed only once it stops.
    poll_.Postpone(MonotonicMs());
    pacer_.Move(x, y);
}

void X11Host::FlushPacedMotion() {
    if (const auto point = pacer_.Take(MonotonicMs() * 1000)) Post(point->x, point->y);
}

void X11Host::FlushMotion() {
    if (const auto point = pacer_.TakeNow(MonotonicMs() * 1000)) Post(point->x, point->y);
}

void X11Host::PrimaryDown(int x, int y) {
    FlushMotion();
    wakePump_();
    EnginePostPointerDown(ClientCoordinate(x), ClientCoordinate(y));
}

void X11Host::PrimaryUp(int x, int y) {
    FlushMotion();
    wakePump_();
    EnginePostPointerUp(ClientCoordinate(x), ClientCoordinate(y));
}

void X11Host::SecondaryDown(int x, int y) {
    FlushMotion();
    wakePump_();
    EnginePostSecondaryDown(ClientCoordinate(x), ClientCoordinate(y));
}

void X11Host::PollCursor() {
    FlushMotion();
    const DockPoint point = CursorPosition();
    if (point.x == lastX_ && point.y == lastY_) return;
    Post(point.x, point.y);
}

}  // namespace ql::x11
