// A whole dock session on the headless host, over a copy of the demo skin in a scratch folder
// (with the recording plug-in as its quenlow.so, so that no click starts a real program).
// The demo dock: W = 650, H = 154, N = 10, m = 48, M = 96, P = 60, x0 = 85, baseline B = 124,
// exit icon 10, balloon 48 × 192 in 4 frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dock/animation.h"
#include "dock/context.h"
#include "shell/headless/headless_host.h"
#include "dock/ini_file.h"
#include "dock/launch.h"
#include "dock/paths.h"
#include "engine/image/png_export.h"
#include "engine/runtime/timers.h"
#include "scratch_dir.h"

namespace ql {

namespace demo {
inline constexpr int32_t kWidth = 650;
inline constexpr int32_t kHeight = 154;
inline constexpr int32_t kRowLeft = 85;
inline constexpr int32_t kBaseline = 124;
inline constexpr int32_t kRest = 48;
inline constexpr int32_t kMagnified = 96;
inline constexpr int32_t kScreenLeft = (1920 - kWidth) / 2;  // centred on the work area's bottom
inline constexpr int32_t kScreenTop = 1080 - kHeight;
// The middle column of icon j (0-based) and a row inside the resting icon band.
inline constexpr int32_t IconX(int32_t j) { return kRowLeft + kRest * j + kRest / 2; }
inline constexpr int32_t kIconY = 100;
inline constexpr int32_t kLowerPanelY = 130;
}  // namespace demo

// The live timer with `id`, none when there is no such timer.
inline AnimTimer* FindTimer(int32_t id) {
    for (ListNode* n = PooledListFirst(TimerList()); n != nullptr; n = PooledListNext(n)) {
        auto* t = static_cast<AnimTimer*>(n);
        if (t->id == id && t->removed == 0) return t;
    }
    return nullptr;
}

struct IniEdit {
    std::string section;
    std::string key;
    std::string value;
};

// Opaque one-colour icons make every drawn size and place measurable.
inline Pixel SolidIconColour(int32_t i) {
    return PackRgb(40 + 20 * i, 100 + 10 * i, 200 - 15 * i);
}
enum class Icons { Demo, Solid };

class DemoSession {
  public:
    explicit DemoSession(const std::vector<IniEdit>& edits = {}, Icons icons = Icons::Demo) {
        namespace fs = std::filesystem;
        const fs::path demoDir = QL_DEMO_DIR;
        fs::copy(demoDir / "skin", dir_.File("skin"), fs::copy_options::recursive);
        IniDocument ini(ReadAll((demoDir / "quenlow.ini").string()));
        if (icons == Icons::Solid) WriteSolidIcons(&ini);
        for (const IniEdit& e : edits) EXPECT_TRUE(ini.Set(e.section, e.key, e.value));
        dir_.Write("quenlow.ini", ini.Text());
        fs::copy_file(QL_RECORDING_PLUGIN, dir_.File(kPluginFileName));
        DockOverrideExecutableDirectory(dir_.Path());
    }
    ~DemoSession() {
        DockSetTimerFaultForTesting(false);
        DockSetLaunchOverride(nullptr);
        DockOverrideExecutableDirectory("");
    }
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    HeadlessHost& Host() { return host_; }
    const ScratchDir& Dir() const { return dir_; }

    // Starts the host and lets the icons rise; false unless the dock then rests.
    bool StartAndRest() {
        if (!host_.Start()) return false;
        return RunUntil(Resting, 1100);
    }
    // Steps until the dock is in `state` (true) or `limitMs` have passed (false).
    bool RunUntil(DockState state, uint32_t limitMs) {
        for (uint32_t waited = 0; waited <= limitMs; waited += HeadlessHost::kPumpPeriodMs) {
            if (DockContextInstance().state == state) return true;
            host_.Step();
        }
        return DockContextInstance().state == state;
    }
    // Hovers icon j from rest until the row is magnified.
    bool Magnify(int32_t j) {
        host_.PointerMove(demo::IconX(j), demo::kIconY);
        return RunUntil(Magnified, 400);
    }
    // A press and a release at (x, y), each handled by its own pump step.
    void Click(int32_t x, int32_t y) {
        host_.PointerDown(x, y);
        host_.Step();
        host_.PointerUp(x, y);
        host_.Step();
    }
    // The icon numbers the recording plug-in received, one per line.
    std::string Clicks() const { return dir_.Read("clicks.txt"); }
    bool Recorded(const std::string& line) const {
        for (const std::string& r : host_.Record()) {
            if (r == line) return true;
        }
        return false;
    }

  private:
    void WriteSolidIcons(IniDocument* ini) const {
        for (int32_t i = 0; i < 10; ++i) {
            Surface* icon = nullptr;
            ASSERT_EQ(SurfaceCreate(&icon, demo::kMagnified, demo::kMagnified), ResultOk);
            SurfaceFillRect(icon, nullptr, SolidIconColour(i));
            const std::string name = "solid" + std::to_string(i) + ".png";
            EXPECT_TRUE(PngWriteSurface(dir_.File(name).c_str(), icon));
            SurfaceDestroy(icon);
            EXPECT_TRUE(ini->Set("Skin1", "Icon" + std::to_string(i + 1), name));
        }
    }
    static std::string ReadAll(const std::string& path) {
        std::string text;
        EXPECT_TRUE(IniReadFile(path, &text)) << path;
        return text;
    }

    ScratchDir dir_;
    HeadlessHost host_;  // after dir_: the session ends before its files go
};

}  // namespace ql
