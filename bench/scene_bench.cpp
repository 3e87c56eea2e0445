// Composition of the dock's three-layer scene, beside one memcpy of the frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/fixtures.h"
#include "engine/raster/blit.h"
#include "engine/runtime/engine.h"
#include "engine/scene/compose.h"
#include "engine/scene/dirty_list.h"
#include "engine/scene/layer.h"

namespace ql::bench {
namespace {

struct DockScene {
    Layer* panel = nullptr;
    Layer* icons = nullptr;
    Layer* text = nullptr;
};

// The dock's scene at rest, laid out as the dock lays it out for a 650 × 154 window with ten
// 48-pixel icons (largest 96), a 60-row panel and a 14-pixel font: a copy-mode panel layer over
// the bottom 60 rows holding the panel in its middle and transparency at both ends, an icon
// layer over the bottom 126 rows with the icons standing on the panel's middle and their faint
// reflection below, and a title layer of a quarter of the width above the icons. No layer
// covers the whole frame, so a full redraw clears the frame first, as the dock's does.
constexpr int kPanelRows = 60, kIconRows = 126, kIcon = 48, kIconCount = 10;
constexpr int kPanelWidth = kIcon * kIconCount + 40;
constexpr int kPanelLeft = (kFrameWidth - kPanelWidth) / 2;

DockScene& Build() {
    static DockScene scene = [] {
        DockScene d;
        const Rect16 panelRect{0, kFrameHeight - kPanelRows, kFrameWidth, kFrameHeight};
        const Rect16 iconRect{0, kFrameHeight - kIconRows, kFrameWidth, kFrameHeight};
        const Rect16 title{244, 0, 244 + kFrameWidth / 4, kFrameHeight - kIconRows};
        LayerCreate(&d.panel, 0, "Panel Layer", &panelRect);
        LayerCreate(&d.icons, 1, "Icon Layer", &iconRect);
        LayerCreate(&d.text, 2, "Text Layer", &title);

        Surface* s = nullptr;
        LayerGetSurface(&s, d.panel);
        SurfaceSetBlendMode(s, BlendCopy);
        Surface* panel = MakeUniform(kPanelWidth, kPanelRows, 230);
        SurfaceSetBlendMode(panel, BlendCopy);
        const Rect16 panelAt{kPanelLeft, 0, kPanelLeft + kPanelWidth, kPanelRows};
        SurfaceBlit(s, panel, &panelAt, nullptr);
        SurfaceDestroy(panel);

        LayerGetSurface(&s, d.icons);
        Surface* icon = MakeIcon(kIcon);
        const int baseline = kIconRows - kPanelRows / 2;
        for (int i = 0; i < kIconCount; ++i) {
            const auto x = static_cast<int16_t>(kPanelLeft + 20 + i * kIcon);
            const Rect16 at{x, static_cast<int16_t>(baseline - kIcon),
                            static_cast<int16_t>(x + kIcon), static_cast<int16_t>(baseline)};
            SurfaceSetOpacity(icon, 255);
            SurfaceBlit(s, icon, &at, nullptr);
            const Rect16 reflection{x, static_cast<int16_t>(baseline),
                                    static_cast<int16_t>(x + kIcon),
                                    static_cast<int16_t>(baseline + kPanelRows / 2 - 4)};
            SurfaceSetOpacity(icon, 70);
            SurfaceBlit(s, icon, &reflection, nullptr);
        }
        SurfaceDestroy(icon);
        // The dock writes the reflection directly and then marks its band, which also tells
        // the compositor that the icon layer's extents can be trusted again.
        const Rect16 band{kPanelLeft + 20, baseline, kPanelLeft + 20 + kIcon * kIconCount,
                          baseline + kPanelRows / 2 - 4};
        SurfaceMarkDrawn(s, &band);

        LayerGetSurface(&s, d.text);
        Surface* strokes = MakeStrokes(kFrameWidth / 4, kFrameHeight - kIconRows);
        SurfaceBlit(s, strokes, nullptr, nullptr);
        SurfaceDestroy(strokes);
        return d;
    }();
    return scene;
}

void RedrawAllOurs(benchmark::State& state) {
    Build();
    for (auto _ : state) {
        SceneRedrawAll();
        benchmark::DoNotOptimize(EngineFrameView());
    }
}

void RedrawAllRef(benchmark::State& state) {
    std::vector<uint32_t> src(kFrameWidth * kFrameHeight, 0xFF336699), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}

// A typical magnification step: the band of the magnified icons (up to 96 pixels high, with
// their reflection) and the strip of the panel beneath them are dirty.
void FlushTypicalOurs(benchmark::State& state) {
    DockScene& d = Build();
    const Rect16 band{150, kFrameHeight - kIconRows, 500, kFrameHeight - 4};
    const Rect16 strip{kPanelLeft, kFrameHeight - kPanelRows, kPanelLeft + kPanelWidth,
                       kFrameHeight};
    for (auto _ : state) {
        DirtyAdd(&band, d.icons);
        DirtyAdd(&strip, d.panel);
        SceneFlushDirty();
        benchmark::DoNotOptimize(EngineFrameView());
    }
}

}  // namespace

void RegisterSceneBenchmarks() {
    benchmark::RegisterBenchmark("redraw_all_650x154/ours", RedrawAllOurs);
    benchmark::RegisterBenchmark("redraw_all_650x154/ref", RedrawAllRef);
    // The typical update measured against a full redraw of the same scene.
    benchmark::RegisterBenchmark("typical_update_vs_redraw/ours", FlushTypicalOurs);
    benchmark::RegisterBenchmark("typical_update_vs_redraw/ref", RedrawAllOurs);
}

}  // namespace ql::bench
