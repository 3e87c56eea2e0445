// Draws the application icon with the skin painter, each size painted at its own scale so that
// small sizes stay sharp: at 48, 32, 24 and 16 pixels into one Windows icon file, or at one
// size (1 to 256) into a PNG file, as the desktop's icon themes take it.
// Usage: quenlow_app_icon OUTPUT.ico
//        quenlow_app_icon --png SIDE OUTPUT.png
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/image/png_export.h"
#include "tools/ico_file.h"
#include "tools/skin_painter.h"

namespace ql::skin {
namespace {

// A blue tile with a row of three icons standing on a shelf, on a 48-unit design grid.
Surface* PaintIcon(int side) {
    Surface* s = nullptr;
    if (SurfaceCreate(&s, side, side) != ResultOk) return nullptr;
    const float k = side / 48.0f;
    const Shape tile = RoundRect(2 * k, 2 * k, 46 * k, 46 * k, 9 * k);
    FillShape(s, tile, VerticalGradient(2 * k, 0xFF7FD0FF, 46 * k, 0xFF1F58C6));
    FillShape(s, RoundRect(7 * k, 31 * k, 41 * k, 37 * k, 2 * k), Solid(0xFFE8F2FF));
    const Pixel tints[] = {0xFFFFB347, 0xFFFFFFFF, 0xFF6FE6CF};
    for (int i = 0; i < 3; ++i) {
        const float left = (9 + 11 * i) * k;
        const float grow = i == 1 ? 3 * k : 0;  // the middle icon is magnified
        FillShape(s,
                  RoundRect(left - grow / 2, 20 * k - grow, left + 8 * k + grow / 2, 29 * k, 2 * k),
                  Solid(tints[i]));
    }
    return s;
}

}  // namespace
}  // namespace ql::skin

namespace {

int WritePng(const char* sideText, const char* path) {
    char* end = nullptr;
    const long side = std::strtol(sideText, &end, 10);
    if (*sideText == '\0' || *end != '\0' || side < 1 || side > 256) {
        std::fprintf(stderr, "quenlow_app_icon: the side must be 1 to 256, not \"%s\"\n", sideText);
        return 2;
    }
    ql::Surface* s = ql::skin::PaintIcon(static_cast<int>(side));
    const bool ok = s != nullptr && ql::PngWriteSurface(path, s);
    if (s != nullptr) ql::SurfaceDestroy(s);
    if (!ok) std::fprintf(stderr, "quenlow_app_icon: cannot write %s\n", path);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--png") == 0) return WritePng(argv[2], argv[3]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quenlow_app_icon OUTPUT.ico\n"
                             "       quenlow_app_icon --png SIDE OUTPUT.png\n");
        return 2;
    }
    std::vector<const ql::Surface*> images;
    bool ok = true;
    for (const int side : {48, 32, 24, 16}) {
        ql::Surface* s = ql::skin::PaintIcon(side);
        ok = ok && s != nullptr;
        images.push_back(s);
    }
    ok = ok && ql::IcoWriteFile(argv[1], images);
    if (!ok) std::fprintf(stderr, "quenlow_app_icon: cannot write %s\n", argv[1]);
    for (const ql::Surface* s : images) {
        if (s != nullptr) ql::SurfaceDestroy(const_cast<ql::Surface*>(s));
    }
    return ok ? 0 : 1;
}
