// Where the FrameBuffer may hold anything but the background, row by row, as composition left
// it: the compositor's clears skip what holds the background already, and a host that
// premultiplies the frame skips what is transparent (SceneFrameRowExtent, compose.h). The
// compositor's own record: hosts ask through compose.h. Known only for a FrameBuffer the engine
// owns, from the first recomposition of the whole frame on, until someone is handed the frame
// to write (EngineFrameBuffer) or draws into it past composition (DrawBitmapLayer).
#pragma once

#include <cstdint>

#include "engine/foundation/geometry.h"
#include "engine/raster/surface.h"

namespace ql {

// Sizes the record for the frame's rows; nothing is known afterwards.
void FrameExtentsReset(int32_t height);
// The frame may have been written past composition: nothing is known until the next
// recomposition of the whole frame.
void FrameExtentsForget();

// The columns of row y outside which the frame holds the background: the whole row while
// nothing is known, none for a row outside the frame.
RowExtent FrameBackgroundExtent(int32_t y);

// After composition has drawn R (inside the frame) from the current layers: the extents of
// R's rows become what the layers drawn there may have left, joined to what lies beside R, and
// to what R held before when `keptOld` (composition may have left some of R as it was).
void FrameExtentsAfterRedraw(const Rect16& r, bool keptOld);

}  // namespace ql
