// Draws the application icon with the skin painter, each size painted at its own scale so that
// small sizes stay sharp: at 48, 32, 24 and 16 pixels into one Windows icon file, at one size
// (1 to 256) into a PNG file, as the desktop's icon themes take it, or at the sizes trays ask
// for (16, 22, 24, 32, 48) into a C++ source of pixel tables that the Linux hosts compile in.
// Usage: quenlow_app_icon OUTPUT.ico
//        quenlow_app_icon --png SIDE OUTPUT.png
//        quenlow_app_icon --source OUTPUT.cpp
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/image/png_export.h"
#include "tools/app_icon_painter.h"
#include "tools/ico_file.h"

namespace {

int WritePng(const char* sideText, const char* path) {
    char* end = nullptr;
    const long side = std::strtol(sideText, &end, 10);
    if (*sideText == '\0' || *end != '\0' || side < 1 || side > 256) {
        std::fprintf(stderr, "quenlow_app_icon: the side must be 1 to 256, not \"%s\"\n", sideText);
        return 2;
    }
    ql::Surface* s = ql::skin::PaintAppIcon(static_cast<int>(side));
    const bool ok = s != nullptr && ql::PngWriteSurface(path, s);
    if (s != nullptr) ql::SurfaceDestroy(s);
    if (!ok) std::fprintf(stderr, "quenlow_app_icon: cannot write %s\n", path);
    return ok ? 0 : 1;
}

bool WriteTable(std::FILE* out, int side) {
    ql::Surface* s = ql::skin::PaintAppIcon(side);
    if (s == nullptr) return false;
    bool ok = std::fprintf(out, "const Pixel kIcon%d[] = {", side) > 0;
    for (int i = 0; i < side * side; ++i) {
        ok = ok && std::fprintf(out, "%s0x%08X,", i % 8 == 0 ? "\n    " : " ", s->pixels[i]) > 0;
    }
    ql::SurfaceDestroy(s);
    return ok && std::fprintf(out, "\n};\n\n") > 0;
}

// Written under a temporary name and renamed, so that a failed run leaves no partial source.
int WriteSource(const char* path) {
    constexpr int kSides[] = {16, 22, 24, 32, 48};
    const std::string temporary = std::string(path) + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    bool ok = out != nullptr;
    ok = ok && std::fprintf(out,
                            "// Drawn by quenlow_app_icon at build time: do not edit.\n"
                            "#include \"shell/app_icon/app_icon.h\"\n\n"
                            "namespace ql {\nnamespace {\n\n") > 0;
    for (const int side : kSides) ok = ok && WriteTable(out, side);
    ok = ok && std::fprintf(out, "const AppIconImage kImages[] = {\n") > 0;
    for (const int side : kSides) ok = ok && std::fprintf(out, "    {%d, kIcon%d},\n", side, side) > 0;
    ok = ok && std::fprintf(out,
                            "};\n\n}  // namespace\n\n"
                            "std::span<const AppIconImage> AppIconImages() { return kImages; }\n\n"
                            "}  // namespace ql\n") > 0;
    if (out != nullptr) ok = std::fclose(out) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path) == 0;
    if (!ok) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "quenlow_app_icon: cannot write %s\n", path);
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--png") == 0) return WritePng(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--source") == 0) return WriteSource(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quenlow_app_icon OUTPUT.ico\n"
                             "       quenlow_app_icon --png SIDE OUTPUT.png\n"
                             "       quenlow_app_icon --source OUTPUT.cpp\n");
        return 2;
    }
    std::vector<const ql::Surface*> images;
    bool ok = true;
    for (const int side : {48, 32, 24, 16}) {
        ql::Surface* s = ql::skin::PaintAppIcon(side);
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
