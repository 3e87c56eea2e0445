// A host without a window system, for tests and tools: a virtual screen with the dock's window,
// a cursor, a notification-area icon and a clock that only moves when told. It runs a dock
// session as a desktop host does and records every request the dock makes of it, so that a
// whole session can be driven step by step and checked.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dock/host.h"
#include "dock/session.h"
#include "engine/foundation/geometry.h"

namespace ql {

class HeadlessHost final : public DockHost {
  public:
    static constexpr DockWorkArea kDefaultWorkArea{0, 0, 1920, 1080};
    static constexpr uint32_t kPumpPeriodMs = kDockPumpPeriodMs;
    static constexpr uint32_t kCursorPollPeriodMs = kDockCursorPollPeriodMs;

    HeadlessHost();
    explicit HeadlessHost(DockWorkArea workArea);
    // A started session gives back what it built (layers, images, timers), so that a later
    // session in the same process starts from nothing.
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // DockHost, on the virtual screen.
    DockWorkArea WorkArea() const override;
    std::optional<DockPoint> QueryCursor() const override;  // client = screen - window place
    DockWindowPlace WindowPlace() const override;
    void MoveWindow(int32_t left, int32_t top) override;
    void CapturePointer() override;
    void ReleasePointer() override;
    bool PutInTray() override;
    bool TakeOutOfTray() override;
    void RemoveTrayIcon() override;
    void OpenTrayMenu(bool portalEnabled) override;
    void OpenAddress(const std::string& address) override;
    void PresentRect(const Rect16& rect) override;
    uint32_t NowMs() const override;
    void EndRunLoop() override;
    void CursorPollChanged(bool on) override;
    void CursorLeftWindow() override;
    int64_t MotionPeriodUs() const override { return motionPeriodUs_; }
    bool ReadyForFrame() const override { return !framePending_; }
    bool SleepsWhenIdle() const override { return sleepsWhenIdle_; }

    void SetWorkArea(DockWorkArea workArea) { workArea_ = workArea; }

    // The session's start as a desktop host runs it: the settings, the engine on the virtual
    // clock, then the first show (scene and title). False when the engine does not start, when
    // another host's session is running, or when the window's size differs from the engine's
    // frame (the engine keeps its first size for the process). Now() is 0 afterwards.
    bool Start();

    // One 10 ms tick of the virtual clock: the session runs what is due (the cursor poll, then
    // the pump step). Nothing runs once the program ended.
    void Step();
    // Steps until `ms` more milliseconds have passed (or the program ended).
    void Run(uint32_t ms);
    // A message loop busy elsewhere: the clock moves on by `ms` without a tick, so the next
    // Step's timer tick comes late and may skip animation steps.
    void Stall(uint32_t ms);
    uint32_t Now() const;

    // Pointer input as the window's message handlers deliver it, in client coordinates. As with
    // a real window, a hidden window receives nothing, and outside the window an event reaches
    // the dock only while the pointer is captured. A move also puts the cursor there.
    void PointerMove(int32_t x, int32_t y);
    void PointerDown(int32_t x, int32_t y);
    void PointerUp(int32_t x, int32_t y);
    void SecondaryDown(int32_t x, int32_t y);
    // Moves only the cursor; a look at the cursor (the poll) finds it there.
    void SetCursorClient(int32_t x, int32_t y);
    // A window system that learns the cursor's place only from its own windows' input and from
    // being told (CursorLeftWindow): a move to the point it last knew is not delivered.
    void SetDropsRepeatedMoves(bool drops) { dropsRepeatedMoves_ = drops; }
    // A monitor whose refresh paces the moves handed to the dock (0, the default: none).
    void SetMotionPeriodUs(int64_t periodUs) { motionPeriodUs_ = periodUs; }
    // A screen that says when it has shown a frame: while one is pending the dock is not
    // ready for the next; ending it tells the session (FrameShown).
    void SetFramePending(bool pending);
    // A loop that sleeps while nothing runs: the pump stops when idle (default: it steps on).
    void SetSleepsWhenIdle(bool sleeps) { sleepsWhenIdle_ = sleeps; }

    // The notification-area icon and its menu, as the tray handler acts on them.
    void TrayLeftPress();   // only with the icon shown: icon removed, window shown, DockRestore
    void TrayRightPress();  // the menu opens
    void MenuPortal();      // the web page is asked for
    void MenuExit();        // icon removed, program ended
    void SetTrayAvailable(bool available) { trayAvailable_ = available; }

    bool Ended() const { return ended_; }
    // DockSession::NeedsNewScale of the running session (false before the start).
    bool NeedsNewScale(int32_t systemQuarters) const {
        return dock_ && dock_->NeedsNewScale(systemQuarters);
    }
    bool WindowShown() const { return windowShown_; }
    bool TrayIconShown() const { return trayIconShown_; }
    bool CursorPollOn() const { return pollOn_; }
    bool PointerCaptured() const { return captured_; }

    // The window bitmap: the presented rectangles, premultiplied, width × height.
    const std::vector<uint32_t>& WindowBitmap() const { return bitmap_; }
    // One line per request, in order: "poll on", "poll off", "move L T", "capture",
    // "release", "tray add", "tray add failed", "tray remove", "show", "menu", "portal", "end".
    const std::vector<std::string>& Record() const { return record_; }
    void SetPresentObserver(std::function<void(const Rect16&)> observer) {
        presentObserver_ = std::move(observer);
    }

  private:
    void Note(std::string line) { record_.push_back(std::move(line)); }
    bool InsideWindow(int32_t x, int32_t y) const;
    bool Delivered(int32_t x, int32_t y) const;

    DockWorkArea workArea_;
    DockWindowPlace place_{0, 0, 0, 0};
    DockPoint cursorScreen_{0, 0};
    DockPoint knownCursor_{0, 0};  // where the window system last learnt it
    uint32_t startTick_ = 0;
    std::optional<DockSession> dock_;
    bool started_ = false;
    bool pollOn_ = false;
    bool captured_ = false;
    bool ended_ = false;
    bool windowShown_ = false;
    bool trayIconShown_ = false;
    bool trayAvailable_ = true;
    bool dropsRepeatedMoves_ = false;
    int64_t motionPeriodUs_ = 0;
    bool framePending_ = false;
    bool sleepsWhenIdle_ = false;
    std::vector<uint32_t> bitmap_;
    std::vector<std::string> record_;
    std::function<void(const Rect16&)> presentObserver_;
};

}  // namespace ql
