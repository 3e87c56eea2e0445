// The dock's runtime record and its states: one instance for the process, every field zero or
// null until the scene is built.
#pragma once

#include <cstdint>

#include "engine/foundation/geometry.h"
#include "engine/raster/surface.h"

namespace ql {

struct Layer;
struct AnimTimer;
struct TextFont;

enum DockState : int32_t {
    Starting = 0,        // before the scene is built; all input ignored
    Rising = 1,          // the icons rise out of the panel
    ZoomingIn = 2,       // the magnification grows around the pointer
    ZoomingOut = 3,      // the magnification shrinks back to rest
    Resting = 4,         // at rest; also while hidden in the notification area
    Magnified = 5,       // the magnified row follows the pointer
    ExitZoomingOut = 6,  // the magnification shrinks before the exit sequence
    Exiting = 7,         // the row collapses, then the balloon strip plays
    Dragging = 10,       // the window follows the pointer
    Minimizing = 11,     // the icons sink into the panel, then the dock hides
};

struct DockContext {
    Surface** restIcons;  // iconCount sharpened m × m resting copies
    Layer* panelLayer;
    Layer* iconLayer;
    Layer* textLayer;
    int32_t lastPanelWidth;
    int32_t lastPanelX;
    Fixed pointerPos;  // along the resting row in slots; 0 also means no hovered icon
    int32_t pressed;   // 1 while the primary button is held on the hovered icon
    DockState state;
    int32_t dragAnchorX;
    int32_t dragAnchorY;
    uint32_t* titleBits;  // the title text buffer, top-down rows of the box width
    TextFont* titleFont;
    AnimTimer* titleFadeTimer;
};

DockContext& DockContextInstance();

}  // namespace ql
