#include "dock/config.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "dock/geometry.h"
#include "dock/paths.h"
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
constexpr int32_t kCoordMin = -32768;
constexpr int32_t kCoordMax = 32767;

DockConfig g_config;
DockSkin g_skin;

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
    const auto path = DockJoinFileName(directory, fileName);
    if (!path) return nullptr;
    std::FILE* file = FileOpenRegular(path->c_str());
    if (file == nullptr) return nullptr;
    Surface* surface = nullptr;
    RawImage* raw = RawImageLoadPngWithin(file, limits);
    if (raw != nullptr && SurfaceFromRawImage(&surface, raw) != ResultOk) surface = nullptr;
    RawImageRelease(raw);
    std::fclose(file);
    return surface;
}

Surface* LoadPanelPiece(const std::string& directory, const IniDocument& ini,
                        std::string_view skinSection, std::string_view key) {
    return LoadImage(directory, FindOr(ini, skinSection, key, ""),
                     {kDockMaxPanelPieceSize, kDockMaxPanelPieceSize});
}

// Odd, at least 3 when the icon count allows it, never more than the largest odd count.
int32_t NormaliseSpread(int32_t spread, int32_t iconCount) {
    if (spread % 2 == 0) spread += 1;
    const int32_t t = std::max(spread, 3);
    const int32_t oddCount = iconCount % 2 != 0 ? iconCount : iconCount - 1;
    return t < oddCount ? t : oddCount;
}

int32_t WidthOf(const Surface* s) {
    return s != nullptr ? s->width : 0;
}

int32_t ClampPosition(int64_t value, int32_t extent) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, kCoordMin, kCoordMax - extent));
}

// An edge computed from the work area, moved onto [low, high) where the window fits there: a
// work area smaller than the window must not put the dock out of reach.
int64_t KeptWithin(int64_t edge, int32_t extent, int32_t low, int32_t high) {
    if (int64_t{high} - low < extent) return edge;
    return std::clamp<int64_t>(edge, low, int64_t{high} - extent);
}

void ReadIconSettings(const IniDocument& ini, DockConfig* c) {
    c->iconCount = std::clamp(IniGetInt(ini, kDefine, "IconCount", 10), 1, kDockMaxIcons);
    c->iconMinSize = std::clamp(IniGetInt(ini, kDefine, "IconMinSize", 48), 1, kDockMaxIconSize);
    c->iconMaxSize =
        std::clamp(IniGetInt(ini, kDefine, "IconMaxSize", 96), c->iconMinSize, kDockMaxIconSize);
    c->iconSpread = NormaliseSpread(IniGetInt(ini, kDefine, "IconSpread", 5), c->iconCount);
}

void ReadFontSettings(const IniDocument& ini, DockConfig* c) {
    c->exitIcon = IniGetInt(ini, kDefine, "ExitIcon", 0);
    const auto face = ini.Find(kDefine, "DefaultFont");
    const std::string text = face ? TextFromSettings(*face) : std::string(kDefaultFontFace);
    TextCopyToBuffer(text, c->fontFace, sizeof c->fontFace);
    c->fontSize = std::clamp(IniGetInt(ini, kDefine, "FontSize", 14), 1, kDockMaxFontSize);
    c->fontBold = IniGetInt(ini, kDefine, "FontBold", 0);
}

void LoadIcons(const IniDocument& ini, const std::string& directory, std::string_view skinSection,
               int32_t count, DockSkin* skin) {
    skin->icons = static_cast<Surface**>(MemAlloc(count * static_cast<int32_t>(sizeof(Surface*))));
    if (skin->icons == nullptr) return;
    for (int32_t i = 0; i < count; ++i) skin->icons[i] = nullptr;
    for (int32_t i = 0; i < count; ++i) {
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
    skin->panelLeft = LoadPanelPiece(directory, ini, skinSection, "PanelLeft");
    skin->panelRight = LoadPanelPiece(directory, ini, skinSection, "PanelRight");
    skin->panelMiddle = LoadPanelPiece(directory, ini, skinSection, "PanelMiddle");
    for (Surface* piece : {skin->panelLeft, skin->panelRight, skin->panelMiddle}) {
        if (piece != nullptr) SurfaceSetBlendMode(piece, BlendCopy);
    }
    c->panelHeight = skin->panelMiddle != nullptr ? skin->panelMiddle->height : 0;
    c->panelBorder = std::clamp(c->panelBorder, 0, c->panelHeight);
}


DockGeometry g_geometry{};
bool g_current = false;

DockGeometry ComputeGeometry(const DockConfig& c, const DockSkin& skin) {
    DockGeometry g{};
    g.count = c.iconCount;
    g.restSize = c.iconMinSize;
    g.magnified = c.iconMaxSize;
    g.spread = c.iconSpread;
    g.reach = (c.iconSpread + 1) / 2;
    g.extra = c.extraWidth;
    g.panelHeight = c.panelHeight;
    g.panelBorder = c.panelBorder;
    g.leftCap = WidthOf(skin.panelLeft);
    g.rightCap = WidthOf(skin.panelRight);
    g.width = c.windowWidth;
    g.height = c.windowHeight;
    g.rowLeft = (c.windowWidth - c.iconMinSize * c.iconCount) / 2;
    g.rowRight = g.rowLeft + c.iconMinSize * c.iconCount;
    g.baseline = c.windowHeight - c.panelHeight / 2;
    RectSet(&g.panelLayer, 0, g.height - g.panelHeight, g.width, g.height);
    RectSet(&g.iconLayer, 0, g.baseline - g.magnified, g.width, g.height);
    return g;
}

}  // namespace

