// The dock's animations. Every step works from the timer's `step` and `steps` alone, so a late
// tick that skips steps still lands on the right picture and the last step always comes.
#include "dock/animation.h"

#include <algorithm>

#include "dock/config.h"
#include "dock/context.h"
#include "dock/host.h"
#include "dock/magnify.h"
#include "dock/geometry.h"
#include "dock/row_drawing.h"
#include "engine/raster/blit.h"
#include "engine/scene/compose.h"
#include "engine/scene/dirty_list.h"
#include "engine/scene/layer.h"
#include "engine/runtime/timers.h"

namespace ql {

namespace {

Surface* IconLayerSurface() {
    Surface* surface = nullptr;
    LayerGetSurface(&surface, DockContextInstance().iconLayer);
    return surface;
}

// Clears an Icon Layer rectangle and marks it, in window coordinates, for recomposition.
void ClearIconRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    DockContext& ctx = DockContextInstance();
    Rect16 rect;
    RectSet(&rect, left, top, right, bottom);
    SurfaceClear(IconLayerSurface(), &rect);
    if (ctx.iconLayer == nullptr) return;
    RectOffset(&rect, ctx.iconLayer->rect.left, ctx.iconLayer->rect.top);
    DirtyAdd(&rect, ctx.iconLayer);
}

}  // namespace

// The icons grow out of the baseline one after another, left to right; each takes half the
// animation's steps to rise.
void DockRiseStep(AnimTimer* timer, uintptr_t) {
    const DockGeometry& g = DockGetGeometry();
    DockContext& ctx = DockContextInstance();
    const int32_t n = g.count;
    const int32_t m = g.restSize;
    const int32_t big = g.magnified;
    const int32_t rowWidth = m * n;
    const int32_t x0 = g.rowLeft;
    const int32_t k = timer->step;
    const int32_t steps = timer->steps;

    ClearIconRect(x0, big - m, x0 + rowWidth, big + g.panelHeight / 2);
    const int32_t riseSteps = (steps * 500) / 1000;
    Surface* layer = IconLayerSurface();
    for (int32_t i = 0; i < n && ctx.restIcons != nullptr && riseSteps > 0; ++i) {
        const int32_t start = ((steps - riseSteps) * i) / n;
        const int32_t height = std::clamp(((k - start) * m) / riseSteps, 0, m);
        Rect16 dst;
        RectSet(&dst, x0 + i * m, big - height, x0 + (i + 1) * m, big);
        SurfaceBlit(layer, ctx.restIcons[i], &dst, nullptr);
    }
    DockDrawReflection(rowWidth, x0);

    if (k >= steps) {
        TimerDestroy(timer);
        ctx.state = Resting;
    }
}

namespace {

bool g_timerFault = false;

// The dock's timers, id, delay, period and duration of each.
struct AnimationTiming {
    int32_t id;
    int32_t delay;
    int32_t period;
    int32_t duration;
};
constexpr AnimationTiming kRising{0, 40, 40, 1000};
constexpr AnimationTiming kZoomIn{2, 40, 40, 200};
constexpr AnimationTiming kZoomOut{3, 40, 40, 200};
constexpr AnimationTiming kCollapse{6, 40, 40, 1000};
constexpr AnimationTiming kSinking{8, 40, 40, 500};
constexpr int32_t kBalloonId = 0;
constexpr int32_t kBalloonFrameMs = 80;

bool StartTimer(const AnimationTiming& t, TimerCallback callback) {
    return DockStartTimer(t.id, t.delay, t.period, t.duration, callback);
}

// Where each animation leaves the dock: reached on its last step, or at once when its timer
// cannot be had, so that the dock never stays in a state that ignores all input.
void FinishZoomIn() {
    DockDrawMagnified();
    DockContextInstance().state = Magnified;
}

void FinishCollapse() {
    const DockConfig& config = DockConfigInstance();
    const Surface* balloon = DockSkinInstance().balloon;
    if (config.balloonCount > 0 && balloon != nullptr &&
        DockStartTimer(kBalloonId, kBalloonFrameMs, kBalloonFrameMs,
                       kBalloonFrameMs * config.balloonCount + kBalloonFrameMs, DockBalloonStep)) {
        return;
    }
    DockEnd();
}

void FinishZoomOut() {
    DockContext& ctx = DockContextInstance();
    DockDrawRestingRow();
    if (ctx.state == ExitZoomingOut) {
        ctx.state = Exiting;
        if (!StartTimer(kCollapse, DockCollapseStep)) FinishCollapse();
        return;
    }
    ctx.state = Resting;
    ctx.pointerPos = 0;
    ctx.pressed = 0;
}

void FinishSinking() {
    DockContextInstance().state = Resting;
    // A window that cannot go to the notification area stays shown: its icons come back
    // rather than leaving an empty panel.
    if (!DockInstalledHost().HideToTray()) DockStartRising();
}

// Draws an Icon Layer rectangle of resting copy i at (left, top, right, bottom).
void BlitRestingCopy(int32_t i, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Rect16 dst;
    RectSet(&dst, left, top, right, bottom);
    SurfaceBlit(IconLayerSurface(), DockContextInstance().restIcons[i], &dst, nullptr);
}

}  // namespace

