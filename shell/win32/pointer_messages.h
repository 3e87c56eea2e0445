// Which window messages reach the engine as pointer events, and with which coordinates: the
// client coordinates a message carries, each a signed 16-bit value (negative left of or above
// the window while the pointer is captured).
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>

#include "dock/session.h"

namespace ql::win32 {

enum class PointerKind { None, Move, PrimaryDown, PrimaryUp, SecondaryDown };

struct PointerMessage {
    PointerKind kind;
    int32_t x;
    int32_t y;
};

// None for every message that is not forwarded: the secondary release, the middle button, the
// wheel, and all other messages.
PointerMessage DecodePointerMessage(UINT message, LPARAM lParam);

// Hands the event to the dock session. Nothing for None.
void ForwardPointerMessage(const PointerMessage& pointer, DockSession& session);

}  // namespace ql::win32
