/*
 * Carries mouse messages to the engine in two steps: decoding turns a message into a small value,
 * and posting picks the engine call for its kind. Between them the caller can use the same value,
 * as the window procedure does to remember the last move.
 */
#include "shell/win32/pointer_messages.h"

#include "engine/runtime/engine.h"

namespace ql::win32 {

PointerMessage DecodePointerMessage(UINT message, LPARAM lParam) {
    // The cast restores the sign that LOWORD drops: a low word of 0xFFFB becomes -5, not 65531.
    const int32_t x = static_cast<int16_t>(LOWORD(lParam));
    const int32_t y = static_cast<int16_t>(HIWORD(lParam));
    switch (message) {
        case WM_MOUSEMOVE:
            return {PointerKind::Move, x, y};
        case WM_LBUTTONDOWN:
            return {PointerKind::PrimaryDown, x, y};
        case WM_LBUTTONUP:
            return {PointerKind::PrimaryUp, x, y};
        case WM_RBUTTONDOWN:
            return {PointerKind::SecondaryDown, x, y};
        default:
            return {PointerKind::None, 0, 0};
    }
}

void PostPointerMessage(const PointerMessage& pointer) {
    switch (pointer.kind) {
        case PointerKind::Move:
            EnginePostPointerMove(pointer.x, pointer.y);
            break;
        case PointerKind::PrimaryDown:
            EnginePostPointerDown(pointer.x, pointer.y);
            break;
        case PointerKind::PrimaryUp:
            EnginePostPointerUp(pointer.x, pointer.y);
            break;
        case PointerKind::SecondaryDown:
            EnginePostSecondaryDown(pointer.x, pointer.y);
            break;
        case PointerKind::None:
            break;
    }
}

}  // namespace ql::win32
