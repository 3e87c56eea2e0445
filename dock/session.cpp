#include "dock/session.h"

#include "dock/animation.h"
#include "dock/context.h"
#include "dock/input.h"
#include "dock/paths.h"
#include "dock/portal.h"
#include "dock/scene.h"
#include "dock/title.h"
#include "engine/foundation/clock.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/timers.h"

namespace ql {
namespace {

// The session that runs: the compositor's present and the engine's clock reach its host.
DockSession* g_running = nullptr;
DockHost* g_host = nullptr;

void PresentOnHost(const Rect16* rect) {
    if (g_host != nullptr && rect != nullptr) g_host->PresentRect(*rect);
}

uint32_t HostClock() {
    return g_host != nullptr ? g_host->NowMs() : 0;
}

// The engine keeps its first frame size for the whole process; a later session must match it.
int32_t g_engineWidth = 0;
int32_t g_engineHeight = 0;

// Events an earlier session left in the queue must not reach this one.
void DropQueuedEvents() {
    EventQueue* queue = Engine().events;
    if (queue == nullptr) return;
    EngineEvent event{};
    uint32_t delivered = 0;
    while (QueueNotEmpty(queue) != 0) QueueGet(queue, &event, sizeof event, &delivered);
}

ResultCode PostToEngine(int32_t code, int32_t param, int16_t x, int16_t y) {
    if (code == ql::PointerMove) return EnginePostPointerMove(x, y);
    if (code == PointerUp) return EnginePostPointerUp(x, y);
    return param == 0 ? EnginePostPointerDown(x, y) : EnginePostSecondaryDown(x, y);
}

int16_t Narrow(int32_t v) {
    return static_cast<int16_t>(v);
}

}  // namespace

DockSession::DockSession(DockHost& host) : host_(host) {}

DockSession::~DockSession() {
    if (g_running != this) return;
    if (shown_) {
        DockReleaseTitle();
        DockSceneRelease();
    }
    DockSkinRelease();
    if (g_host == &host_) {
        EngineSetEventHandler(nullptr);
        EngineSetPresent(nullptr);
        EngineSetClock(nullptr);
        g_host = nullptr;
    }
    host_.session_ = nullptr;
    if (&DockInstalledHost() == &host_) DockInstallHost(nullptr);
    g_running = nullptr;
}

DockSession::Placement DockSession::Load() {
    if (loaded_ || (g_running != nullptr && g_running != this)) return {false, {}};
    g_running = this;
    host_.session_ = this;
    DockInstallHost(&host_);
    DockWindowPlacement window{};
    DockLoadConfig(&window.width, &window.height, &window.left, &window.top,
                   &window.alwaysOnTop);
    width_ = window.width;
    height_ = window.height;
    portal_ = DockReadPortalAddress(DockIniPath());
    loaded_ = true;
    return {true, window};
}

bool DockSession::StartEngine() {
    if (!loaded_ || started_) return false;
    if (g_engineWidth != 0 && (width_ != g_engineWidth || height_ != g_engineHeight)) {
        return false;
    }
    EngineSetEventHandler(DockHandleEvent);
    g_host = &host_;
    EngineSetPresent(PresentOnHost);
    EngineSetClock(HostClock);
    if (Engine().started == 1) {
        DropQueuedEvents();
        // The timers credit time from their last tick; one tick with no timer alive brings
        // that tick to the present, so this session's animations count from its own start.
        TimersTick();
    } else if (EngineStart(width_, height_, nullptr) != ResultOk) {
        return false;
    }
    g_engineWidth = width_;
    g_engineHeight = height_;
    started_ = true;
    return true;
}

void DockSession::Show() {
    if (!started_ || shown_ || ended_) return;
    shown_ = true;
    StartTick(SessionTick::Pump, pump_, kDockPumpPeriodMs);
    DockBuildScene();
    DockInitTitle();
    LookAtCursor();
}

// ---- Pointer input ----

void DockSession::PointerMove(int32_t x, int32_t y) {
    if (!shown_ || ended_) return;
    WakePump();  // the pump step posts it
    motion_.Move(Narrow(x), Narrow(y));
    watch_ = InsideWindow(Narrow(x), Narrow(y));
    // While motion arrives the pointer's place is known: the poll is needed once it stops.
    if (poll_.on) StartTick(SessionTick::CursorPoll, poll_, kDockCursorPollPeriodMs);
    UpdatePollTick();
}

void DockSession::PointerDown(int32_t x, int32_t y) {
    Button(ql::PointerDown, 0, x, y);
}

void DockSession::PointerUp(int32_t x, int32_t y) {
    Button(ql::PointerUp, 0, x, y);
}

void DockSession::SecondaryDown(int32_t x, int32_t y) {
    Button(ql::PointerDown, 1, x, y);
}

void DockSession::Button(int32_t code, int32_t param, int32_t x, int32_t y) {
    if (!shown_ || ended_) return;
    FlushMotion();  // the motion before it arrives first
    WakePump();
    Hold(code, param, Narrow(x), Narrow(y));
    Feed();
}

// The engine's queue takes 20 events and the pump one per step: what it cannot take waits
// here in order, consecutive moves merged into the latest, and goes in as room comes.
void DockSession::Hold(int32_t code, int32_t param, int16_t x, int16_t y) {
    if (code == ql::PointerMove && !held_.empty() && held_.back().code == ql::PointerMove) {
        held_.back().x = x;
        held_.back().y = y;
        return;
    }
    if (held_.size() >= kDockHeldEventLimit) return;
    held_.push_back({code, param, x, y});
}

void DockSession::Feed() {
    while (!held_.empty()) {
        const HeldEvent& event = held_.front();
        if (PostToEngine(event.code, event.param, event.x, event.y) != ResultOk) return;
        held_.pop_front();
    }
}

void DockSession::FlushMotion() {
    if (const auto point = motion_.TakeNow(NowUs())) Report(point->x, point->y);
}

void DockSession::Report(int16_t x, int16_t y) {
    reported_ = true;
    lastX_ = x;
    lastY_ = y;
    Hold(ql::PointerMove, 0, x, y);
    Feed();
}

// ---- The cursor poll ----

// The dock polls while magnified or dragging. The session also looks at the cursor while it
// was last seen inside the window, until a look finds it outside: a window system that learns
// the cursor's place only from its own windows' events and from such looks would otherwise
// miss a jump out of the window and back to the same point, and send no move for the return.
void DockSession::SetDockPoll(bool on) {
    dockPoll_ = on;
    // Like a window timer set again, a start begins a new period.
    if (on) StartTick(SessionTick::CursorPoll, poll_, kDockCursorPollPeriodMs);
    UpdatePollTick();
}

void DockSession::UpdatePollTick() {
    const bool wanted = dockPoll_ || watch_;
    if (wanted && !poll_.on) StartTick(SessionTick::CursorPoll, poll_, kDockCursorPollPeriodMs);
    if (!wanted && poll_.on) StopTick(SessionTick::CursorPoll, poll_);
}

// One look at the cursor. A change is reported unless only the watch runs: then the look is
// all that is needed, and the watch ends once it finds the cursor outside.
void DockSession::PollCursor() {
    if (!host_.ReadyForFrame()) return;  // the next look, once the screen takes a frame
    const bool report = dockPoll_ || !watch_;
    FlushMotion();
    const std::optional<DockPoint> cursor = host_.QueryCursor();
    if (!cursor) {
        watch_ = false;  // nothing to watch with
    } else {
        const int16_t x = Narrow(cursor->x), y = Narrow(cursor->y);
        if (watch_ && !InsideWindow(x, y)) {
            watch_ = false;
            host_.CursorLeftWindow();
        }
        if (report && (!reported_ || x != lastX_ || y != lastY_)) {
            WakePump();
            Report(x, y);
        }
    }
    UpdatePollTick();
}

// Where the pointer is when the window appears: no event may come for a pointer that is
// already there.
void DockSession::LookAtCursor() {
    const std::optional<DockPoint> cursor = host_.QueryCursor();
    if (!cursor) return;
    reported_ = true;
    lastX_ = Narrow(cursor->x);
    lastY_ = Narrow(cursor->y);
    watch_ = InsideWindow(lastX_, lastY_);
    UpdatePollTick();
}

void DockSession::WindowHidden() {
    watch_ = false;
    UpdatePollTick();
}

bool DockSession::InsideWindow(int16_t x, int16_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
}

DockPoint DockSession::LastPoint() const {
    if (const auto& point = motion_.PendingPoint()) return {point->x, point->y};
    return {lastX_, lastY_};
}

// ---- The pump ----

// The move that waited for this step, unless the monitor has not shown the last one yet.
void DockSession::FlushPacedMotion() {
    motion_.SetPeriodUs(host_.MotionPeriodUs());
    if (!host_.ReadyForFrame()) return;
    if (const auto point = motion_.Take(NowUs())) Report(point->x, point->y);
}

int64_t DockSession::NowUs() const {
    return int64_t{host_.NowMs()} * 1000;
}

void DockSession::PumpStep() {
    FlushPacedMotion();
    Feed();
    EnginePump();
    // A move held for the screen keeps no pump stepping: FrameShown wakes it.
    const bool motionDue = motion_.Pending() && host_.ReadyForFrame();
    if (host_.SleepsWhenIdle() && !EngineHasWork() && held_.empty() && !motionDue) {
        StopTick(SessionTick::Pump, pump_);
    }
}

void DockSession::FrameShown() {
    if (motion_.Pending()) WakePump();
}

void DockSession::WakePump() {
    if (!shown_ || ended_ || pump_.on) return;
    // A step with nothing queued and no timer running changes nothing but the timers' clock,
    // which so catches up on the idle time: a timer that the coming input starts is credited
    // only the time from now on, as with a pump that never slept.
    EnginePump();
    StartTick(SessionTick::Pump, pump_, kDockPumpPeriodMs);
}

// ---- Ticks ----

void DockSession::StartTick(SessionTick tick, Periodic& timer, uint32_t period) {
    timer.on = true;
    timer.period = period;
    timer.deadline = host_.NowMs() + period;
    host_.SetTicking(tick, true, period);
}

void DockSession::StopTick(SessionTick tick, Periodic& timer) {
    if (!timer.on) return;
    timer.on = false;
    host_.SetTicking(tick, false, timer.period);
}

// Once per period when the deadline has passed; after a stall of more than a period the
// missed ticks are dropped, not replayed.
bool DockSession::TakeDue(Periodic& timer, uint32_t now) {
    if (!timer.on || static_cast<int32_t>(now - timer.deadline) < 0) return false;
    timer.deadline += timer.period;
    if (static_cast<int32_t>(now - timer.deadline) >= 0) timer.deadline = now + timer.period;
    return true;
}

std::optional<uint32_t> DockSession::NextDeadline() const {
    if (ended_) return std::nullopt;
    std::optional<uint32_t> earliest;
    for (const Periodic* timer : {&poll_, &pump_}) {
        if (!timer->on) continue;
        if (!earliest || static_cast<int32_t>(timer->deadline - *earliest) < 0) {
            earliest = timer->deadline;
        }
    }
    return earliest;
}

// The poll first: a move it finds is handled by the pump step of the same moment.
void DockSession::RunDue() {
    const uint32_t now = host_.NowMs();
    if (TakeDue(poll_, now)) Tick(SessionTick::CursorPoll);
    if (TakeDue(pump_, now)) Tick(SessionTick::Pump);
}

void DockSession::Tick(SessionTick tick) {
    if (!shown_ || ended_) return;
    if (tick == SessionTick::Pump) {
        PumpStep();
    } else {
        PollCursor();
    }
}

// ---- The notification area, the menu, the end ----

void DockSession::TrayLeftPress() {
    if (!shown_ || ended_ || !host_.TakeOutOfTray()) return;
    WakePump();
    LookAtCursor();
    DockRestore();
}

void DockSession::TrayRightPress() {
    if (!shown_ || ended_) return;
    host_.OpenTrayMenu(!portal_.empty());
}

void DockSession::MenuPortal() {
    if (ended_ || portal_.empty()) return;
    host_.OpenAddress(portal_);
}

void DockSession::MenuExit() {
    if (ended_) return;
    host_.RemoveTrayIcon();  // before the end, so no icon is left behind
    host_.EndProgram();
}

bool DockSession::NeedsNewScale(int32_t systemQuarters) const {
    if (ended_) return false;
    const DockState state = DockContextInstance().state;
    if (state == DockState::ExitZoomingOut || state == DockState::Exiting) return false;
    return DockScaleNow(systemQuarters) != DockConfigInstance().scale;
}

void DockSession::End() {
    if (ended_) return;
    ended_ = true;
    StopTick(SessionTick::Pump, pump_);
    StopTick(SessionTick::CursorPoll, poll_);
}

// ---- What the dock asks of its host, answered with the session ----

void DockHost::StartCursorPoll() {
    if (session_ != nullptr) session_->SetDockPoll(true);
    CursorPollChanged(true);
}

void DockHost::StopCursorPoll() {
    if (session_ != nullptr) session_->SetDockPoll(false);
    CursorPollChanged(false);
}

DockPoint DockHost::CursorPosition() const {
    if (const std::optional<DockPoint> cursor = QueryCursor()) return *cursor;
    return session_ != nullptr ? session_->LastPoint() : DockPoint{0, 0};
}

bool DockHost::HideToTray() {
    if (!PutInTray()) return false;
    if (session_ != nullptr) session_->WindowHidden();
    return true;
}

void DockHost::EndProgram() {
    if (session_ != nullptr) session_->End();
    EndRunLoop();
}

}  // namespace ql