bool DockStartTimer(int32_t id, int32_t delay, int32_t period, int32_t duration,
                    TimerCallback callback) {
    if (g_timerFault) return false;
    AnimTimer* timer = nullptr;
    return TimerCreate(&timer, id, delay, period, duration, 1, callback, 0) == ResultOk;
}

void DockSetTimerFaultForTesting(bool fail) {
    g_timerFault = fail;
}

void DockStartRising() {
    DockContext& ctx = DockContextInstance();
    ctx.state = Rising;
    if (StartTimer(kRising, DockRiseStep)) return;
    DockDrawRestingRow();
    ctx.state = Resting;
}

void DockStartZoomIn() {
    DockContextInstance().state = ZoomingIn;
    if (!StartTimer(kZoomIn, DockZoomInStep)) FinishZoomIn();
}

void DockStartZoomOut(DockState shrinkingState) {
    DockContextInstance().state = shrinkingState;
    if (!StartTimer(kZoomOut, DockZoomOutStep)) FinishZoomOut();
}

void DockStartSinking() {
    DockContextInstance().state = Minimizing;
    if (!StartTimer(kSinking, DockSinkStep)) FinishSinking();
}

void DockZoomInStep(AnimTimer* timer, uintptr_t) {
    const DockConfig& config = DockConfigInstance();
    const int32_t k = timer->step, n = timer->steps;
    if (k >= n) {
        TimerDestroy(timer);
        FinishZoomIn();
        return;
    }
    const int32_t growth = config.iconMaxSize - config.iconMinSize;
    DockDrawZoomFrame((growth * k) / n, (config.iconSpread + 1) / 2, true);
}

// The zoom-out reaches one slot less than the zoom-in; with a spread of 1 that is no slot at
// all, and every frame shows the row at rest size.
void DockZoomOutStep(AnimTimer* timer, uintptr_t) {
    const DockConfig& config = DockConfigInstance();
    const int32_t k = timer->step, n = timer->steps;
    if (k >= n) {
        TimerDestroy(timer);
        FinishZoomOut();
        return;
    }
    const int32_t growth = config.iconMaxSize - config.iconMinSize;
    DockDrawZoomFrame(((n - k) * growth) / n, (config.iconSpread - 1) / 2, false);
}

