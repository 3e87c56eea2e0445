#include "shell/app_icon/app_icon.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/app_icon_painter.h"

namespace ql {
namespace {

std::vector<Pixel> PixelsOf(const Surface* s) {
    return {s->pixels, s->pixels + static_cast<size_t>(s->width) * s->height};
}

// The compiled tables hold what the painter of the Windows icon resource draws, at every size.
TEST(AppIcon, DrawnSizesArePaintersPictures) {
    std::vector<int32_t> sides;
    for (const AppIconImage& image : AppIconImages()) {
        sides.push_back(image.side);
        Surface* painted = skin::PaintAppIcon(image.side);
        ASSERT_NE(painted, nullptr);
        EXPECT_EQ(PixelsOf(painted), std::vector<Pixel>(image.pixels,
                                                        image.pixels + image.side * image.side))
            << "side " << image.side;
        SurfaceDestroy(painted);
    }
    EXPECT_EQ(sides, (std::vector<int32_t>{16, 22, 24, 32, 48}));
}

TEST(AppIcon, CreatesEverySideWithinLimits) {
    struct Case {
        int32_t side;
        bool made;
    };
    for (const Case c : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{20, true},
                         Case{24, true}, Case{30, true}, Case{64, true},
                         Case{kAppIconLargestSide, true}, Case{kAppIconLargestSide + 1, false}}) {
        Surface* icon = AppIconCreate(c.side);
        EXPECT_EQ(icon != nullptr, c.made) << "side " << c.side;
        if (icon == nullptr) continue;
        EXPECT_EQ(icon->width, c.side);
        EXPECT_EQ(icon->height, c.side);
        // The tile fills the middle; its rounded corners leave the corner pixel clear (a single
        // pixel averages the two).
        const int32_t middle = c.side / 2;
        const uint8_t centre = PixelAlpha(icon->pixels[middle * c.side + middle]);
        if (c.side >= 16) {
            EXPECT_EQ(centre, 255) << "side " << c.side;
            EXPECT_EQ(PixelAlpha(icon->pixels[0]), 0) << "side " << c.side;
        } else {
            EXPECT_GT(centre, 0) << "side " << c.side;
        }
        SurfaceDestroy(icon);
    }
}

// A tray of a drawn size shows that picture itself, not a resampled one.
TEST(AppIcon, DrawnSideIsCopied) {
    for (const AppIconImage& drawn : AppIconImages()) {
        Surface* icon = AppIconCreate(drawn.side);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(PixelsOf(icon),
                  std::vector<Pixel>(drawn.pixels, drawn.pixels + drawn.side * drawn.side));
        SurfaceDestroy(icon);
    }
}

}  // namespace
}  // namespace ql
