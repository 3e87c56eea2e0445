// Hand-made settings and skin for the dock's drawing tests: solid panel pieces and icons of
// known colours, so that every drawn pixel can be traced to its source.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "dock/config.h"
#include "dock/context.h"
#include "dock/scene.h"
#include "engine/foundation/clock.h"
#include "engine/foundation/memory.h"
#include "engine/runtime/engine.h"

namespace ql {

struct DockSetup {
    int32_t count = 10;
    int32_t restSize = 48;
    int32_t magnified = 96;
    int32_t spread = 5;
    int32_t panelHeight = 60;
    int32_t panelBorder = 4;
    int32_t leftCap = 20;
    int32_t rightCap = 20;
    int32_t fontSize = 14;
    int32_t missingIcon = -1;  // index of an icon whose image failed to load
};

inline constexpr Pixel kLeftCapColour = 0xFF102030;
inline constexpr Pixel kMiddleColour = 0xC0405060;
inline constexpr Pixel kRightCapColour = 0xFF708090;

// Icon i is opaque in a colour of its own.
inline Pixel IconColour(int32_t i) {
    return PackRgb(40 + i, 100 + 2 * i, 200 - 3 * i);
}

inline Surface* SolidSurface(int32_t width, int32_t height, Pixel colour) {
    Surface* s = nullptr;
    SurfaceCreate(&s, width, height);
    if (s == nullptr) return nullptr;
    SurfaceFillRect(s, nullptr, colour);
    SurfaceSetBlendMode(s, BlendCopy);
    return s;
}

// The configuration loader's results for `setup`, with the window as wide as the widest
// magnified row.
inline void ApplyDockSetup(const DockSetup& setup) {
    DockSkinRelease();
    DockConfig& c = DockConfigInstance();
    c = DockConfig{};
    c.iconCount = setup.count;
    c.iconMinSize = setup.restSize;
    c.iconMaxSize = setup.magnified;
    c.iconSpread = setup.spread;
    c.fontSize = setup.fontSize;
    c.panelBorder = setup.panelBorder;
    c.panelHeight = setup.panelHeight;
    c.extraWidth = DockExtraWidth(setup.spread, setup.restSize, setup.magnified);
    const int32_t width =
        setup.leftCap + setup.rightCap + setup.restSize * setup.count + c.extraWidth;
    c.windowWidth = width + (width & 1);
    c.windowHeight = setup.magnified + setup.panelHeight / 2 + 2 * setup.fontSize;

    DockSkin& skin = DockSkinInstance();
    skin.icons = static_cast<Surface**>(MemAlloc(setup.count * int32_t{sizeof(Surface*)}));
    for (int32_t i = 0; i < setup.count; ++i) {
        skin.icons[i] = i == setup.missingIcon
                            ? nullptr
                            : SolidSurface(setup.magnified, setup.magnified, IconColour(i));
        if (skin.icons[i] != nullptr) SurfaceSetFilter(skin.icons[i], FilterTriangle);
    }
    skin.panelLeft = SolidSurface(setup.leftCap, setup.panelHeight, kLeftCapColour);
    skin.panelRight = SolidSurface(setup.rightCap, setup.panelHeight, kRightCapColour);
    skin.panelMiddle = SolidSurface(60, setup.panelHeight, kMiddleColour);
}

// The engine's clock in these tests: it moves only when a test advances it.
inline uint32_t g_testTicks = 0x10000;
inline uint32_t TestClock() {
    return g_testTicks;
}

// Drawing needs the engine's scene lists; one engine, of the demo dock's size and on the test
// clock, serves every test of the executable.
inline void StartTestEngine() {
    static const bool started = [] {
        EngineSetClock(TestClock);
        return EngineStart(650, 154, nullptr) == ResultOk;
    }();
    ASSERT_TRUE(started);
}

class DockSceneTest : public ::testing::Test {
  protected:
    void SetUp() override { StartTestEngine(); }
    void TearDown() override {
        DockSceneRelease();
        DockSkinRelease();
    }
    // Applies `setup` and builds the scene on it.
    void Build(const DockSetup& setup) {
        ApplyDockSetup(setup);
        DockBuildScene();
    }
    static Surface* IconSurface() { return DockLayerSurface(DockContextInstance().iconLayer); }
    static Surface* PanelSurface() { return DockLayerSurface(DockContextInstance().panelLayer); }
    static Pixel At(const Surface* s, int32_t x, int32_t y) { return s->pixels[y * s->width + x]; }
};

}  // namespace ql
