/*
 * Picks a drawn picture, copies it into a Surface and, unless the size already fits, stretches
 * that copy into a second Surface, destroying the first.
 */
#include "shell/app_icon/app_icon.h"

#include <cstring>

#include "engine/raster/stretch.h"

namespace ql {

namespace {

Surface* SurfaceOf(const AppIconImage& image) {
    Surface* s = nullptr;
    if (SurfaceCreate(&s, image.side, image.side) != ResultOk) return nullptr;
    // A single copy relies on the Surface's rows lying without padding, as the table's do.
    std::memcpy(s->pixels, image.pixels, static_cast<size_t>(image.side) * image.side * sizeof(Pixel));
    SurfaceMarkDrawn(s, nullptr);
    return s;
}

}  // namespace

Surface* AppIconCreate(int32_t side) {
    if (side < 1 || side > kAppIconLargestSide) return nullptr;
    const std::span<const AppIconImage> images = AppIconImages();
    // Kept when no drawn side reaches `side`; ascending order makes the first match the smallest,
    // so 30 takes 32 and 64 takes 48. The table must not be empty.
    const AppIconImage* source = &images.back();
    for (const AppIconImage& image : images) {
        if (image.side >= side) {
            source = &image;
            break;
        }
    }
    if (source->side == side) return SurfaceOf(*source);

    Surface* drawn = SurfaceOf(*source);
    Surface* icon = nullptr;
    if (drawn == nullptr || SurfaceCreate(&icon, side, side) != ResultOk) {
        if (drawn != nullptr) SurfaceDestroy(drawn);
        return nullptr;
    }
    SurfaceSetBlendMode(drawn, BlendCopy);
    SurfaceSetFilter(drawn, FilterTriangle);  // averages when shrinking, no ringing
    SurfaceStretchBlit(icon, drawn, nullptr, nullptr);
    SurfaceDestroy(drawn);
    return icon;
}

}  // namespace ql
