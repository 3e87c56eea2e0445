// The dock's host operations on Wayland, and the translation of the dock surface's pointer
// events into the dock's client coordinates, which the program hands to the dock session.
// Wayland tells a client where the pointer is only while it is over one of its surfaces (or
// holds a button pressed on one), so the cursor position is the last one the dock's surface
// saw, and leaving the surface is a move far above the window, off every band of the dock.
// While a button is held the surface may move under the pointer (a drag), and compositors
// differ in what they then report: sway keeps giving coordinates relative to where the surface
// was at the press. So the pointer is followed by its relative motion where the compositor
// offers it, else as relative to the place at the press.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <wayland-client.h>

#include "dock/host.h"
#include "dock/motion_pacer.h"
#include "shell/sni/status_notifier.h"
#include "shell/wayland/wayland_window.h"

namespace ql::wayland {

// Where a pointer that left the window is reported: above it, outside every band.
inline constexpr int32_t kOutsideY = -32768;

// What a button event on the dock's surface means to the dock.
enum class ButtonMeaning { Nothing, PrimaryDown, PrimaryUp, SecondaryDown };

class WaylandHost final : public DockHost {
  public:
    // `item` is the tray's only icon on Wayland; `endRunLoop` ends the program's loop.
    WaylandHost(DockWindow& window, sni::StatusNotifier& item, std::function<void()> endRunLoop)
        : window_(window), item_(item), endRunLoop_(std::move(endRunLoop)) {}

    DockWorkArea WorkArea() const override;
    // The output the setting names, as the program's lookup finds it.
    DockMonitor ChosenMonitor(std::string_view setting) const override {
        return chooseMonitor_ ? chooseMonitor_(setting) : DockHost::ChosenMonitor(setting);
    }
    // The last place the dock's surface saw; outside it, a point above the window.
    std::optional<DockPoint> QueryCursor() const override;
    DockWindowPlace WindowPlace() const override;
    void MoveWindow(int32_t left, int32_t top) override;
    // A press on the surface keeps the pointer's events on it until the release: nothing to do.
    void CapturePointer() override {}
    void ReleasePointer() override {}
    // Without a watcher and a host the icon cannot be shown, and the window stays.
    bool PutInTray() override;
    // False when the window was not hidden: there is nothing to bring back.
    bool TakeOutOfTray() override;
    void RemoveTrayIcon() override { item_.Hide(); }
    // The tray's host shows the exported menu: a Wayland client cannot place one of its own at
    // a point of the screen.
    void OpenTrayMenu(bool) override {}
    void OpenAddress(const std::string& address) override;
    void PresentRect(const Rect16& rect) override;
    uint32_t NowMs() const override;
    void EndRunLoop() override { endRunLoop_(); }
    // Moves wait for the frame callback of the last commit: nothing is drawn that the
    // compositor cannot show yet.
    bool ReadyForFrame() const override { return !window_.FramePending(); }
    // Moves are paced to the refresh of the dock's output (60 Hz where it names none), and the
    // frame callbacks hold them back further when the compositor shows frames more slowly.
    int64_t MotionPeriodUs() const override {
        return RefreshPeriodUs(refreshHz_ ? refreshHz_() : 0);
    }
    bool SleepsWhenIdle() const override { return true; }
    void SetTicking(SessionTick tick, bool on, uint32_t periodMs) override;

    // The session's pump steps: while they run, what the compositor sends waits for the next.
    bool Pumping() const { return pumping_; }

    // The free area the window is placed in before the window exists.
    void SetStartArea(const DockWorkArea& area) { startArea_ = area; }
    void SetMonitorLookup(std::function<DockMonitor(std::string_view)> lookup) {
        chooseMonitor_ = std::move(lookup);
    }
    // The refresh rate of the output the window is on, in hertz (0 for not known).
    void SetRefreshLookup(std::function<double()> lookup) { refreshHz_ = std::move(lookup); }

    // Pointer events on the dock's surface, in surface (layout) coordinates, handed on in the
    // buffer's pixels at the surface's scale; `relativeMotion` tells whether RelativeMotion
    // follows the pointer's movement. Each gives the cursor's client position to hand to the
    // dock, if there is a move to hand.
    DockPoint Motion(wl_fixed_t x, wl_fixed_t y, bool relativeMotion);
    std::optional<DockPoint> RelativeMotion(wl_fixed_t dx, wl_fixed_t dy);
    std::optional<DockPoint> Leave();
    struct Press {
        ButtonMeaning meaning;
        DockPoint at;
    };
    Press Button(uint32_t button, bool pressed);

  private:
    // The live client position, remembered as the last point the surface saw.
    DockPoint Seen();

    DockWindow& window_;
    sni::StatusNotifier& item_;
    std::function<void()> endRunLoop_;
    std::function<DockMonitor(std::string_view)> chooseMonitor_;
    std::function<double()> refreshHz_;
    DockWorkArea startArea_{0, 0, 1920, 1080};
    // The pointer in the free area's coordinates, in 1/256 of the output's pixels (the window's
    // place plus the surface point), so that it stays right while the window moves under it.
    bool known_ = false;
    bool inside_ = false;
    int64_t pointerX_ = 0;
    int64_t pointerY_ = 0;
    uint32_t buttons_ = 0;          // the buttons held, one bit each
    DockPoint pressPlace_{};        // the window's place when the first of them was pressed
    DockPoint seen_{0, kOutsideY};  // the last point handed on
    bool pumping_ = false;
};

}  // namespace ql::wayland
