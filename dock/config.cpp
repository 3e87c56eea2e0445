/*
 * Turns the settings text into one global configuration and one global set of images, then works
 * out the window's size and place from them. A load runs in a fixed order: release the old images,
 * choose the scale, read and clamp the settings, load the images, fit the icon sizes to the
 * monitor, and compute the window and its geometry. Later steps read fields that earlier ones
 * wrote, so the order matters. The geometry is a cached summary of the configuration and images,
 * dropped on release and rebuilt on load or on first use. Placement after a monitor change reuses
 * the sizes of the last load.
 */
#include "dock/config.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "dock/geometry.h"
#include "dock/fit.h"
#include "dock/paths.h"
#include "dock/scale.h"
#include "dock/text_encoding.h"
#include "engine/foundation/file_open.h"
#include "engine/foundation/fixed.h"
#include "engine/foundation/memory.h"
#include "engine/image/png_import.h"
#include "engine/image/raw_image.h"

namespace ql {
namespace {

constexpr std::string_view kDefine = "Define";
constexpr std::string_view kTitleSection = "Title";
// Window edges are held to the signed 16-bit range; ClampPosition applies it to places and
// AvailableWidth to the width.
constexpr int32_t kCoordMin = -32768;
constexpr int32_t kCoordMax = 32767;

// These two belong together: iconCount is the length of the icons array, so the count must not
// change while an array made for another count is still held.
DockConfig g_config;
DockSkin g_skin;

// The returned view can be the fallback itself, so callers pass string literals, which outlive any
// use of the result.
std::string_view FindOr(const IniDocument& ini, std::string_view section, std::string_view key,
                        std::string_view fallback) {
    return ini.Find(section, key).value_or(fallback);
}

std::string Numbered(const char* prefix, int32_t n) {
    return prefix + std::to_string(n);
}

// Opens, decodes and converts one image; null when any step fails. Only regular files are
// opened, and an image beyond the limits is refused from its header.
Surface* LoadImage(const std::string& directory, std::string_view fileName, PngLimits limits) {
    // A name that cannot be joined to the folder ends here as a missing image, before any file is
    // opened.
    const auto path = DockJoinFileName(directory, fileName);
    if (!path) return nullptr;
    std::FILE* file = FileOpenRegular(path->c_str());
    if (file == nullptr) return nullptr;
    Surface* surface = nullptr;
    RawImage* raw = RawImageLoadPngWithin(file, limits);
    // A failed conversion sets the pointer back to null, so the caller gets null whatever the call
    // left in it. The decoded image and the file are released on this path as well as on success.
    if (raw != nullptr && SurfaceFromRawImage(&surface, raw) != ResultOk) surface = nullptr;
    RawImageRelease(raw);
    std::fclose(file);
    return surface;
}

// "NAME@2x.png" for "NAME.png"; empty for a name without that ending.
std::string DoubleSizeName(std::string_view fileName) {
    constexpr std::string_view kPng = ".png";
    if (fileName.size() <= kPng.size()) return {};
    const std::string_view ending = fileName.substr(fileName.size() - kPng.size());
    for (size_t i = 0; i < kPng.size(); ++i) {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // holding a non-ASCII byte can have.
        if (std::tolower(static_cast<unsigned char>(ending[i])) != kPng[i]) return {};
    }
    return std::string(fileName.substr(0, fileName.size() - kPng.size())) + "@2x" +
           std::string(ending);
}

// A side at the scale, kept within the image limit it was loaded under.
int32_t ScaledSide(int32_t side, int32_t quarters, int32_t limit) {
    // The lower bound of 1 keeps a tiny image from vanishing: a double-size piece 1 pixel wide
    // halves to 0 in LoadPanelPiece and comes out 1 wide here.
    return std::clamp(ScaleLength(side, quarters), 1, limit);
}

// Replaces `*image` by its copy at `width` × `height` (nothing when the copy cannot be made:
// the dock then draws at the image's own size rather than not at all).
void Resize(Surface** image, int32_t width, int32_t height) {
    // An image already at the wanted size is left alone, which spares a resampling pass. Otherwise
    // the old surface is destroyed only once its copy exists, so the pointer stays usable when
    // scaling fails.
    if (*image == nullptr || ((*image)->width == width && (*image)->height == height)) return;
    Surface* scaled = ScaleImage(*image, width, height);
    if (scaled == nullptr) return;
    SurfaceDestroy(*image);
    *image = scaled;
}

// A panel piece at the scale: from its double-size form beside it when the scale is 1.5 or
// more and that file loads, else from its own file.
Surface* LoadPanelPiece(const std::string& directory, const IniDocument& ini,
                        std::string_view skinSection, std::string_view key, int32_t quarters) {
    const PngLimits limits{kDockMaxPanelPieceSize, kDockMaxPanelPieceSize};
    const std::string_view name = FindOr(ini, skinSection, key, "");
    // At scale 1 the image is used exactly as loaded, with no resize.
    if (quarters == kScaleOne) return LoadImage(directory, name, limits);
    int32_t from = kScaleOne;
    Surface* piece = nullptr;
    // The scale is in quarters, so 6 is 1.5. A double-size piece 80 wide counts as 80 * 4 / 8 = 40
    // at scale 1, then becomes 60 at 1.5; at scale 2 it becomes 80 again and Resize leaves it
    // untouched.
    if (quarters >= 6) {
        const std::string doubleName = DoubleSizeName(name);
        if (!doubleName.empty()) piece = LoadImage(directory, doubleName, limits);
        if (piece != nullptr) from = 2 * kScaleOne;
    }
    if (piece == nullptr) piece = LoadImage(directory, name, limits);
    if (piece == nullptr) return nullptr;
    // The image's size at scale 1, then at the dock's: both forms give the same numbers.
    const int32_t width = piece->width * kScaleOne / from;
    const int32_t height = piece->height * kScaleOne / from;
    Resize(&piece, ScaledSide(width, quarters, kDockMaxPanelPieceSize),
           ScaledSide(height, quarters, kDockMaxPanelPieceSize));
    return piece;
}

// Odd, at least 3 when the icon count allows it, never more than the largest odd count.
int32_t NormaliseSpread(int32_t spread, int32_t iconCount) {
    // With 10 icons, 4 becomes 5 and 20 becomes 21, then 9. With one or two icons the result is 1,
    // since the largest odd count wins over the minimum of 3.
    if (spread % 2 == 0) spread += 1;
    const int32_t t = std::max(spread, 3);
    const int32_t oddCount = iconCount % 2 != 0 ? iconCount : iconCount - 1;
    return t < oddCount ? t : oddCount;
}

int32_t WidthOf(const Surface* s) {
    return s != nullptr ? s->width : 0;
}

// Leaves room for the window's extent as well as its near edge: a window 600 wide can start no
// further right than 32767 - 600 = 32167. The value is 64-bit so that sums from extreme work areas
// arrive unwrapped.
int32_t ClampPosition(int64_t value, int32_t extent) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, kCoordMin, kCoordMax - extent));
}

