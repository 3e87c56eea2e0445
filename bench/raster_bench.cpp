// Raster operations beside pixman doing the same work. Each pair is registered as
// "<name>/ours" and "<name>/ref"; where the destination must be restored every iteration, both
// sides restore it and "<name>/reset" measures the restore alone, so the ratio script can take
// it out of both. Benchmarks without a reference ("<name>/ours" alone) are reported as times.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/fixtures.h"
#include "engine/raster/blit.h"
#include "engine/raster/effects.h"
#include "engine/raster/stretch.h"

namespace ql::bench {
namespace {

pixman_image_t* Wrap(uint32_t* bits, int w, int h) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits, w * 4);
}

void Restore(Surface* dst, const std::vector<uint32_t>& saved) {
    std::memcpy(dst->pixels, saved.data(), saved.size() * 4);
}

std::vector<uint32_t> Saved(const Surface* s) {
    return std::vector<uint32_t>(s->pixels, s->pixels + s->width * s->height);
}

// --- copy: one frame in copy mode, against a row-by-row memcpy of the same bytes ---

// SurfaceBlit in copy mode of `src` over a transparent destination of its size; takes `src`.
void CopyModeBlit(benchmark::State& state, Surface* src) {
    Surface* dst = MakeUniform(src->width, src->height, 0);
    SurfaceSetBlendMode(src, BlendCopy);
    for (auto _ : state) {
        SurfaceBlit(dst, src, nullptr, nullptr);
        benchmark::DoNotOptimize(dst->pixels);
    }
    SurfaceDestroy(src);
    SurfaceDestroy(dst);
}

void CopyOurs(benchmark::State& state) {
    CopyModeBlit(state, MakeUniform(kFrameWidth, kFrameHeight, 255));
}

void CopyRef(benchmark::State& state) {
    Surface* src = MakeUniform(kFrameWidth, kFrameHeight, 255);
    Surface* dst = MakeUniform(kFrameWidth, kFrameHeight, 0);
    for (auto _ : state) {
        for (int y = 0; y < kFrameHeight; ++y)
            std::memcpy(dst->pixels + y * kFrameWidth, src->pixels + y * kFrameWidth,
                        kFrameWidth * 4);
        benchmark::DoNotOptimize(dst->pixels);
        benchmark::ClobberMemory();
    }
    SurfaceDestroy(src);
    SurfaceDestroy(dst);
}

// --- copy of an icon image in copy mode, against pixman's SRC operator on the same pixels ---

void CopyIconOurs(benchmark::State& state, int size) {
    CopyModeBlit(state, MakeIcon(size));
}

void CopyIconRef(benchmark::State& state, int size) {
    Surface* icon = MakeIcon(size);
    auto srcBits = Premultiplied(icon);
    std::vector<uint32_t> dstBits(srcBits.size());
    pixman_image_t* s = Wrap(srcBits.data(), size, size);
    pixman_image_t* d = Wrap(dstBits.data(), size, size);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, size, size);
        benchmark::DoNotOptimize(dstBits.data());
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    SurfaceDestroy(icon);
}

// --- blend: a 48- or 96-pixel icon over opaque, partly transparent and transparent destinations
// ---

struct BlendCase {
    uint8_t destAlpha;
    bool restore;  // blending changes the destination's alpha, so it is put back each time
    int size;      // icon side in pixels
};

void BlendOurs(benchmark::State& state, BlendCase c) {
    Surface* icon = MakeIcon(c.size);
    Surface* dst = MakeUniform(c.size, c.size, c.destAlpha);
    const auto saved = Saved(dst);
    for (auto _ : state) {
        if (c.restore) Restore(dst, saved);
        SurfaceBlit(dst, icon, nullptr, nullptr);
        benchmark::DoNotOptimize(dst->pixels);
    }
    SurfaceDestroy(icon);
    SurfaceDestroy(dst);
}

void BlendRef(benchmark::State& state, BlendCase c) {
    Surface* icon = MakeIcon(c.size);
    Surface* dst = MakeUniform(c.size, c.size, c.destAlpha);
    auto iconBits = Premultiplied(icon);
    auto dstBits = Premultiplied(dst);
    const auto saved = dstBits;
    pixman_image_t* s = Wrap(iconBits.data(), c.size, c.size);
    pixman_image_t* d = Wrap(dstBits.data(), c.size, c.size);
    for (auto _ : state) {
        if (c.restore) std::memcpy(dstBits.data(), saved.data(), saved.size() * 4);
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, c.size, c.size);
        benchmark::DoNotOptimize(dstBits.data());
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    SurfaceDestroy(icon);
    SurfaceDestroy(dst);
}

