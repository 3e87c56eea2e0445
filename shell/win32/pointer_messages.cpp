#include "shell/win32/pointer_messages.h"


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

void ForwardPointerMessage(const PointerMessage& pointer, DockSession& session) {
    switch (pointer.kind) {
        case PointerKind::Move:
            session.PointerMove(pointer.x, pointer.y);
            break;
        case PointerKind::PrimaryDown:
            session.PointerDown(pointer.x, pointer.y);
            break;
        case PointerKind::PrimaryUp:
            session.PointerUp(pointer.x, pointer.y);
            break;
        case PointerKind::SecondaryDown:
            session.SecondaryDown(pointer.x, pointer.y);
            break;
        case PointerKind::None:
            break;
    }
}

}  // namespace ql::win32
