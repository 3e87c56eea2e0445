#include "shell/headless/headless_host.h"

#include <string>

#include "engine/foundation/clock.h"
#include "engine/raster/premultiply.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/timers.h"

namespace ql {
namespace {

// The virtual clock is process-wide and never goes back, so that the engine's timers, which
// keep counting across sessions, always see time moving forward. It starts from the clock the
// first session finds installed, which is the one an engine started earlier has counted from.
uint32_t g_virtualTicks = 0;
bool g_virtualClockSet = false;

int16_t AsClient(int32_t v) {
    return static_cast<int16_t>(v);
}

}  // namespace

HeadlessHost::HeadlessHost() : HeadlessHost(kDefaultWorkArea) {}

HeadlessHost::HeadlessHost(DockWorkArea workArea) : workArea_(workArea) {}

HeadlessHost::~HeadlessHost() = default;

bool HeadlessHost::Start() {
    if (started_ || dock_) return false;
    dock_.emplace(*this);
    const DockSession::Placement placement = dock_->Load();
    if (!placement.ok) {
        dock_.reset();
        return false;
    }
    if (!g_virtualClockSet) g_virtualTicks = EngineTickCount();
    g_virtualClockSet = true;
    // A later session in the process: the engine's timers credit time in steps of at least
    // this much, so the clock moves on by one before the session aligns them to it.
    if (Engine().started == 1) g_virtualTicks += kTimerTickMinMs;
    if (!dock_->StartEngine()) {
        dock_.reset();
        return false;
    }
    const DockWindowPlacement& window = placement.window;
    place_ = {window.left, window.top, window.width, window.height};
    bitmap_.assign(static_cast<size_t>(window.width) * static_cast<size_t>(window.height), 0);
    startTick_ = g_virtualTicks;
    started_ = true;
    windowShown_ = true;
    dock_->Show();
    return true;
}

void HeadlessHost::Step() {
    if (!started_ || ended_) return;
    g_virtualTicks += kPumpPeriodMs;
    dock_->RunDue();
}

void HeadlessHost::SetFramePending(bool pending) {
    const bool shown = framePending_ && !pending;
    framePending_ = pending;
    if (shown && started_ && !ended_) dock_->FrameShown();
}

void HeadlessHost::Run(uint32_t ms) {
    const uint32_t end = Now() + ms;
    while (started_ && !ended_ && static_cast<int32_t>(end - Now()) > 0) Step();
}

void HeadlessHost::Stall(uint32_t ms) {
    if (started_ && !ended_) g_virtualTicks += ms;
}

uint32_t HeadlessHost::Now() const {
    return started_ ? g_virtualTicks - startTick_ : 0;
}

uint32_t HeadlessHost::NowMs() const {
    return g_virtualTicks;
}

DockWorkArea HeadlessHost::WorkArea() const {
    return workArea_;
}

std::optional<DockPoint> HeadlessHost::QueryCursor() const {
    return DockPoint{cursorScreen_.x - place_.left, cursorScreen_.y - place_.top};
}

DockWindowPlace HeadlessHost::WindowPlace() const {
    return place_;
}

void HeadlessHost::MoveWindow(int32_t left, int32_t top) {
    place_.left = left;
    place_.top = top;
    Note("move " + std::to_string(left) + " " + std::to_string(top));
}

void HeadlessHost::CapturePointer() {
    captured_ = true;
    Note("capture");
}

void HeadlessHost::ReleasePointer() {
    captured_ = false;
    Note("release");
}

void HeadlessHost::CursorLeftWindow() {
    knownCursor_ = cursorScreen_;
}

void HeadlessHost::CursorPollChanged(bool on) {
    pollOn_ = on;
    Note(on ? "poll on" : "poll off");
}

bool HeadlessHost::PutInTray() {
    if (!trayAvailable_) {
        Note("tray add failed");
        return false;
    }
    trayIconShown_ = true;
    windowShown_ = false;
    Note("tray add");
    return true;
}

bool HeadlessHost::TakeOutOfTray() {
    if (!trayIconShown_) return false;
    trayIconShown_ = false;
    Note("tray remove");
    windowShown_ = true;
    Note("show");
    return true;
}

void HeadlessHost::RemoveTrayIcon() {
    if (!trayIconShown_) return;
    trayIconShown_ = false;
    Note("tray remove");
}

void HeadlessHost::OpenTrayMenu(bool) {
    Note("menu");
}

// The request is what is recorded (MenuPortal); there is no browser to start.
void HeadlessHost::OpenAddress(const std::string&) {}

void HeadlessHost::EndRunLoop() {
    if (ended_) return;
    ended_ = true;
    pollOn_ = false;
    Note("end");
}

void HeadlessHost::PresentRect(const Rect16& rect) {
    if (bitmap_.empty()) return;
    // The compositor clips to the frame, which has the window's size; the bitmap is guarded
    // all the same.
    Rect16 window, inside;
    RectSet(&window, 0, 0, place_.width, place_.height);
    if (!RectIntersect(&rect, &window, &inside)) return;
    PremultiplyRect(EngineFrameView(), bitmap_.data(), place_.width, &inside);
    if (presentObserver_) presentObserver_(rect);
}

bool HeadlessHost::InsideWindow(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < place_.width && y < place_.height;
}

// Whether a real window would receive a pointer event at client (x, y).
bool HeadlessHost::Delivered(int32_t x, int32_t y) const {
    if (!started_ || ended_ || !windowShown_) return false;
    return InsideWindow(x, y) || captured_;
}

void HeadlessHost::PointerMove(int32_t x, int32_t y) {
    const int16_t cx = AsClient(x), cy = AsClient(y);
    cursorScreen_ = {place_.left + cx, place_.top + cy};
    // No window there to receive it: only the poll can report it.
    if (!Delivered(cx, cy)) return;
    const bool known = knownCursor_.x == cursorScreen_.x && knownCursor_.y == cursorScreen_.y;
    knownCursor_ = cursorScreen_;
    if (dropsRepeatedMoves_ && known) return;
    dock_->PointerMove(cx, cy);
}

void HeadlessHost::PointerDown(int32_t x, int32_t y) {
    if (Delivered(AsClient(x), AsClient(y))) dock_->PointerDown(x, y);
}

void HeadlessHost::PointerUp(int32_t x, int32_t y) {
    if (Delivered(AsClient(x), AsClient(y))) dock_->PointerUp(x, y);
}

void HeadlessHost::SecondaryDown(int32_t x, int32_t y) {
    if (Delivered(AsClient(x), AsClient(y))) dock_->SecondaryDown(x, y);
}

void HeadlessHost::SetCursorClient(int32_t x, int32_t y) {
    cursorScreen_ = {place_.left + AsClient(x), place_.top + AsClient(y)};
}

void HeadlessHost::TrayLeftPress() {
    if (ended_ || !trayIconShown_ || !dock_) return;
    dock_->TrayLeftPress();
}

void HeadlessHost::TrayRightPress() {
    if (ended_ || !trayIconShown_ || !dock_) return;
    dock_->TrayRightPress();
}

void HeadlessHost::MenuPortal() {
    if (ended_) return;
    Note("portal");
    if (dock_) dock_->MenuPortal();
}

void HeadlessHost::MenuExit() {
    if (ended_) return;
    if (dock_) {
        dock_->MenuExit();
        return;
    }
    RemoveTrayIcon();
    EndRunLoop();
}

}  // namespace ql
