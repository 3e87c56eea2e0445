// Golden frames: the demo skin rendered through a fixed script and compared pixel for pixel with
// the pictures kept in golden/. After a reviewed change to the dock's drawing they are made
// again with scripts/update-golden, never by a test.
//
// The title rows hold text drawn from the installed fonts: the goldens were made with
// fonts-wqy-microhei (the face the test command installs), and another font set changes those
// rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dock/scratch_dir.h"
#include "tests/tools/render_tool.h"

namespace ql {
namespace {

// The shots of golden.script.
const char* const kGoldenShots[] = {
    "rising",           "rest",           "zoom",     "magnified-first", "magnified-middle",
    "magnified-last",   "collapse",       "balloon",
};

// Where a failing frame is kept for a look.
std::string KeepActual(const std::string& path, const std::string& name) {
    const char* data = std::getenv("QL_TEST_DATA");
    const std::string folder = std::string(data != nullptr ? data : ".") + "/golden-actual/";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(path, folder + name + ".png",
                               std::filesystem::copy_options::overwrite_existing);
    return folder + name + ".png";
}

TEST(GoldenFrames, TheDemoSkinDrawsAsItsGoldenPictures) {
    ScratchDir dir;
    const ToolRun run =
        RunRender({"--script", QL_GOLDEN_SCRIPT, "--out", dir.File("out"), QL_DEMO_DIR}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.errors;
    // The exit icon's sequence ends the program before the script's last shot.
    EXPECT_FALSE(dir.Exists("out/after-the-end.png"));

    for (const char* name : kGoldenShots) {
        SCOPED_TRACE(name);
        const std::string goldenPath = std::string(QL_GOLDEN_DIR) + "/" + name + ".png";
        const auto golden = ReadPicture(goldenPath);
        ASSERT_TRUE(golden.has_value()) << goldenPath << " is missing: run scripts/update-golden";
        const std::string actualPath = dir.File("out/" + std::string(name) + ".png");
        const auto actual = ReadPicture(actualPath);
        ASSERT_TRUE(actual.has_value());
        ASSERT_EQ(actual->width, golden->width);
        ASSERT_EQ(actual->height, golden->height);
        size_t differing = 0;
        size_t first = 0;
        for (size_t i = actual->pixels.size(); i-- > 0;) {
            if (actual->pixels[i] != golden->pixels[i]) {
                ++differing;
                first = i;
            }
        }
        if (differing == 0) continue;
        ADD_FAILURE() << differing << " pixels differ; the first at (" << first % actual->width
                      << ", " << first / actual->width << "): golden " << std::hex
                      << golden->pixels[first] << ", drawn " << actual->pixels[first] << std::dec
                      << "; the drawn frame is kept as " << KeepActual(actualPath, name);
    }
}

}  // namespace
}  // namespace ql
