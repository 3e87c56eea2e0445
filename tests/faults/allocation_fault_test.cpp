// Every tracked allocation of a small engine session is made to fail in turn (the Nth one in
// the Nth run, each run in a fresh process since the engine starts once per process). Each
// failure must come back as a clean result with nothing kept, a retry must then succeed, and
// the session must end with the same frame as a run without faults, holding no more bytes:
// a dirty rectangle whose entry could not be had is covered by the whole frame instead. The
// Locks made after the engine's start (the resampler's, at the first scaled drawing) are
// walked the same way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "child_process.h"
#include "engine/foundation/memory.h"
#include "engine/image/png_export.h"
#include "engine/image/png_import.h"
#include "engine/foundation/lock.h"
#include "engine/raster/blit.h"
#include "engine/raster/stretch.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/timers.h"
#include "engine/scene/compose.h"
#include "engine/scene/dirty_list.h"
#include "engine/scene/layer.h"

namespace ql {
namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 32;

// What a run reports to the test through a pipe.
struct RunReport {
    int32_t failure;  // 0, or the line of the first broken expectation
    uint8_t faultFired;
    int32_t liveBytes;
    uint64_t frameHash;
};

void Present(const Rect16*) {}
void Tick(AnimTimer*, uintptr_t) {}

uint64_t Hash(const Pixel* pixels, int32_t count) {
    uint64_t hash = 1469598103934665603ull;
    for (int32_t i = 0; i < count; ++i) hash = (hash ^ pixels[i]) * 1099511628211ull;
    return hash;
}

uint64_t FrameHash() {
    return Hash(EngineFrameBuffer(), kWidth * kHeight);
}

// A small image to import, encoded once before the runs.
std::vector<uint8_t> g_png;

std::vector<uint8_t> EncodeIcon() {
    std::vector<uint8_t> rows(12 * 4 * 8);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 37);
    PngLayout layout;
    layout.width = 12;
    layout.height = 8;
    layout.rows = rows.data();
    layout.rowBytes = 12 * 4;
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    const bool ok = stream != nullptr && PngWriteStream(stream, layout);
    if (stream != nullptr) std::fclose(stream);
    std::vector<uint8_t> file;
    if (ok) file.assign(buffer, buffer + size);
    std::free(buffer);
    return file;
}

RawImage* ImportIcon() {
    std::FILE* stream = fmemopen(g_png.data(), g_png.size(), "rb");
    if (stream == nullptr) return nullptr;
    RawImage* image = RawImageLoadPng(stream);
    std::fclose(stream);
    return image;
}

#define RUN_CHECK(condition)               \
    do {                                   \
        if (!(condition)) return __LINE__; \
    } while (0)

// Calls `create` until it succeeds (at most twice: the fault fires once). A failure must be
// ErrNoMemory, leave the out parameter none and keep no bytes.
template <class T, class Create>
int32_t CreateOrRetry(T** out, Create create) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int32_t before = MemLiveBytes();
        const ResultCode rc = create(out);
        if (rc == ResultOk && *out != nullptr) return 0;
        RUN_CHECK(rc == ErrNoMemory);
        RUN_CHECK(*out == nullptr);
        RUN_CHECK(MemLiveBytes() == before);
    }
    return __LINE__;
}

// Which creations the run makes fail: tracked allocations from the start on, or Locks once
// the engine has started.
enum class Fault { Allocation, Lock };

// A scaled drawing that fails draws nothing and says why; drawn again, it succeeds. (Scratch
// tables it did grow are kept for the next drawing; the end of the run counts the bytes.)
int32_t StretchOrRetry(Surface* dst, Surface* src, const Rect16* rect) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint64_t hash = Hash(dst->pixels, dst->width * dst->height);
        const ResultCode rc = SurfaceStretchBlit(dst, src, rect, nullptr);
        if (rc == ResultOk) return 0;
        RUN_CHECK(rc == ErrNoMemory || rc == ErrLockCreate);
        RUN_CHECK(Hash(dst->pixels, dst->width * dst->height) == hash);
    }
    return __LINE__;
}