// An edge computed from the work area, moved onto [low, high) where the window fits there: a
// work area smaller than the window must not put the dock out of reach.
int64_t KeptWithin(int64_t edge, int32_t extent, int32_t low, int32_t high) {
    // A window larger than the range keeps its edge, because clamp needs its lower bound not above
    // its upper one. Where it fits, an edge of 950 for a height of 200 on a screen from 0 to 1080
    // moves to 880.
    if (int64_t{high} - low < extent) return edge;
    return std::clamp<int64_t>(edge, low, int64_t{high} - extent);
}

void ReadIconSettings(const IniDocument& ini, DockConfig* c) {
    // The count comes first because the spread is limited by it.
    c->iconCount = std::clamp(IniGetInt(ini, kDefine, "IconCount", 10), 1, kDockMaxIcons);
    c->iconMinSize = std::clamp(IniGetInt(ini, kDefine, "IconMinSize", 48), 1, kDockMaxIconSize);
    // The smallest size is the lower bound here, so it must already be read and clamped.
    // IconMinSize 100 with IconMaxSize 50 gives 100 for both, which means no magnification.
    c->iconMaxSize =
        std::clamp(IniGetInt(ini, kDefine, "IconMaxSize", 96), c->iconMinSize, kDockMaxIconSize);
    c->iconSpread = NormaliseSpread(IniGetInt(ini, kDefine, "IconSpread", 5), c->iconCount);
}

