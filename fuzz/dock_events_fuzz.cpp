// Whole dock sessions driven by arbitrary input: pointer events anywhere (also far outside the
// window), presses and releases in any order, late ticks, the tray and its menu. Each input is
// one session on the headless host over a private copy of the demo skin; the dock must stay in
// one of its states and never crash, overflow or read outside its images.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dock/context.h"
#include "shell/headless/headless_host.h"
#include "dock/launch.h"
#include "dock/paths.h"

namespace {

namespace fs = std::filesystem;

// The session's settings are rewritten before each input: a drag stores its place there.
std::string g_iniPath;
std::string g_iniText;
fs::path g_dir;

void RemoveCopy() {
    std::error_code ignored;
    fs::remove_all(g_dir, ignored);
}

void Check(bool condition) {
    if (!condition) std::abort();
}

bool KnownState(ql::DockState s) {
    switch (s) {
        case ql::Starting: case ql::Rising: case ql::ZoomingIn: case ql::ZoomingOut:
        case ql::Resting: case ql::Magnified: case ql::ExitZoomingOut: case ql::Exiting:
        case ql::Dragging: case ql::Minimizing:
            return true;
    }
    return false;
}

int32_t NoLaunch(int32_t) {
    return 0;
}

// The demo dock's window is 650 × 154; most points land in or near it, some anywhere.
int32_t Coordinate(FuzzedDataProvider& in, int32_t extent) {
    if (in.ConsumeBool()) return in.ConsumeIntegral<int16_t>();
    return in.ConsumeIntegralInRange<int32_t>(-20, extent + 20);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fs::path dir = fs::temp_directory_path() / ("ql-fuzz-dock-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    g_dir = dir;
    std::atexit(RemoveCopy);
    fs::copy(fs::path(QL_DEMO_DIR) / "skin", dir / "skin", fs::copy_options::recursive);
    std::ifstream ini(fs::path(QL_DEMO_DIR) / "quenlow.ini", std::ios::binary);
    g_iniText.assign(std::istreambuf_iterator<char>(ini), {});
    g_iniPath = (dir / "quenlow.ini").string();
    ql::DockOverrideExecutableDirectory(dir.string());
    ql::DockSetLaunchOverride(NoLaunch);  // the demo's commands must not run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(g_iniPath, std::ios::binary | std::ios::trunc) << g_iniText;
    FuzzedDataProvider in(data, size);
    ql::HeadlessHost host;
    if (!host.Start()) return 0;
    // Bounded virtual time per input, so that no input runs for long.
    for (int actions = 0; actions < 200 && in.remaining_bytes() > 0 && !host.Ended(); ++actions) {
        const int32_t x = Coordinate(in, 650), y = Coordinate(in, 154);
        switch (in.ConsumeIntegralInRange<int>(0, 11)) {
            case 0: host.PointerMove(x, y); break;
            case 1: host.PointerDown(x, y); break;
            case 2: host.PointerUp(x, y); break;
            case 3: host.SecondaryDown(x, y); break;
            case 4: host.SetCursorClient(x, y); break;
            case 5: host.Run(in.ConsumeIntegralInRange<uint32_t>(10, 1500)); break;
            case 6: host.Stall(in.ConsumeIntegralInRange<uint32_t>(0, 3000)); break;
            case 7: host.TrayLeftPress(); break;
            case 8: host.TrayRightPress(); break;
            case 9: host.MenuPortal(); break;
            case 10: host.SetTrayAvailable(in.ConsumeBool()); break;
            default: host.MenuExit(); break;
        }
        host.Step();
        Check(KnownState(ql::DockContextInstance().state));
        Check(host.WindowBitmap().size() == 650u * 154u);
    }
    host.Run(3000);  // every animation started runs to its end
    const ql::DockState s = ql::DockContextInstance().state;
    Check(host.Ended() || s == ql::Resting || s == ql::Magnified || s == ql::Dragging);
    return 0;
}