// The restore alone, which both sides of a pair pay every iteration; takes over `dst`.
void RestoreOnly(benchmark::State& state, Surface* dst) {
    const auto saved = Saved(dst);
    for (auto _ : state) {
        Restore(dst, saved);
        benchmark::DoNotOptimize(dst->pixels);
        benchmark::ClobberMemory();
    }
    SurfaceDestroy(dst);
}

void BlendReset(benchmark::State& state, BlendCase c) {
    RestoreOnly(state, MakeUniform(c.size, c.size, c.destAlpha));
}

// --- blend of a frame-sized picture of random alpha over a destination whose every pixel has a
// random partial alpha: no span is transparent or opaque, so nearly every group takes the
// general arithmetic ---

Surface* RandomSource() { return MakeRandomAlpha(kFrameWidth, kFrameHeight, 0, 255, 7); }
Surface* RandomPartial() { return MakeRandomAlpha(kFrameWidth, kFrameHeight, 1, 254, 11); }

void BlendRandomOurs(benchmark::State& state) {
    Surface* src = RandomSource();
    Surface* dst = RandomPartial();
    const auto saved = Saved(dst);
    for (auto _ : state) {
        Restore(dst, saved);
        SurfaceBlit(dst, src, nullptr, nullptr);
        benchmark::DoNotOptimize(dst->pixels);
    }
    SurfaceDestroy(src);
    SurfaceDestroy(dst);
}

void BlendRandomRef(benchmark::State& state) {
    Surface* src = RandomSource();
    Surface* dst = RandomPartial();
    auto srcBits = Premultiplied(src);
    auto dstBits = Premultiplied(dst);
    const auto saved = dstBits;
    pixman_image_t* s = Wrap(srcBits.data(), kFrameWidth, kFrameHeight);
    pixman_image_t* d = Wrap(dstBits.data(), kFrameWidth, kFrameHeight);
    for (auto _ : state) {
        std::memcpy(dstBits.data(), saved.data(), saved.size() * 4);
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kFrameWidth,
                                 kFrameHeight);
        benchmark::DoNotOptimize(dstBits.data());
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    SurfaceDestroy(src);
    SurfaceDestroy(dst);
}

void BlendRandomReset(benchmark::State& state) {
    RestoreOnly(state, RandomPartial());
}

// --- scaling 128-pixel icon images, stored (copy mode / PIXMAN_OP_SRC) ---

void StretchOurs(benchmark::State& state, uint8_t filter, int size) {
    Surface* icon = MakeIcon(128);
    Surface* dst = MakeUniform(size, size, 0);
    SurfaceSetBlendMode(icon, BlendCopy);
    SurfaceSetFilter(icon, filter);
    for (auto _ : state) {
        SurfaceStretchBlit(dst, icon, nullptr, nullptr);
        benchmark::DoNotOptimize(dst->pixels);
    }
    SurfaceDestroy(icon);
    SurfaceDestroy(dst);
}

void StretchRef(benchmark::State& state, pixman_filter_t filter, pixman_kernel_t kernel, int size) {
    Surface* icon = MakeIcon(128);
    auto iconBits = Premultiplied(icon);
    std::vector<uint32_t> dstBits(static_cast<size_t>(size) * size);
    pixman_image_t* s = Wrap(iconBits.data(), 128, 128);
    pixman_image_t* d = Wrap(dstBits.data(), size, size);
    const double scale = 128.0 / size;
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale));
    pixman_image_set_transform(s, &t);
    // Our scalers clamp every sample position into the source; PAD makes pixman do the same
    // at the edges instead of fading them into transparency.
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    if (filter == PIXMAN_FILTER_SEPARABLE_CONVOLUTION) {
        int n = 0;
        pixman_fixed_t* params = pixman_filter_create_separable_convolution(
            &n, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale), PIXMAN_KERNEL_IMPULSE,
            PIXMAN_KERNEL_IMPULSE, kernel, kernel, 4, 4);
        pixman_image_set_filter(s, filter, params, n);
        free(params);
    } else {
        pixman_image_set_filter(s, filter, nullptr, 0);
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, size, size);
        benchmark::DoNotOptimize(dstBits.data());
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    SurfaceDestroy(icon);
}

// --- effects (no reference: reported as times) ---