void ReadFontSettings(const IniDocument& ini, DockConfig* c) {
    c->exitIcon = IniGetInt(ini, kDefine, "ExitIcon", 0);
    const auto face = ini.Find(kDefine, "DefaultFont");
    const std::string text = face ? TextFromSettings(*face) : std::string(kDefaultFontFace);
    // The copy is bounded by the buffer's size, so a long font name cannot run past fontFace.
    TextCopyToBuffer(text, c->fontFace, sizeof c->fontFace);
    c->fontSize = std::clamp(IniGetInt(ini, kDefine, "FontSize", 14), 1, kDockMaxFontSize);
    c->fontBold = IniGetInt(ini, kDefine, "FontBold", 0);
}

void LoadIcons(const IniDocument& ini, const std::string& directory, std::string_view skinSection,
               int32_t count, DockSkin* skin) {
    skin->icons = static_cast<Surface**>(MemAlloc(count * static_cast<int32_t>(sizeof(Surface*))));
    // Without the array the dock has no icon images at all; DockSkinRelease tests for this null
    // before walking the entries.
    if (skin->icons == nullptr) return;
    // Every slot is null before the first load, so an image that fails leaves a null in its own
    // place and the later icons keep their positions.
    for (int32_t i = 0; i < count; ++i) skin->icons[i] = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        // Settings count icons from 1 and the array from 0: "Icon1" fills slot 0. Icon images stay
        // at their own size here, unlike the panel pieces, which are resized to the scale.
        Surface* icon = LoadImage(directory, FindOr(ini, skinSection, Numbered("Icon", i + 1), ""),
                                  {kDockMaxIconImageSize, kDockMaxIconImageSize});
        if (icon == nullptr) continue;
        SurfaceSetBlendMode(icon, BlendCopy);
        SurfaceSetFilter(icon, FilterTriangle);
        skin->icons[i] = icon;
    }
}

void LoadPanel(const IniDocument& ini, const std::string& directory, std::string_view skinSection,
               DockConfig* c, DockSkin* skin) {
    const int32_t q = c->scale;
    skin->panelLeft = LoadPanelPiece(directory, ini, skinSection, "PanelLeft", q);
    skin->panelRight = LoadPanelPiece(directory, ini, skinSection, "PanelRight", q);
    skin->panelMiddle = LoadPanelPiece(directory, ini, skinSection, "PanelMiddle", q);
    for (Surface* piece : {skin->panelLeft, skin->panelRight, skin->panelMiddle}) {
        if (piece != nullptr) SurfaceSetBlendMode(piece, BlendCopy);
    }
    // The middle piece alone sets the panel's height, already scaled. The border is limited to
    // that height, so it must have been read and scaled before this call; with no middle piece
    // both become 0.
    c->panelHeight = skin->panelMiddle != nullptr ? skin->panelMiddle->height : 0;
    c->panelBorder = std::clamp(c->panelBorder, 0, c->panelHeight);
}

DockGeometry g_geometry{};
// True while g_geometry matches the configuration and skin. Code that changes either must call
// DockUpdateGeometry or DockForgetGeometry, or readers keep the old numbers.
bool g_current = false;

DockGeometry ComputeGeometry(const DockConfig& c, const DockSkin& skin) {
    DockGeometry g{};
    g.count = c.iconCount;
    g.restSize = c.iconMinSize;
    g.magnified = c.iconMaxSize;
    g.spread = c.iconSpread;
    // The reach counts slots from the pointer outwards, its own included: a spread of 5 gives 3.
    g.reach = (c.iconSpread + 1) / 2;
    g.extra = c.extraWidth;
    g.panelHeight = c.panelHeight;
    g.panelBorder = c.panelBorder;
    g.leftCap = WidthOf(skin.panelLeft);
    g.rightCap = WidthOf(skin.panelRight);
    g.width = c.windowWidth;
    g.height = c.windowHeight;
    // The resting row is centred in the window: ten icons of 48 in a window 700 wide run from 110
    // to 590, with 110 left on each side for magnification and caps.
    g.rowLeft = (c.windowWidth - c.iconMinSize * c.iconCount) / 2;
    g.rowRight = g.rowLeft + c.iconMinSize * c.iconCount;
    // Icons stand on the panel's middle line. With icons up to 96, a panel 60 high and a font size
    // of 14, the window is 96 + 30 + 28 = 154 high and the baseline is 124. The panel layer starts
    // at 94 and the icon layer at 28, which leaves two font sizes above the tallest icon.
    g.baseline = c.windowHeight - c.panelHeight / 2;
    RectSet(&g.panelLayer, 0, g.height - g.panelHeight, g.width, g.height);
    RectSet(&g.iconLayer, 0, g.baseline - g.magnified, g.width, g.height);
    return g;
}

