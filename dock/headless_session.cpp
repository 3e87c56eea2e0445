// The headless host's session: the start sequence of a desktop host, the virtual clock and the
// pump ticks, and the notification-area icon's return to the screen.
#include "dock/animation.h"
#include "dock/config.h"
#include "dock/headless_host.h"
#include "dock/input.h"
#include "dock/scene.h"
#include "dock/title.h"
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
uint32_t VirtualClock() {
    return g_virtualTicks;
}
void InstallVirtualClock() {
    if (!g_virtualClockSet) g_virtualTicks = EngineTickCount();
    g_virtualClockSet = true;
    EngineSetClock(VirtualClock);
}

// The compositor's present is a plain function: it reaches the session that runs.
HeadlessHost* g_presentingHost = nullptr;

// The engine keeps its first frame size for the whole process; a later session must match it.
int32_t g_engineWidth = 0;
int32_t g_engineHeight = 0;

// Events a previous session left in the queue must not reach this one.
void DropQueuedEvents() {
    EventQueue* queue = Engine().events;
    if (queue == nullptr) return;
    EngineEvent event{};
    uint32_t delivered = 0;
    while (QueueNotEmpty(queue) != 0) QueueGet(queue, &event, sizeof event, &delivered);
}

// The timers credit time from their last tick; one tick with no timers alive brings that tick
// to the present, so the new session's animations count from its own start.
void AlignTimersToClock() {
    g_virtualTicks += kTimerTickMinMs;
    TimersTick();
}

}  // namespace

void HeadlessHost::PresentToActive(const Rect16* rect) {
    if (g_presentingHost != nullptr && rect != nullptr) g_presentingHost->Present(*rect);
}

void HeadlessHost::Uninstall(HeadlessHost* host) {
    EngineSetEventHandler(nullptr);
    EngineSetClock(nullptr);
    if (g_presentingHost == host) {
        g_presentingHost = nullptr;
        EngineSetPresent(nullptr);
    }
    if (&DockInstalledHost() == host) DockInstallHost(nullptr);
}

void HeadlessHost::EndSession(HeadlessHost* host) {
    DockSceneRelease();
    DockSkinRelease();
    Uninstall(host);
}

bool HeadlessHost::Abandon() {
    DockSkinRelease();
    Uninstall(this);
    return false;
}

bool HeadlessHost::Start() {
    // The dock's records exist once per process: one session at a time.
    if (started_ || (g_presentingHost != nullptr && g_presentingHost != this)) return false;
    DockInstallHost(this);
    int32_t width = 0, height = 0, left = 0, top = 0, alwaysOnTop = 0;
    DockLoadConfig(&width, &height, &left, &top, &alwaysOnTop);
    if (g_engineWidth != 0 && (width != g_engineWidth || height != g_engineHeight)) {
        return Abandon();
    }

    EngineSetEventHandler(DockHandleEvent);
    g_presentingHost = this;
    EngineSetPresent(PresentToActive);
    InstallVirtualClock();
    if (Engine().started == 1) {
        DropQueuedEvents();
        AlignTimersToClock();
    } else if (EngineStart(width, height, nullptr) != ResultOk) {
        return Abandon();
    }
    g_engineWidth = width;
    g_engineHeight = height;

    place_ = {left, top, width, height};
    bitmap_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    startTick_ = g_virtualTicks;
    started_ = true;
    endSession_ = EndSession;
    windowShown_ = true;
    DockBuildScene();
    DockInitTitle();
    return true;
}

void HeadlessHost::Step() {
    if (!started_ || ended_) return;
    g_virtualTicks += kPumpPeriodMs;
    if (pollOn_) {
        pollCountdown_ -= static_cast<int32_t>(kPumpPeriodMs);
        if (pollCountdown_ <= 0) {
            pollCountdown_ += static_cast<int32_t>(kCursorPollPeriodMs);
            PollCursor();
        }
    }
    EnginePump();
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

void HeadlessHost::TrayLeftPress() {
    if (ended_ || !trayIconShown_) return;
    trayIconShown_ = false;
    Note("tray remove");
    windowShown_ = true;
    Note("show");
    DockRestore();
}

}  // namespace ql
