/*
 * Draws and runs the tray icon's menu and tooltip. Each paints its text into an off-screen Surface
 * and hands that to a PopupWindow, keeping the picture so that it can be redrawn. Opening the menu
 * measures, paints, shows and then grabs input; after that HandleEvent turns positions into items
 * and returns the chosen command, with the menu already closed. Painting and hit testing share one
 * layout, a one-pixel frame around rows of equal height, and must change together. Menu and
 * tooltip also share one font, created on first use.
 */
#include "shell/x11/x11_menu.h"

#include <X11/keysym.h>

#include <algorithm>

#include "dock/config.h"
#include "dock/text_render.h"
#include "shell/x11/x11_tray.h"

namespace ql::x11 {
namespace {

constexpr int kCellHeight = 16;
constexpr int kPaddingX = 20;
constexpr int kPaddingY = 5;
constexpr Pixel kMenuBackground = 0xFFF2F2F2;
constexpr Pixel kMenuBorder = 0xFF8A8A8A;
constexpr Pixel kMenuText = 0xFF1E1E1E;
constexpr Pixel kMenuDisabledText = 0xFFA0A0A0;
constexpr Pixel kMenuHighlight = 0xFF3A70C8;
constexpr Pixel kMenuHighlightText = 0xFFFFFFFF;
constexpr Pixel kTooltipBackground = 0xFFFFFFE1;
constexpr Pixel kTooltipText = 0xFF000000;
constexpr long kMenuEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                             LeaveWindowMask | KeyPressMask;

// The order matters: Render and HandleEvent take index 0 as the item that can be disabled, and
// HandleEvent reads the other as Exit. kItemCount must match.
constexpr const char* kItems[] = {kMenuPortal, kMenuExit};
constexpr int kItemCount = 2;

TextFont* g_font = nullptr;
// Remembers the attempt, not its success, so a font that could not be created is not tried again
// on every call.
bool g_fontTried = false;

int TextWidth(const char* text) {
    int32_t width = 0;
    int32_t height = 0;
    if (PopupFont() != nullptr) TextMeasure(PopupFont(), text, &width, &height);
    return width;
}

void FrameRect(Surface* s, Pixel colour) {
    Rect16 edge;
    RectSet(&edge, 0, 0, s->width, 1);
    SurfaceFillRect(s, &edge, colour);
    RectSet(&edge, 0, s->height - 1, s->width, s->height);
    SurfaceFillRect(s, &edge, colour);
    RectSet(&edge, 0, 0, 1, s->height);
    SurfaceFillRect(s, &edge, colour);
    RectSet(&edge, s->width - 1, 0, s->width, s->height);
    SurfaceFillRect(s, &edge, colour);
}

}  // namespace

TextFont* PopupFont() {
    if (!g_fontTried) {
        g_fontTried = true;
        g_font = TextFontCreate(DockConfigInstance().fontFace, kCellHeight, false);
    }
    return g_font;
}

void PopupFontRelease() {
    if (g_font != nullptr) TextFontDestroy(g_font);
    g_font = nullptr;
    // Lets a later PopupFont call create the font anew instead of returning null for good.
    g_fontTried = false;
}

TrayMenu::TrayMenu(Connection& connection)
    : c_(connection), popup_(connection, kMenuTitle, connection.atoms.netWmWindowTypePopupMenu) {}

TrayMenu::~TrayMenu() {
    Close();
}

void TrayMenu::Open(const DockWorkArea& icon, int rootX, bool portalEnabled) {
    // Gives up the previous picture and grabs first, since the creation below reuses picture_.
    Close();
    portalEnabled_ = portalEnabled;
    hovered_ = -1;
    itemHeight_ = kCellHeight + 2 * kPaddingY;
    int width = 0;
    for (const char* item : kItems) width = std::max(width, TextWidth(item));
    // Adds padding on both sides and the frame: a widest text of 56 gives 98. Two rows of 26 with
    // the frame give a height of 54.
    width += 2 * kPaddingX + 2;
    const int height = kItemCount * itemHeight_ + 2;
    if (SurfaceCreate(&picture_, width, height) != 0) return;
    Render();
    const DockWorkArea screen{0, 0, DisplayWidth(c_.x, c_.screen),
                              DisplayHeight(c_.x, c_.screen)};
    const PopupOrigin origin = MenuOrigin(icon, rootX, width, height, screen);
    popup_.Show(origin.x, origin.y, picture_, kMenuEvents);
    // X refuses a grab on a window that is not viewable, so the grabs follow Show. With owner
    // events on, presses over this program's other windows are reported to those windows, which is
    // why ItemAt checks the window too.
    XGrabPointer(c_.x, popup_.Id(), True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XGrabKeyboard(c_.x, popup_.Id(), True, GrabModeAsync, GrabModeAsync, CurrentTime);
}

void TrayMenu::Close() {
    // Closing an already closed menu, as Open and the destructor may do, must not end a pointer
    // grab held elsewhere on this connection.
    if (popup_.Shown()) {
        XUngrabPointer(c_.x, CurrentTime);
        XUngrabKeyboard(c_.x, CurrentTime);
    }
    popup_.Hide();
    if (picture_ != nullptr) SurfaceDestroy(picture_);
    picture_ = nullptr;
}

int TrayMenu::ItemAt(Window window, int x, int y) const {
    if (!popup_.Owns(window) || picture_ == nullptr) return -1;
    if (x < 1 || x >= picture_->width - 1 || y < 1 || y >= picture_->height - 1) return -1;
    // The frame was excluded above, so y 1 to 26 is item 0 and 27 to 52 is item 1.
    return (y - 1) / itemHeight_;
}

void TrayMenu::Render() {
    SurfaceFillRect(picture_, nullptr, kMenuBackground);
    FrameRect(picture_, kMenuBorder);
    for (int i = 0; i < kItemCount; ++i) {
        const bool enabled = i != 0 || portalEnabled_;
        const bool lit = enabled && i == hovered_;
        const int top = 1 + i * itemHeight_;
        if (lit) {
            Rect16 band;
            RectSet(&band, 1, top, picture_->width - 1, top + itemHeight_);
            SurfaceFillRect(picture_, &band, kMenuHighlight);
        }
        const Pixel colour = !enabled ? kMenuDisabledText : lit ? kMenuHighlightText : kMenuText;
        PaintText(picture_, PopupFont(), kItems[i], 1 + kPaddingX, top + kPaddingY, colour);
    }
}

TrayMenu::Command TrayMenu::HandleEvent(const XEvent& event) {
    if (!IsOpen()) return Command::Nothing;
    switch (event.type) {
        case Expose:
            if (popup_.Owns(event.xexpose.window)) popup_.Redraw(picture_);
            return Command::Nothing;
        case MotionNotify: {
            const int item = ItemAt(event.xmotion.window, event.xmotion.x, event.xmotion.y);
            // Repaints only when the item under the pointer changes; moving off the items gives -1
            // and clears the highlight.
            if (item != hovered_) {
                hovered_ = item;
                Render();
                popup_.Redraw(picture_);
            }
            return Command::Nothing;
        }
        case ButtonPress:
            // A press on the frame counts as outside too. A press on an item does nothing yet,
            // because the choice is made on release.
            if (ItemAt(event.xbutton.window, event.xbutton.x, event.xbutton.y) < 0) Close();
            return Command::Nothing;
        case ButtonRelease: {
            const int item = ItemAt(event.xbutton.window, event.xbutton.x, event.xbutton.y);
            if (item == 0 && !portalEnabled_) return Command::Nothing;  // disabled: stays open
            if (item < 0) return Command::Nothing;
            // The item is looked up before this, since Close destroys the picture that ItemAt
            // measures against.
            Close();
            return item == 0 ? Command::Portal : Command::Exit;
        }
        case KeyPress:
            if (XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0) == XK_Escape) Close();
            return Command::Nothing;
        default:
            return Command::Nothing;
    }
}

TrayTooltip::TrayTooltip(Connection& connection)
    : popup_(connection, kTrayTooltip, connection.atoms.netWmWindowTypeTooltip) {}

TrayTooltip::~TrayTooltip() {
    Hide();
}

void TrayTooltip::Show(int rootX, int rootY) {
    Hide();
    // Padding of 6 at the sides and 3 above and below, plus the frame, which puts the text at (7,
    // 4).
    const int width = TextWidth(kTrayTooltip) + 2 * 6 + 2;
    const int height = kCellHeight + 2 * 3 + 2;
    if (SurfaceCreate(&picture_, width, height) != 0) return;
    SurfaceFillRect(picture_, nullptr, kTooltipBackground);
    FrameRect(picture_, kTooltipText);
    PaintText(picture_, PopupFont(), kTrayTooltip, 7, 4, kTooltipText);
    popup_.Show(rootX + 8, rootY + 16, picture_, NoEventMask);
}

void TrayTooltip::Hide() {
    popup_.Hide();
    if (picture_ != nullptr) SurfaceDestroy(picture_);
    picture_ = nullptr;
}

void TrayTooltip::Repaint() {
    // Hide clears the picture, so a late repaint request for a hidden tooltip does nothing.
    if (picture_ != nullptr) popup_.Redraw(picture_);
}

}  // namespace ql::x11