// The balloon strip at the scale, each frame resampled on its own.
void LoadBalloon(const IniDocument& ini, const std::string& directory, const DockConfig& c,
                 DockSkin* skin) {
    skin->balloon = LoadImage(directory, FindOr(ini, kDefine, "Balloon", ""),
                              {kDockMaxBalloonWidth, kDockMaxBalloonHeight});
    if (skin->balloon == nullptr) return;
    SurfaceSetBlendMode(skin->balloon, BlendCopy);
    if (c.scale == kScaleOne) return;
    // A count of 0 is treated as one frame, which also avoids dividing by zero below.
    const int32_t frames = std::max(c.balloonCount, 1);
    const int32_t width = ScaledSide(skin->balloon->width, c.scale, kDockMaxBalloonWidth);
    // The limit is shared among the frames so the whole strip stays within it: 256 frames may be
    // at most 16384 / 256 = 64 high each. A strip 640 high with 10 frames has frames of 64, which
    // become 96 at scale 1.5.
    const int32_t frameHeight = std::clamp(
        ScaleLength(skin->balloon->height / frames, c.scale), 1, kDockMaxBalloonHeight / frames);
    Surface* scaled = ScaleImageStrip(skin->balloon, frames, width, frameHeight);
    if (scaled == nullptr) return;
    SurfaceDestroy(skin->balloon);
    skin->balloon = scaled;
}

// Centred on the work area's bottom edge, kept on the monitor's screen where the window fits.
DockPoint DefaultPosition(const DockMonitor& monitor, int32_t width, int32_t height) {
    const DockWorkArea& work = monitor.workArea;
    // Widening to 64 bits before subtracting keeps extreme work areas from overflowing. For a work
    // area from 0 to 1920 and a window 600 wide the left edge is 660.
    int64_t centredLeft = work.left + (int64_t{work.right} - width - work.left) / 2;
    int64_t bottomTop = int64_t{work.bottom} - height;
    if (const auto& screen = monitor.screen) {
        centredLeft = KeptWithin(centredLeft, width, screen->left, screen->right);
        bottomTop = KeptWithin(bottomTop, height, screen->top, screen->bottom);
    }
    return {ClampPosition(centredLeft, width), ClampPosition(bottomTop, height)};
}

// The sizes the settings give in units, multiplied by the scale once.
void ApplyScale(DockConfig* c) {
    // Runs after the settings were clamped in units, so a scaled size may exceed the limit for its
    // unit size. It must run once per load, since each call multiplies the fields again.
    c->iconMinSize = ScaleLength(c->iconMinSize, c->scale);
    c->iconMaxSize = ScaleLength(c->iconMaxSize, c->scale);
    c->fontSize = ScaleLength(c->fontSize, c->scale);
    c->panelBorder = ScaleLength(c->panelBorder, c->scale);
}

// The widest window the monitor holds: its whole width where the host gives its rectangle (a
// work area may be stale, and a window over a side panel can still be reached), else the work
// area's; within 16-bit coordinates whatever they say.
int32_t AvailableWidth(const DockMonitor& monitor) {
    const DockWorkArea& area = monitor.screen ? *monitor.screen : monitor.workArea;
    const int64_t width = int64_t{area.right} - area.left;
    return static_cast<int32_t>(std::clamp<int64_t>(width, 1, kCoordMax - 1));
}

int32_t ChooseScale(const IniDocument& ini, int32_t systemQuarters) {
    // A positive override decides alone: the setting, both environment variables and the system's
    // scale are withheld from the choice.
    if (ScaleOverride() > 0) return ScaleChoose("", nullptr, nullptr, ScaleOverride());
    return ScaleChoose(FindOr(ini, kDefine, "Scale", ""), std::getenv("QL_SCALE"),
                       std::getenv("GDK_SCALE"), systemQuarters);
}

}  // namespace

DockConfig& DockConfigInstance() {
    return g_config;
}
DockSkin& DockSkinInstance() {
    return g_skin;
}

