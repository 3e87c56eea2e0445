#include "shell/x11/x11_host.h"

#include "engine/runtime/engine.h"
#include "shell/posix/posix_portal.h"
#include "shell/posix/posix_timer.h"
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
    if (!chosen) {
        lastMonitor_ = {QueryWorkArea(c_), scale, QueryScreenArea(c_)};
    } else {
        const DockWorkArea& area = monitors[*chosen].area;
        lastMonitor_ = {QueryWorkAreaOn(c_, area), scale, area};
    }
    return lastMonitor_;
}

std::optional<DockPoint> X11Host::QueryCursor() const {
    Window root = None;
    Window child = None;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    // False while the pointer is on another screen: its place is not known there.
    if (!XQueryPointer(c_.x, window_.Id(), &root, &child, &rootX, &rootY, &x, &y, &mask)) {
        return std::nullopt;
    }
    return DockPoint{x, y};
}

DockWindowPlace X11Host::WindowPlace() const {
    return window_.Place();
}

void X11Host::MoveWindow(int32_t left, int32_t top) {
    window_.Move(left, top);
}

void X11Host::CapturePointer() {
    captured_ = true;
    // With owner_events False the events come to the dock's window in its own coordinates,
    // wherever the pointer is.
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
    // The server drops a grab when its window goes away, so the new window needs its own.
    if (captured_) CapturePointer();
}

bool X11Host::PutInTray() {
    if (!tray_.Add()) return false;
    window_.Hide();
    return true;
}

bool X11Host::TakeOutOfTray() {
    tray_.Remove();
    window_.Show();
    return true;
}

void X11Host::RemoveTrayIcon() {
    tray_.Remove();
}

void X11Host::OpenTrayMenu(bool portalEnabled) {
    openMenu_(portalEnabled);
}

void X11Host::OpenAddress(const std::string& address) {
    posix::OpenPortal(address);  // a missing opener shows nothing, like a failed browser start
}

void X11Host::PresentRect(const Rect16& rect) {
    window_.Present(EngineFrameView(), rect);
}

uint32_t X11Host::NowMs() const {
    return static_cast<uint32_t>(posix::MonotonicMs());
}

void X11Host::EndRunLoop() {
    endRunLoop_();
}

}  // namespace ql::x11
