// The window's geometry: the layout quantities every dock drawing and the pointer regions work
// from, computed once from the loaded settings and skin (a missing panel piece counts as 0 × 0)
// and read everywhere else.
#pragma once

#include <cstdint>

#include "engine/foundation/geometry.h"

namespace ql {

struct DockGeometry {
    int32_t count;        // N icons
    int32_t restSize;     // m
    int32_t magnified;    // M
    int32_t spread;       // s, odd
    int32_t reach;        // h = (s + 1) / 2 slots
    int32_t extra;        // E, the row's widest growth
    int32_t panelHeight;  // P
    int32_t panelBorder;
    int32_t leftCap;   // Lw
    int32_t rightCap;  // Rw
    int32_t width;     // W
    int32_t height;    // H
    int32_t rowLeft;   // x0, left edge of the resting row
    int32_t rowRight;  // x0 + m × N, exclusive
    int32_t baseline;  // B = H − P / 2, in window coordinates
    Rect16 panelLayer;  // the Panel Layer's place: the bottom P rows
    Rect16 iconLayer;   // the Icon Layer's place: from M rows above the baseline down
};

// The record for the settings and skin loaded now, kept by the loader (config.cpp): it fills
// the record; releasing the skin marks it stale, and the next read computes it again from what
// was set up since (tests that fill the settings by hand).
const DockGeometry& DockGetGeometry();
void DockUpdateGeometry();
void DockForgetGeometry();

}  // namespace ql
