// The dock's settings and images: read once from the settings file when the host creates its
// window, before the engine starts, and kept until the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "dock/host.h"
#include "dock/ini_file.h"
#include "engine/raster/surface.h"

namespace ql {

// Ranges the loader holds settings to, so that every combination gives a window inside 16-bit
// coordinates and bounded allocations.
inline constexpr int32_t kDockMaxIcons = 64;
inline constexpr int32_t kDockMaxIconSize = 256;
inline constexpr int32_t kDockMaxFontSize = 128;
inline constexpr int32_t kDockMaxBalloonFrames = 256;

// The magnification weight multiplies the pointer's distance from a slot (16.16 slots, below
// the reach h = (s + 1) / 2) by 450 in 32 bits. The spread is clamped to the largest odd number
// not above the icon count, so the icon limit bounds the reach, and the reach bounds that
// product.
inline constexpr int32_t kDockMaxReach = 32;
static_assert(((kDockMaxIcons % 2 != 0 ? kDockMaxIcons : kDockMaxIcons - 1) + 1) / 2 <=
                  kDockMaxReach,
              "the icon limit lets the spread's reach exceed its bound");
static_assert(int64_t{kDockMaxReach} * 65536 * 450 <= INT32_MAX,
              "the weight's distance product no longer fits 32 bits");

// Images larger than these, in either direction, are refused before decoding, as if their
// files were missing. Together they bound the images of the largest skin to 144 MiB of
// pixels: 64 icons of 512 x 512, three panel pieces of 2048 x 2048 and a balloon strip of
// 512 x 16384, 4 bytes a pixel.
inline constexpr int32_t kDockMaxIconImageSize = 512;
inline constexpr int32_t kDockMaxPanelPieceSize = 2048;
inline constexpr int32_t kDockMaxBalloonWidth = 512;
inline constexpr int32_t kDockMaxBalloonHeight = 16384;

inline constexpr size_t kDockTextBytes = 255;  // text buffers, terminator included

struct DockConfig {
    int32_t iconCount;
    int32_t iconMinSize;
    int32_t iconMaxSize;
    int32_t iconSpread;
    int32_t exitIcon;
    char fontFace[kDockTextBytes];
    int32_t fontSize;
    int32_t fontBold;
    int32_t panelBorder;
    int32_t balloonCount;
    int32_t alwaysOnTop;
    int32_t canMinimize;
    int32_t canMove;
    int32_t panelHeight;
    int32_t extraWidth;
    int32_t windowWidth;
    int32_t windowHeight;
    int32_t scale;  // the scale every size above was multiplied by, in quarters (4 is 1.0)
};

// Every Surface is owned here; a null entry is an image that could not be loaded, which the
// dock treats as having size 0 and draws nothing for.
struct DockSkin {
    Surface** icons;  // iconCount entries
    Surface* panelLeft;
    Surface* panelRight;
    Surface* panelMiddle;
    Surface* balloon;
};

// What the loader hands back to the host.
struct DockWindowPlacement {
    int32_t width;
    int32_t height;
    int32_t left;
    int32_t top;
    int32_t alwaysOnTop;
};

DockConfig& DockConfigInstance();
DockSkin& DockSkinInstance();

// Reads the settings file beside the executable, loads every image and returns the window's
// size, place and the "AlwaysOnTop" value. The work area comes from the installed host.
void DockLoadConfig(int32_t* width, int32_t* height, int32_t* left, int32_t* top,
                    int32_t* alwaysOnTop);

// The loader on settings already read, for the dock on `monitor`; image file names are joined
// to `directory`. Images a previous load left are released first. Icon sizes, the panel's
// border, the font size, the panel pieces and the balloon are taken at the dock's scale
// (dock/scale.h); the icon sizes are then reduced to keep the window within the work area's
// width (dock/fit.h). A place computed from the work area is kept on the monitor's `screen`,
// when given, wherever the window fits on it; a stored place is taken as it is.
DockWindowPlacement DockLoadConfigOnMonitor(const IniDocument& settings,
                                            const std::string& directory,
                                            const DockMonitor& monitor);
// The same where the system gives no scale.
DockWindowPlacement DockLoadConfigFrom(const IniDocument& settings, const std::string& directory,
                                       const DockWorkArea& workArea,
                                       const std::optional<DockWorkArea>& screen = std::nullopt);

// Where the window of the loaded size goes on `monitor` after the desktop's monitors changed:
// the position stored in the settings when the window's centre lies in the monitor's work
// area, else the default place there (centred on its bottom edge).
DockPoint DockPlaceOnFrom(const IniDocument& settings, const DockMonitor& monitor);
DockPoint DockPlaceOn(const DockMonitor& monitor);  // with the settings file as it is now

// The scale a load would choose now, with the system's scale in quarters (dock/scale.h).
int32_t DockScaleNow(int32_t systemQuarters);

// Destroys the skin's Surfaces and its icon array (tests and tools that load more than once).
void DockSkinRelease();

// The magnification's widest growth of the row, in whole pixels, for a spread s (odd) and sizes
// m and M.
int32_t DockExtraWidth(int32_t spread, int32_t minSize, int32_t maxSize);

// The title of the 1-based icon number in this build's text form, or the default title. The
// settings file is read again only when it changed (IniFileCache).
size_t DockReadTitle(int32_t iconNumber, char* out, size_t size);

}  // namespace ql