int32_t Session(Fault fault, int64_t n) {
    if (fault == Fault::Allocation) MemFailNthAllocation(n);
    EngineSetPresent(Present);
    // A start that fails may keep what it made for the next start, which then succeeds.
    ResultCode started = EngineStart(kWidth, kHeight, nullptr);
    if (started != ResultOk) {
        RUN_CHECK(started == ErrNoMemory);
        started = EngineStart(kWidth, kHeight, nullptr);
    }
    RUN_CHECK(started == ResultOk);
    if (fault == Fault::Lock) LockFailNthCreate(n);

    Surface* scratch = nullptr;
    if (int32_t line = CreateOrRetry(&scratch, [](Surface** s) { return SurfaceCreate(s, 9, 5); }))
        return line;
    SurfaceDestroy(scratch);

    const Rect16 area{4, 2, 60, 30};
    Layer* layer = nullptr;
    if (int32_t line =
            CreateOrRetry(&layer, [&](Layer** l) { return LayerCreate(l, 1, "Panel", &area); }))
        return line;
    Surface* canvas = nullptr;
    RUN_CHECK(LayerGetSurface(&canvas, layer) == ResultOk);
    SurfaceFillRect(canvas, nullptr, 0xFF204060);
    SceneRedrawAll();  // from here on every pixel of the frame is defined

    AnimTimer* timer = nullptr;
    if (int32_t line = CreateOrRetry(
            &timer, [](AnimTimer** t) { return TimerCreate(t, 7, 40, 40, 200, 1, Tick, 0); }))
        return line;
    RUN_CHECK(TimerDestroy(timer) == ResultOk);

    // More events than the queue's cache slots, so that later ones need heap nodes.
    for (int32_t i = 0; i < 15; ++i) {
        const int32_t before = MemLiveBytes();
        ResultCode rc = EnginePostPointerMove(i, i);
        if (rc != ResultOk) {
            RUN_CHECK(rc == ErrNoMemory && MemLiveBytes() == before);
            rc = EnginePostPointerMove(i, i);
        }
        RUN_CHECK(rc == ResultOk);
    }
    for (int32_t i = 0; i < 15; ++i) EnginePump();

    RawImage* raw = ImportIcon();
    if (raw == nullptr) raw = ImportIcon();
    RUN_CHECK(raw != nullptr);
    Surface* icon = nullptr;
    const int32_t line =
        CreateOrRetry(&icon, [raw](Surface** s) { return SurfaceFromRawImage(s, raw); });
    RawImageRelease(raw);
    if (line != 0) return line;
    SurfaceSetBlendMode(icon, BlendCopy);

    // Dirty entries beyond the list's cache slots, each drawn part of the layer changing.
    for (int16_t i = 0; i < 14; ++i) {
        const Rect16 spot{static_cast<int16_t>(i * 4), static_cast<int16_t>(i % 3 * 8),
                          static_cast<int16_t>(i * 4 + 12), static_cast<int16_t>(i % 3 * 8 + 8)};
        SurfaceBlit(canvas, icon, &spot, nullptr);
        const Rect16 onFrame{static_cast<int16_t>(spot.left + area.left),
                             static_cast<int16_t>(spot.top + area.top),
                             static_cast<int16_t>(spot.right + area.left),
                             static_cast<int16_t>(spot.bottom + area.top)};
        DirtyAdd(&onFrame, layer);
    }
    SceneFlushDirty();

    // The first scaled drawings make the resampler's Lock and tables: bilinear, then a kernel
    // shrink, each into a part of the layer that the frame shows.
    const Rect16 grown{2, 2, 30, 20};
    const Rect16 shrunk{34, 4, 40, 8};
    SurfaceSetFilter(icon, FilterBilinear);
    if (int32_t line = StretchOrRetry(canvas, icon, &grown)) return line;
    SurfaceSetFilter(icon, FilterLanczos3);
    if (int32_t line = StretchOrRetry(canvas, icon, &shrunk)) return line;
    SceneRedrawAll();
    SurfaceDestroy(icon);
    return 0;
}

RunReport RunWithFault(Fault fault, int64_t n) {
    int fds[2];
    RunReport report{-1, 0, 0, 0};
    if (pipe(fds) != 0) return report;
    const test::ChildOutcome outcome = test::RunInChild([&] {
        close(fds[0]);
        RunReport mine{};
        mine.failure = Session(fault, n);
        mine.faultFired =
            (fault == Fault::Allocation ? MemInjectedFailureHappened() : LockInjectedFailureHappened())
                ? 1
                : 0;
        MemFailNthAllocation(0);
        LockFailNthCreate(0);
        mine.liveBytes = MemLiveBytes();
        mine.frameHash = FrameHash();
        const bool sent = write(fds[1], &mine, sizeof mine) == static_cast<ssize_t>(sizeof mine);
        return sent ? 0 : 1;
    });
    close(fds[1]);
    if (outcome.finished && outcome.exited && outcome.status == 0 &&
        read(fds[0], &report, sizeof report) != static_cast<ssize_t>(sizeof report)) {
        report.failure = -1;
    }
    close(fds[0]);
    return report;
}

// Runs the session with the nth creation of `fault`'s kind failing, for n = 1, 2, ... until the
// fault no longer fires; gives back how many runs it took.
int64_t Walk(Fault fault, const RunReport& reference) {
    int64_t n = 1;
    for (; n < 100000; ++n) {
        const RunReport run = RunWithFault(fault, n);
        EXPECT_EQ(run.failure, 0) << "creation " << n << ": check on line " << run.failure;
        if (run.failure != 0 || run.faultFired == 0) break;
        // A list whose cache block could not be had works from the heap instead, so a run
        // may end holding less than the reference, never more.
        EXPECT_LE(run.liveBytes, reference.liveBytes) << "creation " << n;
        EXPECT_EQ(run.frameHash, reference.frameHash) << "creation " << n;
    }
    return n;
}

TEST(AllocationFaultTest, EveryFailingAllocationIsACleanResultAndTheFrameStillComesOut) {
    g_png = EncodeIcon();
    ASSERT_FALSE(g_png.empty());
    const RunReport reference = RunWithFault(Fault::Allocation, 0);
    ASSERT_EQ(reference.failure, 0);
    ASSERT_EQ(reference.faultFired, 0);
    EXPECT_GT(Walk(Fault::Allocation, reference), 20)
        << "the session makes fewer allocations than it should";
    // The resampler's Lock is the one made after the start.
    EXPECT_GT(Walk(Fault::Lock, reference), 1) << "no Lock was made after the start";
}

}  // namespace
}  // namespace ql
