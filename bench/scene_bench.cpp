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

// An opaque copy-mode panel over the whole frame, a mostly transparent icon layer with a row
// of 48-pixel icons, and a small title layer.
DockScene& Build() {
    static DockScene scene = [] {
        DockScene d;
        Rect16 frame{0, 0, kFrameWidth, kFrameHeight};
        LayerCreate(&d.panel, 0, "Panel Layer", &frame);
        LayerCreate(&d.icons, 1, "Icon Layer", &frame);
        Rect16 title{244, 4, 406, 32};
        LayerCreate(&d.text, 2, "Text Layer", &title);

        Surface* s = nullptr;
        LayerGetSurface(&s, d.panel);
        Surface* panel = MakeUniform(kFrameWidth, kFrameHeight, 255);
        SurfaceSetBlendMode(panel, BlendCopy);
        SurfaceBlit(s, panel, nullptr, nullptr);
        SurfaceDestroy(panel);
        SurfaceSetBlendMode(s, BlendCopy);

        LayerGetSurface(&s, d.icons);
        Surface* icon = MakeIcon(48);
        for (int i = 0; i < 10; ++i) {
            Rect16 at{static_cast<int16_t>(40 + i * 58), 90, static_cast<int16_t>(88 + i * 58),
                      138};
            SurfaceBlit(s, icon, &at, nullptr);
        }
        SurfaceDestroy(icon);

        LayerGetSurface(&s, d.text);
        Surface* strokes = MakeStrokes(162, 28);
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
        benchmark::DoNotOptimize(EngineFrameBuffer());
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

// A typical magnification step: the icon band and a strip of the panel are dirty.
void FlushTypicalOurs(benchmark::State& state) {
    DockScene& d = Build();
    const Rect16 band{20, 40, 630, 140}, strip{0, 120, 650, 154};
    for (auto _ : state) {
        DirtyAdd(&band, d.icons);
        DirtyAdd(&strip, d.panel);
        SceneFlushDirty();
        benchmark::DoNotOptimize(EngineFrameBuffer());
    }
}

}  // namespace

void RegisterSceneBenchmarks() {
    benchmark::RegisterBenchmark("redraw_all_650x154/ours", RedrawAllOurs);
    benchmark::RegisterBenchmark("redraw_all_650x154/ref", RedrawAllRef);
    benchmark::RegisterBenchmark("flush_typical_update/ours", FlushTypicalOurs);
}

}  // namespace ql::bench
