// Pointer messages as the host forwards them: signed 16-bit client coordinates, and only the
// primary press and release, the secondary press and moves.
#include <gtest/gtest.h>

#include "shell/win32/pointer_messages.h"

namespace ql::win32 {
namespace {

// Packs coordinates as mouse messages carry them and checks what DecodePointerMessage makes of
// each message, with no window involved. Point narrows both values to 16 bits first, so a negative
// x cannot spill into the half that holds y: Point(-5, -12) gives 0xFFF4FFFB in the low 32 bits.
LPARAM Point(int x, int y) {
    return static_cast<LPARAM>(static_cast<uint16_t>(x) |
                               static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

TEST(PointerMessages, ForwardedMessagesCarrySignedClientCoordinates) {
    struct Case {
        UINT message;
        LPARAM lParam;
        PointerKind kind;
        int32_t x, y;
    };
    // Negative values show that each half is sign-extended; otherwise -5 would come back as 65531.
    // The pair 32767, -32768 covers both ends of the range.
    const Case cases[] = {
        {WM_MOUSEMOVE, Point(85, 76), PointerKind::Move, 85, 76},
        {WM_MOUSEMOVE, Point(-5, -12), PointerKind::Move, -5, -12},  // left of and above
        {WM_MOUSEMOVE, Point(32767, -32768), PointerKind::Move, 32767, -32768},
        {WM_LBUTTONDOWN, Point(300, 124), PointerKind::PrimaryDown, 300, 124},
        {WM_LBUTTONUP, Point(-1, 200), PointerKind::PrimaryUp, -1, 200},
        {WM_RBUTTONDOWN, Point(300, 140), PointerKind::SecondaryDown, 300, 140},
    };
    for (const Case& c : cases) {
        const PointerMessage p = DecodePointerMessage(c.message, c.lParam);
        EXPECT_EQ(p.kind, c.kind) << c.message;
        EXPECT_EQ(p.x, c.x) << c.message;
        EXPECT_EQ(p.y, c.y) << c.message;
    }
}

TEST(PointerMessages, OtherButtonsTheWheelAndTheSecondaryReleaseAreNotForwarded) {
    for (const UINT message : {UINT{WM_RBUTTONUP}, UINT{WM_MBUTTONDOWN}, UINT{WM_MBUTTONUP},
                               UINT{WM_MOUSEWHEEL}, UINT{WM_LBUTTONDBLCLK}, UINT{WM_RBUTTONDBLCLK},
                               UINT{WM_XBUTTONDOWN}, UINT{WM_NCMOUSEMOVE}, UINT{WM_KEYDOWN}}) {
        // Only the kind is checked: the coordinates of a message that is not forwarded are left
        // open.
        EXPECT_EQ(DecodePointerMessage(message, Point(10, 10)).kind, PointerKind::None) << message;
    }
}

}  // namespace
}  // namespace ql::win32
