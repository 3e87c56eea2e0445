// The hovered icon's title: white text with a dark halo on the Text Layer, centred above the
// icon's resting slot, faded out when the pointer leaves the row.
#pragma once

#include <cstdint>

namespace ql {

struct AnimTimer;

void DockInitTitle();
void DockRenderTitle();
// 1 shows the title at full opacity; anything else starts the fade.
void DockShowTitle(int32_t show);
void DockPlaceTitle();
void DockTitleFadeStep(AnimTimer* timer, uintptr_t userData);

// Gives back the text buffer, the font, the Text Layer and the fade timer (scene release).
void DockReleaseTitle();

}  // namespace ql
