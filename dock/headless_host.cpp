/*
 * Plays the window's part in a dock session: it posts pointer events to the engine, copies
 * presented rectangles into a bitmap and logs the dock's requests as text lines. Pointer input is
 * narrowed to 16 bits and then checked against the window, its visibility and the capture flag.
 * The cursor is stored in screen coordinates, so moving the window changes its client position,
 * which the cursor poll notices.
 */
#include "dock/headless_host.h"

#include <string>

#include "engine/raster/premultiply.h"
#include "engine/runtime/engine.h"

namespace ql {
namespace {

// Wraps as a 16-bit message coordinate does: 40000 becomes -25536.
int16_t AsClient(int32_t v) {
    return static_cast<int16_t>(v);
}

}  // namespace

HeadlessHost::HeadlessHost() : HeadlessHost(kDefaultWorkArea) {}

HeadlessHost::HeadlessHost(DockWorkArea workArea) : workArea_(workArea) {}

HeadlessHost::~HeadlessHost() {
    // Null unless a start completed, so a host that never ran leaves the engine alone.
    if (endSession_ != nullptr) endSession_(this);
}

DockWorkArea HeadlessHost::WorkArea() const {
    return workArea_;
}

void HeadlessHost::StartCursorPoll() {
    // Like a window timer set again with the same id, a second start begins a new period.
    pollOn_ = true;
    // Counted down by Step: with 10 ms steps and a 40 ms period, the first look comes on the
    // fourth step.
    pollCountdown_ = kCursorPollPeriodMs;
    Note("poll on");
}

void HeadlessHost::StopCursorPoll() {
    pollOn_ = false;
    Note("poll off");
}

DockPoint HeadlessHost::CursorPosition() const {
    // With the cursor at screen x 500, moving the window's left edge from 300 to 310 changes the
    // client x from 200 to 190.
    return {cursorScreen_.x - place_.left, cursorScreen_.y - place_.top};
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

bool HeadlessHost::HideToTray() {
    if (!trayAvailable_) {
        Note("tray add failed");
        return false;
    }
    trayIconShown_ = true;
    windowShown_ = false;
    Note("tray add");
    return true;
}

void HeadlessHost::EndProgram() {
    // A second call must not add another "end" line to the record.
    if (ended_) return;
    ended_ = true;
    pollOn_ = false;
    Note("end");
}

void HeadlessHost::PointerMove(int32_t x, int32_t y) {
    const int16_t cx = AsClient(x), cy = AsClient(y);
    cursorScreen_ = {place_.left + cx, place_.top + cy};
    // No window there to receive it: only the poll can report it.
    if (!windowShown_ || (!InsideWindow(cx, cy) && !captured_)) return;
    // Remembered so that the next poll does not post the same point again.
    lastReported_ = {cx, cy};
    PostIfDelivered(ql::PointerMove, 0, cx, cy);
}

void HeadlessHost::PointerDown(int32_t x, int32_t y) {
    PostIfDelivered(ql::PointerDown, 0, AsClient(x), AsClient(y));
}

void HeadlessHost::PointerUp(int32_t x, int32_t y) {
    PostIfDelivered(ql::PointerUp, 0, AsClient(x), AsClient(y));
}

void HeadlessHost::SecondaryDown(int32_t x, int32_t y) {
    PostIfDelivered(ql::PointerDown, 1, AsClient(x), AsClient(y));
}

void HeadlessHost::SetCursorClient(int32_t x, int32_t y) {
    cursorScreen_ = {place_.left + AsClient(x), place_.top + AsClient(y)};
}

void HeadlessHost::TrayRightPress() {
    if (ended_ || !trayIconShown_) return;
    Note("menu");
}

void HeadlessHost::MenuPortal() {
    if (ended_) return;
    Note("portal");
}

void HeadlessHost::MenuExit() {
    if (ended_) return;
    if (trayIconShown_) {
        trayIconShown_ = false;
        Note("tray remove");
    }
    EndProgram();
}

void HeadlessHost::Present(const Rect16& rect) {
    // The bitmap has no pixels until Start sizes it, so an earlier present is dropped.
    if (bitmap_.empty()) return;
    // The compositor clips to the frame, which has the window's size; the bitmap is guarded
    // all the same.
    Rect16 window, inside;
    RectSet(&window, 0, 0, place_.width, place_.height);
    if (!RectIntersect(&rect, &window, &inside)) return;
    PremultiplyRect(EngineFrameView(), bitmap_.data(), place_.width, &inside);
    // The observer gets the rectangle as presented, not the clipped one.
    if (presentObserver_) presentObserver_(rect);
}

bool HeadlessHost::InsideWindow(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < place_.width && y < place_.height;
}

void HeadlessHost::PostIfDelivered(int32_t code, int32_t param, int32_t x, int32_t y) {
    if (!started_ || ended_ || !windowShown_) return;
    if (!InsideWindow(x, y) && !captured_) return;
    if (code == ql::PointerMove) {
        EnginePostPointerMove(x, y);
    } else if (code == ql::PointerUp) {
        EnginePostPointerUp(x, y);
    } else if (param == 0) {
        EnginePostPointerDown(x, y);
    } else {
        EnginePostSecondaryDown(x, y);
    }
}

void HeadlessHost::PollCursor() {
    const DockPoint client = CursorPosition();
    // Narrowed just as PointerMove narrows its point; otherwise a far-off cursor would never equal
    // the last report and would be posted at every poll.
    const DockPoint reported{AsClient(client.x), AsClient(client.y)};
    if (reported.x == lastReported_.x && reported.y == lastReported_.y) return;
    lastReported_ = reported;
    EnginePostPointerMove(reported.x, reported.y);
}

}  // namespace ql
