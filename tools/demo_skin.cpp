// Draws the demo skin with the engine and writes it as PNG files below the given directory:
// ten glossy 128 × 128 icons, the three panel pieces and a four-frame farewell strip.
// Usage: quenlow_demo_skin OUTPUT_DIR   (files go to OUTPUT_DIR/skin/)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/image/png_export.h"
#include "engine/raster/blit.h"
#include "tools/skin_painter.h"

namespace ql::skin {
namespace {

constexpr int kIconSide = 128;
constexpr int kPanelHeight = 60;  // the middle piece's height is the panel height
constexpr int kCapWidth = 20;
constexpr int kMiddleWidth = 8;
constexpr int kFrameSide = 48;  // balloon frames, the size of a resting icon
constexpr int kBalloonFrames = 4;

constexpr Point kCentre{64, 62};
constexpr Pixel kWhite = 0xFFFFFFFF;

// One part of a symbol: white or tinted, with a soft drop shadow under it.
void SymbolPart(Surface* s, const Shape& shape, const Paint& paint) {
    FillShape(s, Moved(shape, 0, 2), Solid(0x46000000));
    FillShape(s, shape, paint);
}

void SymbolPart(Surface* s, const Shape& shape, Pixel colour = kWhite) {
    SymbolPart(s, shape, Solid(colour));
}

Point OnCircle(Point c, float radius, float degrees) {
    const float a = degrees * 3.14159265f / 180.0f;
    return Point{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
}

void DrawHome(Surface* s, Pixel) {
    const Shape roof = Polygon({{64, 28}, {100, 60}, {28, 60}});
    const Shape chimney = RoundRect(78, 32, 87, 52, 1);
    const Shape walls = RoundRect(38, 56, 90, 94, 3);
    const Shape door = RoundRect(57, 70, 71, 95, 2);
    SymbolPart(s, Subtract(Union(Union(roof, chimney), walls), door));
}

void DrawFolder(Surface* s, Pixel) {
    SymbolPart(s, Union(RoundRect(28, 38, 100, 92, 6), RoundRect(28, 32, 60, 46, 5)), 0xFFD8E8FF);
    SymbolPart(s, RoundRect(28, 50, 100, 92, 6));
}

void DrawGlobe(Surface* s, Pixel) {
    const Shape ball = Circle(kCentre, 31);
    // The meridian is clipped to the ball: the stretched ellipse distance thickens it at the poles.
    const Shape meridian = Intersection(Ring(Ellipse(kCentre, 13, 31), 2.4f), Circle(kCentre, 32));
    Shape lines = Union(Ring(ball, 2.6f), meridian);
    for (float y : {48.0f, 62.0f, 76.0f}) {
        lines = Union(lines, Intersection(ball, Segment({20, y}, {108, y}, 2.2f)));
    }
    SymbolPart(s, lines);
}

void DrawMail(Surface* s, Pixel ink) {
    SymbolPart(s, RoundRect(28, 40, 100, 86, 5));
    FillShape(s, Union(Segment({32, 45}, {64, 67}, 2.6f), Segment({64, 67}, {96, 45}, 2.6f)),
              Solid(ink));
}

void DrawMusic(Surface* s, Pixel) {
    const Shape heads = Union(Ellipse({46, 86}, 11, 8), Ellipse({82, 78}, 11, 8));
    const Shape stems = Union(Segment({55, 84}, {55, 42}, 3), Segment({91, 76}, {91, 34}, 3));
    const Shape beam = Polygon({{52, 36}, {94, 26}, {94, 38}, {52, 48}});
    SymbolPart(s, Union(Union(heads, stems), beam));
}

void DrawGear(Surface* s, Pixel) {
    Shape gear = Circle(kCentre, 24);
    for (int k = 0; k < 8; ++k) {
        const float a = 22.5f + 45.0f * k;
        gear = Union(gear, Segment(OnCircle(kCentre, 18, a), OnCircle(kCentre, 32, a), 6));
    }
    SymbolPart(s, Subtract(gear, Circle(kCentre, 10)));
}

void DrawCamera(Surface* s, Pixel ink) {
    const Shape body = Union(RoundRect(26, 46, 102, 90, 8), RoundRect(48, 37, 76, 50, 4));
    SymbolPart(s, Subtract(body, Circle({64, 68}, 16)));
    FillShape(s, Circle({64, 68}, 10), Solid(0xFFE4ECFF));
    FillShape(s, Circle({91, 55}, 3.5f), Solid(ink));
}

void DrawStar(Surface* s, Pixel) {
    std::vector<Point> points;
    for (int k = 0; k < 10; ++k) {
        points.push_back(OnCircle({64, 64}, k % 2 == 0 ? 36.0f : 15.0f, -90.0f + 36.0f * k));
    }
    SymbolPart(s, Polygon(points), VerticalGradient(28, kWhite, 100, 0xFFFFF2C8));
}

void DrawNotes(Surface* s, Pixel ink) {
    SymbolPart(s, Polygon({{36, 28}, {78, 28}, {94, 44}, {94, 98}, {36, 98}}));
    FillShape(s, Polygon({{78, 28}, {94, 44}, {78, 44}}), Solid(0xFFCCD6CC));
    for (float y : {56.0f, 66.0f, 76.0f, 86.0f}) {
        FillShape(s, Segment({45, y}, {y < 80 ? 85.0f : 70.0f, y}, 2), Solid(ink));
    }
}

void DrawPower(Surface* s, Pixel) {
    const Shape gap = Polygon({{64, 64}, {42, 14}, {86, 14}});
    const Shape arc = Subtract(Ring(Circle({64, 66}, 27), 4.8f), gap);
    SymbolPart(s, Union(arc, Segment({64, 30}, {64, 62}, 4.8f)));
}

struct IconDesign {
    const char* file;
    Pixel top;
    Pixel bottom;
    void (*symbol)(Surface*, Pixel ink);
};

const IconDesign kIcons[] = {
    {"home.png", 0xFFFFB347, 0xFFE0561B, DrawHome},
    {"documents.png", 0xFF7FD0FF, 0xFF1F78D6, DrawFolder},
    {"network.png", 0xFF8C9CFF, 0xFF2E2FB8, DrawGlobe},
    {"mail.png", 0xFF6FE6CF, 0xFF0E8F83, DrawMail},
    {"music.png", 0xFFFF7EB6, 0xFFC01F6A, DrawMusic},
    {"settings.png", 0xFFB8C2D0, 0xFF4F5A6C, DrawGear},
    {"photos.png", 0xFFC39BFF, 0xFF6A35C8, DrawCamera},
    {"favourites.png", 0xFFFFDD55, 0xFFE08A00, DrawStar},
    {"notes.png", 0xFFA6E36E, 0xFF3D9A22, DrawNotes},
    {"exit.png", 0xFFFF7A6E, 0xFFB3161B, DrawPower},
};

// Rounded tile with a gradient body, a rim light, the symbol and a gloss over the top half.
void DrawIcon(Surface* s, const IconDesign& design) {
    const Shape tile = RoundRect(10, 6, 118, 114, 26);
    FillSoftShadow(s, Moved(tile, 0, 5), 0x78000000, 9);
    FillShape(s, tile, VerticalGradient(6, design.top, 114, design.bottom));
    FillShape(s, Intersection(Ring(tile, 1.2f), tile),
              VerticalGradient(6, 0xA0FFFFFF, 114, 0x18FFFFFF));
    design.symbol(s, design.bottom);
    const Shape gloss = Intersection(tile, Ellipse({64, -34}, 104, 92));
    FillShape(s, gloss, VerticalGradient(6, 0x78FFFFFF, 58, 0x0CFFFFFF));
}

// The panel's look depends on the row only, so the middle piece tiles without seams and the
// caps continue it. Its lower half takes the icons' reflection.
void DrawPanelPiece(Surface* s, const Shape& outline) {
    const float h = kPanelHeight;
    FillShape(s, outline, VerticalGradient(0, 0x70D8E4F4, h, 0xD0182436));
    auto band = [&](float top, float bottom) {
        return Intersection(outline, RoundRect(-100, top, 200, bottom, 0));
    };
    FillShape(s, band(h / 2 - 1, h / 2 + 1), Solid(0x50FFFFFF));  // the shelf's front edge
    FillShape(s, band(h - 4, h), Solid(0xC00A0F18));              // rim under the reflection
    FillShape(s, Intersection(Ring(outline, 0.8f), outline),
              VerticalGradient(0, 0xC0FFFFFF, h, 0x30FFFFFF));
}

// Frame k of the farewell: a puff of cloud that swells and fades.
void DrawBalloonFrame(Surface* strip, int k) {
    Surface* frame = nullptr;
    if (SurfaceCreate(&frame, kFrameSide, kFrameSide) != ResultOk) return;
    const float grow = 0.72f + 0.16f * k;  // the largest puff still clears the frame's edges
    const float fade = 1.0f - 0.22f * k;
    const Point c{24, 24};
    Shape puff = Circle(c, 9 * grow);
    for (int i = 0; i < 6; ++i) {
        puff = Union(puff, Circle(OnCircle(c, 10 * grow, 30.0f + 60.0f * i), 7 * grow));
    }
    const auto alpha = static_cast<uint32_t>(std::lround(255 * fade));
    FillSoftShadow(frame, puff, (alpha / 4) << 24 | 0x304060, 3);
    FillShape(frame, puff,
              VerticalGradient(c.y - 18 * grow, alpha << 24 | 0xFFFFFF, c.y + 18 * grow,
                               alpha << 24 | 0xC8D4E6));
    for (int i = 0; i < k + 1; ++i) {  // sparkles drifting outwards
        FillShape(frame, Circle(OnCircle(c, 11 + 3.0f * k, -60.0f + 95.0f * i), 1.6f),
                  Solid(alpha << 24 | 0xFFF6C0));
    }
    SurfaceSetBlendMode(frame, BlendCopy);
    Rect16 target;
    RectSet(&target, 0, k * kFrameSide, kFrameSide, (k + 1) * kFrameSide);
    SurfaceBlit(strip, frame, &target, nullptr);
    SurfaceDestroy(frame);
}

bool Save(const std::string& dir, const char* file, Surface* s) {
    const std::string path = dir + "/" + file;
    const bool written = PngWriteSurface(path.c_str(), s);
    if (!written) std::fprintf(stderr, "quenlow_demo_skin: cannot write %s\n", path.c_str());
    SurfaceDestroy(s);
    return written;
}

Surface* Blank(int width, int height) {
    Surface* s = nullptr;
    return SurfaceCreate(&s, width, height) == ResultOk ? s : nullptr;
}

bool WriteSkin(const std::string& dir) {
    bool ok = true;
    for (const IconDesign& design : kIcons) {
        Surface* icon = Blank(kIconSide, kIconSide);
        if (icon == nullptr) return false;
        DrawIcon(icon, design);
        ok = Save(dir, design.file, icon) && ok;
    }
    const float h = kPanelHeight, r = 14;
    struct PanelPiece {
        const char* file;
        int width;
        Shape outline;  // a long rounded bar cut by the piece's own extent
    };
    const PanelPiece pieces[] = {
        {"panel_left.png", kCapWidth, RoundRect(0, 0, 3 * kCapWidth, h, r)},
        {"panel_middle.png", kMiddleWidth, RoundRect(-50, 0, 50 + kMiddleWidth, h, 0)},
        {"panel_right.png", kCapWidth, RoundRect(-2 * kCapWidth, 0, kCapWidth, h, r)},
    };
    for (const PanelPiece& piece : pieces) {
        Surface* s = Blank(piece.width, kPanelHeight);
        if (s == nullptr) return false;
        DrawPanelPiece(s, piece.outline);
        ok = Save(dir, piece.file, s) && ok;
    }
    Surface* strip = Blank(kFrameSide, kFrameSide * kBalloonFrames);
    if (strip == nullptr) return false;
    for (int k = 0; k < kBalloonFrames; ++k) DrawBalloonFrame(strip, k);
    return Save(dir, "balloon.png", strip) && ok;
}

}  // namespace
}  // namespace ql::skin

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quenlow_demo_skin OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/skin";
    std::error_code ignored;  // an existing directory is fine; a write failure is reported
    std::filesystem::create_directories(dir, ignored);
    return ql::skin::WriteSkin(dir) ? 0 : 1;
}