// Sums, over the slots of the spread, how much each icon grows with the pointer at the middle one.
// For a spread of 5 the reach is 3 and the angles are 150, 300, 450, 300 and 150; each tangent is
// multiplied by the difference of the sizes. Equal sizes give 0.
int32_t DockExtraWidth(int32_t spread, int32_t minSize, int32_t maxSize) {
    const int32_t reach = (spread + 1) / 2;
    int64_t sum = 0;
    for (int32_t i = 0; i < spread; ++i) {
        const int32_t distance = std::abs(i - (reach - 1));
        const int32_t angle = 450 - (450 * distance) / reach;
        sum += static_cast<int64_t>(FixTan(angle)) * (maxSize - minSize);
    }
    // The sum is in 16.16 fixed point; adding 65535 before the shift rounds any fraction up, so
    // the window is never a pixel too narrow for the growth.
    return static_cast<int32_t>((sum + 65535) >> 16);
}

DockWindowPlacement DockLoadConfigFrom(const IniDocument& ini, const std::string& directory,
                                       const DockWorkArea& work,
                                       const std::optional<DockWorkArea>& screen) {
    // The 0 stands for a system that gives no scale.
    return DockLoadConfigOnMonitor(ini, directory, DockMonitor{work, 0, screen});
}

DockWindowPlacement DockLoadConfigOnMonitor(const IniDocument& ini, const std::string& directory,
                                            const DockMonitor& monitor) {
    // Must come before the configuration is cleared: the release walks the old icon array using
    // the old iconCount.
    DockSkinRelease();
    DockConfig& c = g_config;
    c = DockConfig{};
    c.scale = ChooseScale(ini, monitor.scaleQuarters);
    ReadIconSettings(ini, &c);
    ReadFontSettings(ini, &c);

    const int32_t skinNumber = IniParseInt(FindOr(ini, kDefine, "Skin", ""));
    // The Skin number names the section that holds the images and border: 2 reads from "Skin2".
    const std::string skinSection = Numbered("Skin", skinNumber);
    LoadIcons(ini, directory, skinSection, c.iconCount, &g_skin);
    c.panelBorder = IniGetInt(ini, skinSection, "PanelBorder", 0);
    // Comes after the border is read, so it is scaled too, and before LoadPanel, which compares
    // the border with a panel height already in scaled pixels.
    ApplyScale(&c);
    LoadPanel(ini, directory, skinSection, &c, &g_skin);

    // Set before LoadBalloon, which divides the strip by this count.
    c.balloonCount =
        std::clamp(IniGetInt(ini, kDefine, "BalloonCount", 0), 0, kDockMaxBalloonFrames);
    LoadBalloon(ini, directory, c, &g_skin);

    // The caps take width from the icons, so the fit can only run once the panel pieces are loaded
    // and resized. Everything below uses the fitted sizes, not those from the settings.
    const int32_t capsWidth = WidthOf(g_skin.panelLeft) + WidthOf(g_skin.panelRight);
    const DockIconSizes sizes =
        DockFitIconSizes({c.iconMinSize, c.iconMaxSize}, capsWidth, c.iconCount, c.iconSpread,
                         AvailableWidth(monitor));
    c.iconMinSize = sizes.minSize;
    c.iconMaxSize = sizes.maxSize;
    c.windowHeight = c.iconMaxSize + c.panelHeight / 2 + 2 * c.fontSize;
    c.extraWidth = DockExtraWidth(c.iconSpread, c.iconMinSize, c.iconMaxSize);
    c.windowWidth = DockWindowWidth(capsWidth, c.iconCount, c.iconSpread, sizes);

    c.alwaysOnTop = IniGetInt(ini, kDefine, "AlwaysOnTop", 0);
    c.canMinimize = IniGetInt(ini, kDefine, "CanMinimize", 1);
    c.canMove = IniGetInt(ini, kDefine, "CanMove", 1);

    const DockPoint place = DefaultPosition(monitor, c.windowWidth, c.windowHeight);
    const int32_t defaultLeft = place.x;
    const int32_t defaultTop = place.y;

    DockWindowPlacement placement;
    placement.width = c.windowWidth;
    placement.height = c.windowHeight;
    placement.alwaysOnTop = c.alwaysOnTop;
    // Each coordinate falls back on its own, so a file that stores only LocationLeft keeps it and
    // takes the default top.
    placement.left =
        ClampPosition(IniGetInt(ini, kDefine, "LocationLeft", defaultLeft), c.windowWidth);
    placement.top =
        ClampPosition(IniGetInt(ini, kDefine, "LocationTop", defaultTop), c.windowHeight);
    // Last, because the geometry copies the window's size and the fitted icon sizes.
    DockUpdateGeometry();
    return placement;
}

