// The application icon's picture, painted with the skin painter. Every size is painted at its
// own scale rather than resampled from a larger one, so that small sizes stay sharp.
#pragma once

#include "engine/raster/surface.h"

namespace ql::skin {

// A new side × side Surface holding the icon, or none when it cannot be created.
Surface* PaintAppIcon(int side);

}  // namespace ql::skin