// The row is wiped away from the left while the panel shrinks toward the last icon; the icon
// the sweep passes is dragged along, fading.
void DockCollapseStep(AnimTimer* timer, uintptr_t) {
    const DockGeometry g = DockGetGeometry();
    DockContext& ctx = DockContextInstance();
    const int32_t k = timer->step, n = timer->steps;
    const int32_t m = g.restSize, big = g.magnified;
    const int32_t rowWidth = m * g.count;
    const int32_t x0 = g.rowLeft;

    const int32_t shrink = ((rowWidth - m) * k) / n;
    const int32_t panelWidth = rowWidth + g.leftCap + g.rightCap - shrink;
    const int32_t panelX = x0 - g.leftCap + shrink;
    DockDrawPanel(panelWidth, panelX);
    // One step's share of the row covers the strip the panel gave up since the last step.
    DockAddDirty(ctx.panelLayer, panelX - rowWidth / n, 0, panelX + panelWidth, g.panelHeight);

    ClearIconRect(x0 - ((k - 1) * rowWidth) / n, big - m, x0 + rowWidth,
                  big + g.panelHeight / 2);
    const int32_t swept = ((g.count - 1) * k) / n;
    const int32_t sweepX = x0 + ((rowWidth - m) * k) / n;
    for (int32_t i = swept; i < g.count && ctx.restIcons != nullptr; ++i) {
        Surface* icon = ctx.restIcons[i];
        if (i == swept) {
            const int32_t opacity = std::clamp(((m * i + x0 - sweepX) * 255) / m + 255, 0, 255);
            SurfaceSetBlendMode(icon, BlendAlpha);
            SurfaceSetOpacity(icon, static_cast<uint8_t>(opacity));
            BlitRestingCopy(i, sweepX, big - m, sweepX + m, big);
            continue;
        }
        if (i == swept + 1) SurfaceSetBlendMode(icon, BlendAlpha);
        BlitRestingCopy(i, x0 + i * m, big - m, x0 + (i + 1) * m, big);
    }
    DockDrawReflection(rowWidth - (k * rowWidth) / n, x0 + (k * rowWidth) / n);

    if (k >= n) {
        TimerDestroy(timer);
        FinishCollapse();
    }
}

// The farewell strip: its frames stacked vertically, one every 80 ms in the last icon's slot.
void DockBalloonStep(AnimTimer* timer, uintptr_t) {
    const DockGeometry g = DockGetGeometry();
    const DockContext& ctx = DockContextInstance();
    const DockConfig& config = DockConfigInstance();
    const Surface* balloon = DockSkinInstance().balloon;
    const int32_t k = timer->step, n = timer->steps;
    const int32_t m = g.restSize, big = g.magnified;
    const int32_t slotLeft = g.rowLeft + m * g.count - m;

    if (k == 1) {
        SurfaceClear(IconLayerSurface(), nullptr);
        SurfaceClear(DockLayerSurface(ctx.panelLayer), nullptr);
        DockAddDirty(ctx.panelLayer, slotLeft - g.leftCap, 0, slotLeft + m + g.rightCap,
                     g.panelHeight);
        DockAddDirty(ctx.iconLayer, slotLeft, big - m, slotLeft + m, big);
    }
    if (k >= n) {
        DockEnd();  // the program ends here; the timer goes with it
        return;
    }
    if (balloon == nullptr || config.balloonCount <= 0) return;
    const int32_t frameHeight = balloon->height / config.balloonCount;
    const int32_t frameWidth = balloon->width;
    Rect16 src;
    RectSet(&src, 0, (k - 1) * frameHeight, frameWidth, k * frameHeight);
    const int32_t left = slotLeft + (m - frameWidth) / 2;
    const int32_t top = big - m + (m - frameHeight) / 2;
    Rect16 dst;
    RectSet(&dst, left, top, left + frameWidth, top + frameHeight);
    SurfaceBlit(IconLayerSurface(), balloon, &dst, &src);
    DockAddDirty(ctx.iconLayer, left, top, left + frameWidth, top + frameHeight);
}

// The icons sink below the baseline together; then the dock goes to the notification area.
void DockSinkStep(AnimTimer* timer, uintptr_t) {
    const DockGeometry g = DockGetGeometry();
    const DockContext& ctx = DockContextInstance();
    const int32_t k = timer->step, n = timer->steps;
    const int32_t m = g.restSize, big = g.magnified;
    const int32_t rowWidth = m * g.count;
    const int32_t x0 = g.rowLeft;

    ClearIconRect(x0, big - m, x0 + rowWidth, big + g.panelHeight / 2);
    if (k < n) {
        const int32_t sunk = (k * m) / n;
        for (int32_t i = 0; i < g.count && ctx.restIcons != nullptr; ++i) {
            BlitRestingCopy(i, x0 + i * m, big - m + sunk, x0 + (i + 1) * m, big);
        }
        DockDrawReflection(rowWidth, x0);
    }
    if (k >= n) {
        TimerDestroy(timer);
        FinishSinking();
    }
}

void DockRestore() {
    DockStartRising();
    // Outside the pump nothing else would bring a fallback's resting row to the screen.
    if (DockContextInstance().state == Resting) SceneFlushDirty();
}

void DockEnd() {
    DockInstalledHost().EndProgram();
}

}  // namespace ql