// Reads the window's size from the global configuration, so a load must have come first. Both
// stored coordinates are needed here; one alone counts as none.
DockPoint DockPlaceOnFrom(const IniDocument& ini, const DockMonitor& monitor) {
    const DockWorkArea& work = monitor.workArea;
    const DockConfig& c = g_config;
    const auto left = ini.Find(kDefine, "LocationLeft");
    const auto top = ini.Find(kDefine, "LocationTop");
    if (left && top) {
        const DockPoint stored{ClampPosition(IniParseInt(*left), c.windowWidth),
                               ClampPosition(IniParseInt(*top), c.windowHeight)};
        // The centre decides, not the edges, so a window partly outside still keeps its place.
        // Stored at 1800 with a width of 400, the centre is 2000, outside a work area from 0 to
        // 1920, and the default is used. The right and bottom edges themselves count as outside.
        const int64_t x = int64_t{stored.x} + c.windowWidth / 2;
        const int64_t y = int64_t{stored.y} + c.windowHeight / 2;
        if (x >= work.left && x < work.right && y >= work.top && y < work.bottom) return stored;
    }
    return DefaultPosition(monitor, c.windowWidth, c.windowHeight);
}

// Only the stored place is read afresh; the window's size remains that of the last load, even if
// the file now asks for other sizes.
DockPoint DockPlaceOn(const DockMonitor& monitor) {
    std::string text;
    IniReadFile(DockIniPath(), &text);
    return DockPlaceOnFrom(IniDocument(std::move(text)), monitor);
}

// Leaves the loaded configuration and images untouched, so the result can be compared with the
// scale in use.
int32_t DockScaleNow(int32_t systemQuarters) {
    std::string text;
    IniReadFile(DockIniPath(), &text);
    return ChooseScale(IniDocument(std::move(text)), systemQuarters);
}

void DockLoadConfig(int32_t* width, int32_t* height, int32_t* left, int32_t* top,
                    int32_t* alwaysOnTop) {
    std::string text;
    IniReadFile(DockIniPath(), &text);
    const IniDocument settings(std::move(text));
    // The monitor must be known before the load, since its scale and width shape every size. The
    // same parsed settings serve both steps, so they cannot disagree about the file.
    const DockMonitor monitor =
        DockInstalledHost().ChosenMonitor(FindOr(settings, kDefine, "Monitor", ""));
    const DockWindowPlacement p = DockLoadConfigOnMonitor(settings, DockFolder(), monitor);
    // Any of the output pointers may be null when the caller does not need that value.
    if (width != nullptr) *width = p.width;
    if (height != nullptr) *height = p.height;
    if (left != nullptr) *left = p.left;
    if (top != nullptr) *top = p.top;
    if (alwaysOnTop != nullptr) *alwaysOnTop = p.alwaysOnTop;
}

void DockSkinRelease() {
    if (g_skin.icons != nullptr) {
        for (int32_t i = 0; i < g_config.iconCount; ++i) SurfaceDestroy(g_skin.icons[i]);
        MemFree(g_skin.icons);
    }
    for (Surface* s : {g_skin.panelLeft, g_skin.panelRight, g_skin.panelMiddle, g_skin.balloon}) {
        if (s != nullptr) SurfaceDestroy(s);
    }
    // Clearing the pointers makes a second release harmless. The geometry goes too, because it
    // holds the widths of the caps just destroyed.
    g_skin = DockSkin{};
    DockForgetGeometry();
}

// Returns a reference to the single cached record, computed on demand when it is out of date. The
// next update overwrites it in place, so a caller that needs the old numbers must copy them.
const DockGeometry& DockGetGeometry() {
    if (!g_current) DockUpdateGeometry();
    return g_geometry;
}

void DockUpdateGeometry() {
    g_geometry = ComputeGeometry(DockConfigInstance(), DockSkinInstance());
    g_current = true;
}

void DockForgetGeometry() {
    g_current = false;
}

size_t DockReadTitle(int32_t iconNumber, char* out, size_t size) {
    // The dock's one thread reads titles; edits of the file still show on the next change.
    static IniFileCache settings;
    // The cache is static and keeps the parsed file between calls, so asking for many titles does
    // not parse it each time.
    const IniDocument& ini = settings.Get(DockIniPath());
    const auto title = ini.Find(kTitleSection, Numbered("Title", iconNumber));
    return TextCopyToBuffer(title ? TextFromSettings(*title) : std::string(kDefaultTitle), out,
                            size);
}

}  // namespace ql
