// A host without a window system, for tests and tools: a virtual screen with the dock's window,
// a cursor, a notification-area icon and a clock that only moves when told. It runs the same
// start sequence as a desktop host and records every request the dock makes of it, so that a
// whole session can be driven step by step and checked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dock/host.h"
#include "engine/foundation/geometry.h"

namespace ql {

class HeadlessHost final : public DockHost {
  public:
    static constexpr DockWorkArea kDefaultWorkArea{0, 0, 1920, 1080};
    static constexpr uint32_t kPumpPeriodMs = 10;
    static constexpr uint32_t kCursorPollPeriodMs = 40;

    HeadlessHost();
    explicit HeadlessHost(DockWorkArea workArea);
    // A started session gives back what it built (layers, images, timers), so that a later
    // session in the same process starts from nothing.
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // DockHost, on the virtual screen.
    DockWorkArea WorkArea() const override;
    void StartCursorPoll() override;
    void StopCursorPoll() override;
    DockPoint CursorPosition() const override;  // client = screen - window place
    DockWindowPlace WindowPlace() const override;
    void MoveWindow(int32_t left, int32_t top) override;
    void CapturePointer() override;
    void ReleasePointer() override;
    bool HideToTray() override;
    void EndProgram() override;

    void SetWorkArea(DockWorkArea workArea) { workArea_ = workArea; }

    // The start sequence of a desktop host: install this host, load the settings, install the
    // event handler, the present and the virtual clock, start the engine, then the first show
    // (scene and title). False when the engine does not start, when another host's session
    // is running, or when the window's size differs from the engine's frame (the engine keeps
    // its first size for the process). Now() is 0 afterwards.
    bool Start();

    // One 10 ms pump tick: the clock advances, a due cursor poll posts a move when the cursor's
    // client position changed, then one engine pump step. Nothing runs once the program ended.
    void Step();
    // Steps until `ms` more milliseconds have passed (or the program ended).
    void Run(uint32_t ms);
    // A message loop busy elsewhere: the clock moves on by `ms` without a tick, so the next
    // Step's timer tick comes late and may skip animation steps.
    void Stall(uint32_t ms);
    uint32_t Now() const;

    // Pointer input as the window's message handlers post it, in client coordinates taken as
    // signed 16-bit values. As with a real window, a hidden window receives nothing, and outside
    // the window an event reaches the dock only while the pointer is captured. A move also puts the cursor there and records the
    // point as the last one reported.
    void PointerMove(int32_t x, int32_t y);
    void PointerDown(int32_t x, int32_t y);
    void PointerUp(int32_t x, int32_t y);
    void SecondaryDown(int32_t x, int32_t y);
    // Moves only the cursor; the poll, when on, reports it.
    void SetCursorClient(int32_t x, int32_t y);

    // The notification-area icon and its menu, as the tray handler acts on them.
    void TrayLeftPress();   // only with the icon shown: icon removed, window shown, DockRestore
    void TrayRightPress();  // the menu opens
    void MenuPortal();      // the web page is asked for
    void MenuExit();        // icon removed, program ended
    void SetTrayAvailable(bool available) { trayAvailable_ = available; }

    bool Ended() const { return ended_; }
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
    static void PresentToActive(const Rect16* rect);
    // Takes this host's handler, clock, present and installation back out of the engine.
    static void Uninstall(HeadlessHost* host);
    // Gives back what a started session built, then uninstalls.
    static void EndSession(HeadlessHost* host);
    // Undoes a start that could not complete; false.
    bool Abandon();
    void Present(const Rect16& rect);
    void Note(std::string line) { record_.push_back(std::move(line)); }
    bool InsideWindow(int32_t x, int32_t y) const;
    // A button or move event that a real window would receive at (x, y).
    void PostIfDelivered(int32_t code, int32_t param, int32_t x, int32_t y);
    void PollCursor();

    DockWorkArea workArea_;
    DockWindowPlace place_{0, 0, 0, 0};
    DockPoint cursorScreen_{0, 0};
    DockPoint lastReported_{0, 0};
    uint32_t startTick_ = 0;
    int32_t pollCountdown_ = 0;  // ms to the next cursor poll while it is on
    // Set by Start; kept out of the host operations so that a host used only for its work
    // area needs nothing of the dock's drawing.
    void (*endSession_)(HeadlessHost* host) = nullptr;
    bool started_ = false;
    bool pollOn_ = false;
    bool captured_ = false;
    bool ended_ = false;
    bool windowShown_ = false;
    bool trayIconShown_ = false;
    bool trayAvailable_ = true;
    std::vector<uint32_t> bitmap_;
    std::vector<std::string> record_;
    std::function<void(const Rect16&)> presentObserver_;
};

}  // namespace ql