DockConfig& DockConfigInstance() {
    return g_config;
}
DockSkin& DockSkinInstance() {
    return g_skin;
}

int32_t DockExtraWidth(int32_t spread, int32_t minSize, int32_t maxSize) {
    const int32_t reach = (spread + 1) / 2;
    int64_t sum = 0;
    for (int32_t i = 0; i < spread; ++i) {
        const int32_t distance = std::abs(i - (reach - 1));
        const int32_t angle = 450 - (450 * distance) / reach;
        sum += static_cast<int64_t>(FixTan(angle)) * (maxSize - minSize);
    }
    return static_cast<int32_t>((sum + 65535) >> 16);
}

DockWindowPlacement DockLoadConfigFrom(const IniDocument& ini, const std::string& directory,
                                       const DockWorkArea& work,
                                       const std::optional<DockWorkArea>& screen) {
    DockSkinRelease();
    DockConfig& c = g_config;
    c = DockConfig{};
    ReadIconSettings(ini, &c);
    ReadFontSettings(ini, &c);

    const int32_t skinNumber = IniParseInt(FindOr(ini, kDefine, "Skin", ""));
    const std::string skinSection = Numbered("Skin", skinNumber);
    LoadIcons(ini, directory, skinSection, c.iconCount, &g_skin);
    c.panelBorder = IniGetInt(ini, skinSection, "PanelBorder", 0);
    LoadPanel(ini, directory, skinSection, &c, &g_skin);

    c.balloonCount =
        std::clamp(IniGetInt(ini, kDefine, "BalloonCount", 0), 0, kDockMaxBalloonFrames);
    g_skin.balloon = LoadImage(directory, FindOr(ini, kDefine, "Balloon", ""),
                               {kDockMaxBalloonWidth, kDockMaxBalloonHeight});
    if (g_skin.balloon != nullptr) SurfaceSetBlendMode(g_skin.balloon, BlendCopy);

    c.windowHeight = c.iconMaxSize + c.panelHeight / 2 + 2 * c.fontSize;
    c.extraWidth = DockExtraWidth(c.iconSpread, c.iconMinSize, c.iconMaxSize);
    c.windowWidth = WidthOf(g_skin.panelLeft) + WidthOf(g_skin.panelRight) +
                    c.iconMinSize * c.iconCount + c.extraWidth;
    if (c.windowWidth % 2 != 0) c.windowWidth += 1;

    c.alwaysOnTop = IniGetInt(ini, kDefine, "AlwaysOnTop", 0);
    c.canMinimize = IniGetInt(ini, kDefine, "CanMinimize", 1);
    c.canMove = IniGetInt(ini, kDefine, "CanMove", 1);

    int64_t centredLeft = work.left + (int64_t{work.right} - c.windowWidth - work.left) / 2;
    int64_t bottomTop = int64_t{work.bottom} - c.windowHeight;
    if (screen) {
        centredLeft = KeptWithin(centredLeft, c.windowWidth, screen->left, screen->right);
        bottomTop = KeptWithin(bottomTop, c.windowHeight, screen->top, screen->bottom);
    }
    const int32_t defaultLeft = ClampPosition(centredLeft, c.windowWidth);
    const int32_t defaultTop = ClampPosition(bottomTop, c.windowHeight);

    DockWindowPlacement placement;
    placement.width = c.windowWidth;
    placement.height = c.windowHeight;
    placement.alwaysOnTop = c.alwaysOnTop;
    placement.left =
        ClampPosition(IniGetInt(ini, kDefine, "LocationLeft", defaultLeft), c.windowWidth);
    placement.top =
        ClampPosition(IniGetInt(ini, kDefine, "LocationTop", defaultTop), c.windowHeight);
    DockUpdateGeometry();
    return placement;
}

void DockLoadConfig(int32_t* width, int32_t* height, int32_t* left, int32_t* top,
                    int32_t* alwaysOnTop) {
    std::string text;
    IniReadFile(DockIniPath(), &text);
    const DockHost& host = DockInstalledHost();
    const DockWindowPlacement p = DockLoadConfigFrom(
        IniDocument(std::move(text)), DockFolder(), host.WorkArea(), host.ScreenArea());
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
    g_skin = DockSkin{};
    DockForgetGeometry();
}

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
    const IniDocument& ini = settings.Get(DockIniPath());
    const auto title = ini.Find(kTitleSection, Numbered("Title", iconNumber));
    return TextCopyToBuffer(title ? TextFromSettings(*title) : std::string(kDefaultTitle), out,
                            size);
}

}  // namespace ql
