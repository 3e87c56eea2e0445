// The demo skin the build draws: every image the demo settings name exists, decodes, and has
// the size and transparency the dock needs from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "engine/image/png_import.h"
#include "png_fixture.h"

namespace ql {
namespace {

using Settings = std::map<std::string, std::string>;  // "Section.Key" -> value

// Reads the demo file's plain "key=value" lines under "[Section]" headers.
Settings ReadDemoSettings() {
    Settings settings;
    std::ifstream in(std::string(QL_DEMO_DIR) + "/quenlow.ini");
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            settings[section + "." + line.substr(0, eq)] = line.substr(eq + 1);
    }
    return settings;
}

struct SurfaceDeleter {
    void operator()(Surface* s) const { SurfaceDestroy(s); }
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceDeleter>;

// Loads a file-name value the way the Linux build reads it: relative to the settings file's
// directory, a backslash separating directories.
SurfacePtr LoadNamed(const std::string& value) {
    std::string path = std::string(QL_DEMO_DIR) + "/" + value;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) return nullptr;
    testing::RawImagePtr image(RawImageLoadPng(stream));
    std::fclose(stream);
    Surface* surface = nullptr;
    if (image == nullptr || SurfaceFromRawImage(&surface, image.get()) != ResultOk) return nullptr;
    EXPECT_EQ(image->hasAlpha, 1) << value;  // every demo image carries alpha
    return SurfacePtr(surface);
}

int CountAlpha(const Surface* s, int top, int bottom, bool opaque) {
    int count = 0;
    for (int i = top * s->width; i < bottom * s->width; ++i) {
        count += opaque ? PixelAlpha(s->pixels[i]) == 255 : PixelAlpha(s->pixels[i]) == 0;
    }
    return count;
}

class DemoSkin : public ::testing::Test {
  protected:
    Settings settings_ = ReadDemoSettings();
    std::string skin_ = "Skin" + settings_["Define.Skin"];
};

TEST_F(DemoSkin, TenDistinctIconsOf128PixelsWithTransparentCorners) {
    ASSERT_EQ(settings_["Define.IconCount"], "10");
    std::vector<SurfacePtr> icons;
    for (int i = 1; i <= 10; ++i) {
        const std::string key = skin_ + ".Icon" + std::to_string(i);
        SurfacePtr icon = LoadNamed(settings_[key]);
        ASSERT_NE(icon, nullptr) << key;
        EXPECT_EQ(icon->width, 128) << key;
        EXPECT_EQ(icon->height, 128) << key;
        EXPECT_EQ(PixelAlpha(icon->pixels[0]), 0) << key;
        EXPECT_GT(CountAlpha(icon.get(), 0, 128, true), 128 * 128 / 2) << key;
        for (const SurfacePtr& other : icons) {
            EXPECT_FALSE(std::equal(icon->pixels, icon->pixels + 128 * 128, other->pixels)) << key;
        }
        icons.push_back(std::move(icon));
    }
}

TEST_F(DemoSkin, PanelPiecesShareTheMiddlePieceHeight) {
    SurfacePtr left = LoadNamed(settings_[skin_ + ".PanelLeft"]);
    SurfacePtr middle = LoadNamed(settings_[skin_ + ".PanelMiddle"]);
    SurfacePtr right = LoadNamed(settings_[skin_ + ".PanelRight"]);
    ASSERT_TRUE(left && middle && right);
    EXPECT_EQ(left->height, middle->height);
    EXPECT_EQ(right->height, middle->height);
    // The reflection band (the lower half above the border) must fit inside the icon area.
    const int border = std::stoi(settings_[skin_ + ".PanelBorder"]);
    EXPECT_GE(border, 0);
    EXPECT_LT(border, middle->height / 2);
    // The caps' outer corners are rounded off; the middle piece tiles with no transparent hole.
    EXPECT_EQ(PixelAlpha(left->pixels[0]), 0);
    EXPECT_EQ(PixelAlpha(right->pixels[right->width - 1]), 0);
    EXPECT_EQ(CountAlpha(middle.get(), 0, middle->height, false), 0);
}

TEST_F(DemoSkin, BalloonStripHoldsItsFramesStackedVertically) {
    const int frames = std::stoi(settings_["Define.BalloonCount"]);
    ASSERT_EQ(frames, 4);
    SurfacePtr strip = LoadNamed(settings_["Define.Balloon"]);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->height % frames, 0);
    const int frameHeight = strip->height / frames;
    EXPECT_LE(strip->width, std::stoi(settings_["Define.IconMinSize"]));
    for (int k = 0; k < frames; ++k) {
        const int covered = strip->width * frameHeight -
                            CountAlpha(strip.get(), k * frameHeight, (k + 1) * frameHeight, false);
        EXPECT_GT(covered, 0) << "frame " << k;
        // The frame's edge rows stay clear so that frames never bleed into each other.
        EXPECT_EQ(CountAlpha(strip.get(), k * frameHeight, k * frameHeight + 1, false),
                  strip->width)
            << "frame " << k;
    }
}

TEST_F(DemoSkin, EveryIconHasATitleAndSomeAreChinese) {
    int nonAscii = 0;
    for (int i = 1; i <= 10; ++i) {
        const std::string title = settings_["Title.Title" + std::to_string(i)];
        EXPECT_FALSE(title.empty()) << i;
        nonAscii += std::any_of(title.begin(), title.end(),
                                [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    }
    EXPECT_GE(nonAscii, 3);
    const int exitIcon = std::stoi(settings_["Define.ExitIcon"]);
    EXPECT_GE(exitIcon, 1);
    EXPECT_LE(exitIcon, 10);
}

}  // namespace
}  // namespace ql
