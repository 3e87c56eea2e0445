// The dock's own drawing on the demo skin, in one run: a pointer move along the magnified row
// (the magnified layout, then the flush of its dirty rectangles, each presented by
// premultiplying it into a window bitmap as a desktop host does) beside a full redraw of the same
// scene, the sub-pixel drawing of one magnified icon, the premultiplication of a whole frame, and
// the rendering of a title.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "dock/config.h"
#include "dock/context.h"
#include "dock/magnify.h"
#include "dock/paths.h"
#include "dock/scene.h"
#include "dock/title.h"
#include "engine/raster/premultiply.h"
#include "engine/raster/subpixel.h"
#include "engine/runtime/engine.h"
#include "engine/scene/compose.h"

namespace ql {
namespace {

std::vector<Pixel> g_windowBitmap;
int32_t g_width = 0;

void PresentPremultiplied(const Rect16* rect) {
    PremultiplyRect(EngineFrameView(), g_windowBitmap.data(), g_width, rect);
}

// The demo dock as a host starts it, then magnified over icon 4 with its title shown.
void StartDemoDock() {
    static const bool started = [] {
        DockOverrideExecutableDirectory(QL_DEMO_DIR);
        int32_t height = 0, left = 0, top = 0, onTop = 0;
        DockLoadConfig(&g_width, &height, &left, &top, &onTop);
        g_windowBitmap.assign(static_cast<size_t>(g_width) * height, 0);
        EngineSetPresent(PresentPremultiplied);
        if (EngineStart(g_width, height, nullptr) != ResultOk) return false;
        DockBuildScene();
        DockInitTitle();
        DockContext& ctx = DockContextInstance();
        ctx.state = Magnified;
        ctx.pointerPos = 4 * 65536 + 32768;
        DockRenderTitle();
        DockShowTitle(1);
        DockPlaceTitle();
        DockDrawMagnified();
        SceneFlushDirty();
        return true;
    }();
    if (!started) std::abort();
}

// Pointer positions along the row, a few pixels apart, from the first icon's middle to the
// last's; each iteration takes the next.
Fixed NextPointer() {
    static Fixed p = 32768;
    const int32_t count = DockConfigInstance().iconCount;
    p += 65536 / 7;
    if (p >= count * 65536 - 32768) p = 32768;
    return p;
}

void PointerMove(benchmark::State& state) {
    StartDemoDock();
    for (auto _ : state) {
        DockContextInstance().pointerPos = NextPointer();
        DockDrawMagnified();
        SceneFlushDirty();
    }
    benchmark::DoNotOptimize(g_windowBitmap.data());
}

void RedrawAll(benchmark::State& state) {
    StartDemoDock();
    for (auto _ : state) SceneRedrawAll();
    benchmark::DoNotOptimize(g_windowBitmap.data());
}

// A neighbour of the hovered icon on the default dock: 75.703125 pixels from a 96-pixel image,
// its left edge at a fraction of 0.15 pixel.
template <void (*Draw)(Surface*, const Surface*, const FixRect*)>
void ScaledIcon(benchmark::State& state) {
    StartDemoDock();
    Surface* target = nullptr;
    SurfaceCreate(&target, 100, 100);
    const Surface* icon = DockSkinInstance().icons[3];
    const Fixed left = 65536 + (7612076 & 0xFFFF);
    const FixRect rect{left, 96 * 65536 - 4961280, left + 4961280, 96 * 65536};
    for (auto _ : state) {
        Draw(target, icon, &rect);
        benchmark::DoNotOptimize(target->pixels);
    }
    SurfaceDestroy(target);
}

// A present of the whole demo frame into the window bitmap, in the form the processor takes
// and pixel by pixel.
template <bool kReference>
void PremultiplyFrame(benchmark::State& state) {
    StartDemoDock();
    const Rect16 whole{0, 0, static_cast<int16_t>(g_width),
                       static_cast<int16_t>(g_windowBitmap.size() / g_width)};
    const SimdLevel level = kReference ? SimdLevel::Scalar : SimdLevelActive();
    for (auto _ : state) {
        PremultiplyRectAt(level, EngineFrameView(), g_windowBitmap.data(), g_width, &whole);
        benchmark::DoNotOptimize(g_windowBitmap.data());
    }
}

void RenderTitle(benchmark::State& state) {
    StartDemoDock();
    int32_t icon = 0;
    for (auto _ : state) {
        DockContextInstance().pointerPos = icon * 65536 + 32768;
        DockRenderTitle();
        icon = (icon + 1) % DockConfigInstance().iconCount;
    }
}

BENCHMARK(PointerMove)->Name("dock_pointer_move");
BENCHMARK(RedrawAll)->Name("dock_redraw_all");
BENCHMARK(ScaledIcon<DrawScaledSubpixel>)->Name("dock_scaled_icon_75");
BENCHMARK(ScaledIcon<DrawScaledSubpixelReference>)->Name("dock_scaled_icon_75_reference");
BENCHMARK(PremultiplyFrame<false>)->Name("dock_premultiply_frame");
BENCHMARK(PremultiplyFrame<true>)->Name("dock_premultiply_frame_reference");
BENCHMARK(RenderTitle)->Name("dock_render_title");

}  // namespace
}  // namespace ql
