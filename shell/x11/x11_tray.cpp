/*
 * Runs the icon's window from the request to the tray manager until its removal or loss. Add
 * creates the window and sends the request; embedding is confirmed later, when HandleEvent sees
 * the window reparented. Exposure and size changes lead to Draw, which builds the picture in
 * memory, cuts the window to its shape and sends the pixels. The state shared by these steps is
 * the window, its last known size and whether it has been embedded.
 */
#include "shell/x11/x11_tray.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <vector>

#include "engine/raster/blit.h"
#include "shell/app_icon/app_icon.h"
#include "shell/posix/posix_alpha_shape.h"
#include "shell/posix/posix_timer.h"

namespace ql::x11 {
namespace {

constexpr long kSystemTrayRequestDock = 0;
constexpr unsigned long kXembedMapped = 1;
// The size holds until the server reports another in a ConfigureNotify.
constexpr int kInitialSize = 24;
constexpr int kMinimumSize = 22;
// Without a compositor the tray shows a pixel or not: the icon keeps its more opaque half.
constexpr uint8_t kShownAlpha = 128;
// Fills the icon's square when no icon image could be made; it is fully opaque, so it passes the
// alpha threshold.
constexpr Pixel kPlainIcon = 0xFF3A70C8;

}  // namespace

TrayIcon::~TrayIcon() {
    Remove();
    if (image_ != nullptr) SurfaceDestroy(image_);
}

bool TrayIcon::ManagerPresent() const {
    return XGetSelectionOwner(c_.x, c_.atoms.traySelection) != None;
}

// Calling it again while a window exists sends no second request. True means the request went out,
// not that the icon is embedded: EmbedDeadline bounds that wait.
bool TrayIcon::Add() {
    if (Shown()) return true;
    const Window manager = XGetSelectionOwner(c_.x, c_.atoms.traySelection);
    if (manager == None) return false;

    XSetWindowAttributes attributes{};
    // The tray's own background shows through wherever nothing is drawn. This needs the same depth
    // as the parent, which CopyFromParent gives on the root.
    attributes.background_pixmap = ParentRelative;
    // StructureNotifyMask brings the resize, reparent and destroy events that HandleEvent relies
    // on.
    attributes.event_mask = ExposureMask | ButtonPressMask | StructureNotifyMask |
                            EnterWindowMask | LeaveWindowMask;
    window_ = XCreateWindow(c_.x, c_.root, 0, 0, kInitialSize, kInitialSize, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    width_ = kInitialSize;
    height_ = kInitialSize;
    embedded_ = false;
    addedMs_ = posix::MonotonicMs();
    // Embedders size the icon from its minimum size (1 × 1 without one).
    XSizeHints size{};
    size.flags = PMinSize;
    size.min_width = kMinimumSize;
    size.min_height = kMinimumSize;
    XSetWMNormalHints(c_.x, window_, &size);
    SetWindowName(c_, window_, kTrayTooltip);
    SetWindowClass(c_, window_, "quenlow-tray");
    // Protocol version, then flags. The window is never mapped here; the mapped flag asks the
    // embedder to do it. Xlib takes format 32 data as longs, even where these have 64 bits.
    const unsigned long info[2] = {0, kXembedMapped};
    XChangeProperty(c_.x, window_, c_.atoms.xembedInfo, c_.atoms.xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);

    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = manager;
    request.xclient.message_type = c_.atoms.trayOpcode;
    request.xclient.format = 32;
    request.xclient.data.l[0] = CurrentTime;
    request.xclient.data.l[1] = kSystemTrayRequestDock;
    request.xclient.data.l[2] = static_cast<long>(window_);
    // The manager may vanish between the owner query and the send; the trap catches the resulting
    // X error and the new window is taken down again.
    ErrorTrap trap(c_.x);
    XSendEvent(c_.x, manager, False, NoEventMask, &request);
    if (trap.Failed()) {
        Remove();
        return false;
    }
    return true;
}

std::optional<int64_t> TrayIcon::EmbedDeadline() const {
    if (!Shown() || embedded_) return std::nullopt;
    return addedMs_ + kTrayEmbedWaitMs;
}

// Clearing the window id also means that the DestroyNotify caused here no longer matches and is
// not reported as a loss.
void TrayIcon::Remove() {
    if (window_ == None) return;
    // The manager drops an embedded window that is destroyed.
    XDestroyWindow(c_.x, window_);
    window_ = None;
}

TrayIcon::Press TrayIcon::HandleEvent(const XEvent& event) {
    Press press;
    switch (event.type) {
        case Expose:
            // Exposures come in series; count is 0 on the last, so one series costs one drawing.
            if (event.xexpose.count == 0) Draw();
            break;
        case ConfigureNotify:
            // Anyone can send a configure event; only the server's tells the real size.
            if (event.xconfigure.send_event) break;
            if (event.xconfigure.width != width_ || event.xconfigure.height != height_) {
                width_ = event.xconfigure.width;
                height_ = event.xconfigure.height;
                Draw();
            }
            break;
        case ReparentNotify:
            if (event.xreparent.window != window_) break;
            // Into the tray's socket; back to the root when the tray lets go of it.
            if (event.xreparent.parent != c_.root) {
                // From here on EmbedDeadline gives no time, and a return to the root counts as a
                // loss.
                embedded_ = true;
            } else if (embedded_) {
                // The window still exists in this case, so Shown stays true until the caller calls
                // Remove.
                press.action = Action::Lost;
            }
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window != window_) break;
            window_ = None;  // destroyed by another client: nothing left to remove
            press.action = Action::Lost;
            break;
        case ButtonPress:
            press.rootX = event.xbutton.x_root;
            press.rootY = event.xbutton.y_root;
            // Other buttons, the wheel's among them, keep Action::Nothing although the position is
            // filled in.
            if (event.xbutton.button == Button1) press.action = Action::LeftPress;
            if (event.xbutton.button == Button3) press.action = Action::RightPress;
            break;
        case EnterNotify:
            press.action = Action::Enter;
            break;
        case LeaveNotify:
            press.action = Action::Leave;
            break;
        default:
            break;
    }
    return press;
}

void TrayIcon::Draw() {
    // The upper limit also keeps the coordinates and sizes within the 16-bit fields of XRectangle
    // below.
    if (window_ == None || width_ <= 0 || height_ <= 0 || width_ > 1024 || height_ > 1024) return;
    Surface* picture = nullptr;
    if (SurfaceCreate(&picture, width_, height_) != 0) return;
    SurfaceClear(picture, nullptr);
    const int side = std::min(width_, height_);
    Rect16 box;
    // The largest centred square: a 40 × 24 window has side 24 and a box from 8 to 32 across and 0
    // to 24 down.
    RectSet(&box, (width_ - side) / 2, (height_ - side) / 2, (width_ + side) / 2,
            (height_ + side) / 2);
    // The image is made anew only when the side changes; after a failed creation the next drawing
    // tries again.
    if (image_ == nullptr || image_->width != side) {
        if (image_ != nullptr) SurfaceDestroy(image_);
        image_ = AppIconCreate(side);
        if (image_ != nullptr) SurfaceSetBlendMode(image_, BlendCopy);
    }
    if (image_ != nullptr) {
        SurfaceBlit(picture, image_, &box, nullptr);
    } else {
        SurfaceFillRect(picture, &box, kPlainIcon);
    }

    const std::vector<posix::ShapeRect> runs =
        posix::AlphaShapeRects(picture->pixels, width_, 0, 0, width_, height_, kShownAlpha);
    std::vector<XRectangle> rects;
    for (const posix::ShapeRect& r : runs) {
        rects.push_back({static_cast<short>(r.x), static_cast<short>(r.y),
                         static_cast<unsigned short>(r.width),
                         static_cast<unsigned short>(r.height)});
    }
    if (c_.hasShape) {
        // ShapeSet replaces the shape of the previous drawing. YXBanded promises the server
        // rectangles sorted by row and then column, so the order of the runs must be kept.
        XShapeCombineRectangles(c_.x, window_, ShapeBounding, 0, 0, rects.data(),
                                static_cast<int>(rects.size()), ShapeSet, YXBanded);
    }

    Visual* visual = DefaultVisual(c_.x, c_.screen);
    // The image wraps the picture's pixels without copying them, at four bytes a pixel and no
    // padding between rows.
    XImage* image = XCreateImage(c_.x, visual, DefaultDepth(c_.x, c_.screen), ZPixmap, 0,
                                 reinterpret_cast<char*>(picture->pixels),
                                 static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                                 32, width_ * 4);
    // On a screen with another pixel size nothing is sent, and the window keeps its background
    // within the shape.
    if (image != nullptr && image->bits_per_pixel == 32) {
        image->byte_order = LSBFirst;
        GC gc = XCreateGC(c_.x, window_, 0, nullptr);
        XPutImage(c_.x, window_, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width_),
                  static_cast<unsigned>(height_));
        XFreeGC(c_.x, gc);
    }
    if (image != nullptr) {
        // XDestroyImage would free the data too, but the pixels belong to the picture, which is
        // destroyed next.
        image->data = nullptr;
        XDestroyImage(image);
    }
    SurfaceDestroy(picture);
}

}  // namespace ql::x11
