// Whether the engine's pump has anything to do. With no queued event and no running timer a
// pump step changes nothing anyone can see, so the host's loop lets the 10 ms tick sleep until
// the next input instead of waking a hundred times a second for nothing.
#pragma once

namespace ql::x11 {

// A queued event or a running timer (paused timers make no steps).
bool EngineHasWork();

}  // namespace ql::x11