template <class Effect>
void EffectOurs(benchmark::State& state, int w, int h, Effect effect) {
    Surface* src = MakeStrokes(w, h);
    Surface* dst = MakeUniform(w, h, 0);
    const auto saved = Saved(dst);
    for (auto _ : state) {
        Restore(dst, saved);
        effect(dst, src);
        benchmark::DoNotOptimize(dst->pixels);
    }
    SurfaceDestroy(src);
    SurfaceDestroy(dst);
}

}  // namespace

void RegisterRasterBenchmarks() {
    benchmark::RegisterBenchmark("copy_frame/ours", CopyOurs);
    benchmark::RegisterBenchmark("copy_frame/ref", CopyRef);

    for (int size : {48, 96}) {
        const std::string base = "copy_icon" + std::to_string(size);
        benchmark::RegisterBenchmark((base + "/ours").c_str(), CopyIconOurs, size);
        benchmark::RegisterBenchmark((base + "/ref").c_str(), CopyIconRef, size);
    }

    const struct {
        const char* name;
        BlendCase c;
    } blends[] = {
        {"blend48_over_opaque", {255, false, 48}},   {"blend48_over_partial", {128, true, 48}},
        {"blend48_over_transparent", {0, true, 48}}, {"blend96_over_opaque", {255, false, 96}},
        {"blend96_over_partial", {128, true, 96}},   {"blend96_over_transparent", {0, true, 96}}};
    for (const auto& b : blends) {
        const std::string base = b.name;
        benchmark::RegisterBenchmark((base + "/ours").c_str(), BlendOurs, b.c);
        benchmark::RegisterBenchmark((base + "/ref").c_str(), BlendRef, b.c);
        if (b.c.restore) benchmark::RegisterBenchmark((base + "/reset").c_str(), BlendReset, b.c);
    }

    benchmark::RegisterBenchmark("blend_frame_over_random_partial/ours", BlendRandomOurs);
    benchmark::RegisterBenchmark("blend_frame_over_random_partial/ref", BlendRandomRef);
    benchmark::RegisterBenchmark("blend_frame_over_random_partial/reset", BlendRandomReset);

    benchmark::RegisterBenchmark("stretch_bilinear_128_96/ours", StretchOurs, FilterBilinear, 96);
    benchmark::RegisterBenchmark("stretch_bilinear_128_96/ref", StretchRef, PIXMAN_FILTER_BILINEAR,
                                 PIXMAN_KERNEL_LINEAR, 96);
    benchmark::RegisterBenchmark("stretch_nearest_128_96/ours", StretchOurs, FilterNearest, 96);
    benchmark::RegisterBenchmark("stretch_nearest_128_96/ref", StretchRef, PIXMAN_FILTER_NEAREST,
                                 PIXMAN_KERNEL_IMPULSE, 96);
    benchmark::RegisterBenchmark("shrink_triangle_128_48/ours", StretchOurs, FilterTriangle, 48);
    benchmark::RegisterBenchmark("shrink_triangle_128_48/ref", StretchRef,
                                 PIXMAN_FILTER_SEPARABLE_CONVOLUTION, PIXMAN_KERNEL_LINEAR, 48);
    benchmark::RegisterBenchmark("shrink_lanczos3_128_48/ours", StretchOurs, FilterLanczos3, 48);
    benchmark::RegisterBenchmark("shrink_lanczos3_128_48/ref", StretchRef,
                                 PIXMAN_FILTER_SEPARABLE_CONVOLUTION, PIXMAN_KERNEL_LANCZOS3, 48);

    benchmark::RegisterBenchmark("glow_r3_162x28/ours", [](benchmark::State& s) {
        EffectOurs(s, 162, 28, [](Surface* d, Surface* src) {
            SurfaceGlowBlit(d, src, nullptr, nullptr, 3, 0xFF000000);
        });
    });
    benchmark::RegisterBenchmark("dilate_r1_162x28/ours", [](benchmark::State& s) {
        EffectOurs(s, 162, 28, [](Surface* d, Surface* src) {
            SurfaceDilateBlit(d, src, nullptr, nullptr, 1);
        });
    });
    benchmark::RegisterBenchmark("sharpen_48x48/ours", [](benchmark::State& s) {
        EffectOurs(s, 48, 48, [](Surface* d, Surface* src) {
            SurfaceSharpenBlit(d, src, nullptr, nullptr, 150);
        });
    });
}

}  // namespace ql::bench
