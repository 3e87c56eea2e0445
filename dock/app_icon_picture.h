// The picture an application's icon gets on the dock: its theme file (PNG, or SVG drawn at the
// dock's size) or, when it has none, a drawn square with the first letter of its name.
#pragma once

#include <string>
#include <string_view>

#include "dock/icon_theme.h"
#include "engine/raster/surface.h"

namespace ql {

// The file's picture, an SVG drawn `size` pixels square (its aspect kept, centred); none when
// it cannot be read or decoded. The caller destroys it.
Surface* AppIconLoad(const IconFile& file, int size);

// A rounded square of a colour chosen by the name, with the name's first character in white.
Surface* AppIconPlaceholder(std::string_view name, int size);

// Writes the picture as an 8-bit RGBA PNG under a temporary name and renames it into place, so
// that no partial file is ever seen under `path`.
bool AppIconWrite(const Surface* picture, const std::string& path);

}  // namespace ql
