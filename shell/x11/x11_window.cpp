/*
 * Keeps one bitmap of the whole window and brings it to the X server through a window of either
 * form. Create makes the bitmap once and a window around it; SetForm replaces only the window, so
 * the bitmap, place, icon and shown state carry over. Present is the main path: it updates rows of
 * bits_ from the frame, derives the shape from their alpha, sends the shape if needed and then the
 * pixels. In the form without ARGB the wallpaper crop must match the window's place before
 * blending, so Move, Configured and WallpaperChanged read it again and present the remembered
 * frame whole.
 */
#include "shell/x11/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/raster/premultiply.h"
#include "engine/raster/premultiply_over.h"
#include "engine/scene/compose.h"
#include "shell/posix/posix_alpha_shape.h"

namespace ql::x11 {
namespace {

constexpr long kWindowEvents =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;

// The bits the window-manager hint of the Motif toolkit carries: decorations only, none.
struct MotifHints {
    // The fields are longs because Xlib takes format 32 property data as longs. SetProperties
    // sends exactly five of them, so the count there must follow this struct.
    unsigned long flags = 2;  // decorations field valid
    unsigned long functions = 0;
    unsigned long decorations = 0;
    long inputMode = 0;
    unsigned long status = 0;
};

// The bitmap's rows follow each other without padding, so an image can share it only if its rows
// are exactly as long: 600 pixels need 2400 bytes per line.
bool PixelsFit(const XImage* image, int32_t width) {
    return image != nullptr && image->bits_per_pixel == 32 && image->bytes_per_line == width * 4;
}

void SetAtomList(const Connection& c, Window window, Atom property, const Atom* atoms, int n) {
    XChangeProperty(c.x, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms), n);
}

void SetCardinal(const Connection& c, Window window, Atom property, unsigned long value) {
    XChangeProperty(c.x, window, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
}

}  // namespace

// The window goes first, as its image header still refers to the segment. Then the server and this
// process each drop their own attachment, the last of which frees the memory.
DockWindow::~DockWindow() {
    DestroyWindow();
    if (useShm_) {
        XShmDetach(c_.x, &shm_);
        shmdt(shm_.shmaddr);
    }
}

// The bitmap must exist before the window, because CreateWindow points its image at bits_ and
// takes the first shape from it. A failed ARGB attempt falls back to the default visual.
bool DockWindow::Create(const DockWindowPlace& place, bool alwaysOnTop, bool argb) {
    place_ = place;
    alwaysOnTop_ = alwaysOnTop;
    if (!CreateBitmap()) return false;
    wallpaper_.Watch();
    if (argb && CreateWindow(true)) return true;
    return CreateWindow(false);
}

// Any failure on the shared memory path falls through to a heap bitmap of the same size, after
// which drawing goes through XPutImage instead of XShmPutImage.
bool DockWindow::CreateBitmap() {
    const size_t count = static_cast<size_t>(place_.width) * static_cast<size_t>(place_.height);
    rows_.Reset(place_.width, place_.height);  // either bitmap starts all zero
    if (c_.hasShm) {
        shm_.shmid = shmget(IPC_PRIVATE, count * sizeof(Pixel), IPC_CREAT | 0600);
        if (shm_.shmid >= 0) {
            void* address = shmat(shm_.shmid, nullptr, 0);
            shm_.shmaddr = static_cast<char*>(address);
            shm_.readOnly = True;
            bool attached = false;
            // shmat reports failure as the address -1, not as null.
            if (address != reinterpret_cast<void*>(-1)) {
                ErrorTrap trap(c_.x);
                XShmAttach(c_.x, &shm_);
                attached = !trap.Failed();
                if (!attached) shmdt(address);
            }
            // Marked for removal now, the segment goes away with the last detach, also when
            // the process is killed.
            shmctl(shm_.shmid, IPC_RMID, nullptr);
            if (attached) {
                useShm_ = true;
                bits_ = reinterpret_cast<Pixel*>(address);
                std::memset(bits_, 0, count * sizeof(Pixel));
                return true;
            }
        }
    }
    heapBits_.assign(count, 0);
    bits_ = heapBits_.data();
    return true;
}

// Everything that can be refused is checked before the first server resource is made, so a false
// result leaves no window behind and the members unchanged. SetForm relies on this to try the
// other form next.
bool DockWindow::CreateWindow(bool argb) {
    XVisualInfo info{};
    Visual* visual = DefaultVisual(c_.x, c_.screen);
    int depth = DefaultDepth(c_.x, c_.screen);
    if (argb) {
        if (!XMatchVisualInfo(c_.x, c_.screen, 32, TrueColor, &info)) return false;
        visual = info.visual;
        depth = 32;
    } else if (depth != 24 || visual->c_class != TrueColor) {
        return false;
    }
    const auto width = static_cast<unsigned>(place_.width);
    const auto height = static_cast<unsigned>(place_.height);

    XImage* image = nullptr;
    if (useShm_) {
        image = XShmCreateImage(c_.x, visual, depth, ZPixmap, nullptr, &shm_, width, height);
    } else {
        image = XCreateImage(c_.x, visual, depth, ZPixmap, 0, nullptr, width, height, 32, 0);
    }
    // The bitmap's pixels are sent as they are, so the visual must hold red, green and blue at the
    // same bits. The image has no data yet, and destroying it frees only the header.
    if (!PixelsFit(image, place_.width) || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
        if (image != nullptr) XDestroyImage(image);
        return false;
    }
    image->data = reinterpret_cast<char*>(bits_);
    image->byte_order = LSBFirst;  // our pixels' byte order; Xlib converts for the server

    colormap_ = XCreateColormap(c_.x, c_.root, visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;
    // A window whose depth differs from its parent's needs its own border pixel and colormap; the
    // inherited defaults would make XCreateWindow fail with BadMatch.
    attributes.border_pixel = 0;
    attributes.colormap = colormap_;
    attributes.event_mask = kWindowEvents;
    window_ =
        XCreateWindow(c_.x, c_.root, place_.left, place_.top, width, height, 0, depth, InputOutput,
                      visual, CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    gc_ = XCreateGC(c_.x, window_, 0, nullptr);
    image_ = image;
    argb_ = argb;
    SetProperties();
    if (!argb_) ReadWallpaper(place_.left, place_.top);
    // The shape comes from whatever the bitmap holds now: nothing after Create, the last picture
    // after SetForm. It is set before mapping, so the window does not appear as a full rectangle.
    UpdateShape(0, 0, place_.width, place_.height, true);
    if (shown_) XMapWindow(c_.x, window_);
    return true;
}

void DockWindow::DestroyWindow() {
    if (window_ == None) return;
    if (image_ != nullptr) {
        image_->data = nullptr;  // the bitmap outlives its image headers
        XDestroyImage(image_);
        image_ = nullptr;
    }
    XFreeGC(c_.x, gc_);
    XDestroyWindow(c_.x, window_);
    XFreeColormap(c_.x, colormap_);
    window_ = None;
    colormap_ = None;
    gc_ = nullptr;
    // With no put on record, Repaint answers the next window's first exposure instead of comparing
    // it with a put to the old window.
    lastPutSerial_ = 0;
}

void DockWindow::SetForm(bool argb) {
    if (argb == argb_ || window_ == None) return;
    DestroyWindow();
    // If the wanted form cannot be made, the former one is built again and argb_ keeps its value.
    // If both fail, window_ stays None and Present does nothing.
    if (!CreateWindow(argb)) CreateWindow(!argb);
    // The bitmap holds the other form's pixels: blended over the wallpaper or not.
    PresentWhole();
}

void DockWindow::SetProperties() {
    const Atoms& a = c_.atoms;
    SetWindowName(c_, window_, "QuenLow");

    SetWindowClass(c_, window_, "quenlow");

    // The dock never takes the keyboard focus.
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = False;
    hints.initial_state = NormalState;
    XSetWMHints(c_.x, window_, &hints);

    XSizeHints size{};
    size.flags = USPosition | PPosition | PMinSize | PMaxSize;
    size.x = place_.left;
    size.y = place_.top;
    // Equal minimum and maximum ask the window manager not to resize the window, whose bitmap and
    // image have a fixed size.
    size.min_width = size.max_width = place_.width;
    size.min_height = size.max_height = place_.height;
    XSetWMNormalHints(c_.x, window_, &size);

    char host[HOST_NAME_MAX + 1] = {};
    // The last byte stays zero, so a name cut short still ends for strlen.
    gethostname(host, sizeof(host) - 1);
    XChangeProperty(c_.x, window_, a.wmClientMachine, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<unsigned char*>(host), static_cast<int>(std::strlen(host)));
    SetCardinal(c_, window_, a.netWmPid, static_cast<unsigned long>(getpid()));
    SetCardinal(c_, window_, a.netWmDesktop, 0xFFFFFFFFUL);  // every desktop
    SetAtomList(c_, window_, a.netWmWindowType, &a.netWmWindowTypeDock, 1);
    Atom states[4] = {a.netWmStateSkipTaskbar, a.netWmStateSkipPager, a.netWmStateSticky,
                      a.netWmStateAbove};
    // The above state stands last in the array, so a count of 3 leaves it out.
    SetAtomList(c_, window_, a.netWmState, states, alwaysOnTop_ ? 4 : 3);
    MotifHints motif;
    XChangeProperty(c_.x, window_, a.motifWmHints, a.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&motif), 5);
    if (!iconProperty_.empty()) {
        XChangeProperty(c_.x, window_, a.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(iconProperty_.data()),
                        static_cast<int>(iconProperty_.size()));
    }
}

void DockWindow::SetIcon(const Surface* icon) {
    iconProperty_.clear();
    if (icon == nullptr || icon->width <= 0 || icon->height <= 0) return;
    iconProperty_.push_back(static_cast<unsigned long>(icon->width));
    iconProperty_.push_back(static_cast<unsigned long>(icon->height));
    const size_t count = static_cast<size_t>(icon->width) * static_cast<size_t>(icon->height);
    // Each 32-bit pixel widens to an unsigned long, as Xlib expects for format 32. A 48 × 48 icon
    // gives 2 + 2304 = 2306 entries.
    iconProperty_.insert(iconProperty_.end(), icon->pixels, icon->pixels + count);
    if (window_ != None) SetProperties();
}

void DockWindow::Show() {
    shown_ = true;
    XMapWindow(c_.x, window_);
}

void DockWindow::Hide() {
    shown_ = false;
    XUnmapWindow(c_.x, window_);
}

void DockWindow::Move(int32_t left, int32_t top) {
    place_.left = left;
    place_.top = top;
    XMoveWindow(c_.x, window_, left, top);
    if (!argb_ && window_ != None) {
        // The crop is read for the requested place without waiting for the server. If the window
        // manager puts the window elsewhere, Configured corrects it; if not, Configured finds the
        // same place and reads nothing.
        ReadWallpaper(place_.left, place_.top);
        PresentWhole();
    }
}

void DockWindow::WallpaperChanged() {
    if (argb_ || window_ == None) return;
    ReadWallpaper(place_.left, place_.top);
    PresentWhole();
}

void DockWindow::Configured() {
    if (argb_ || window_ == None) return;
    Window child = None;
    int left = 0;
    int top = 0;
    // The position is asked for in root coordinates, since a window manager may have put the
    // window inside a frame of its own. place_ keeps the requested position; only wallpaperPlace_
    // follows the real one.
    if (!XTranslateCoordinates(c_.x, window_, c_.root, 0, 0, &left, &top, &child)) return;
    if (left == wallpaperPlace_.left && top == wallpaperPlace_.top) return;
    ReadWallpaper(left, top);
    PresentWhole();
}

void DockWindow::ReadWallpaper(int32_t left, int32_t top) {
    // The size is that of the bitmap, so one row length serves both in PremultiplyOverRect.
    wallpaperPlace_ = {left, top, place_.width, place_.height};
    wallpaper_.Read(wallpaperPlace_);
}

void DockWindow::PresentWhole() {
    if (frame_ == nullptr) return;
    Present(frame_, {0, 0, static_cast<int16_t>(place_.width), static_cast<int16_t>(place_.height)});
}

// Each row is premultiplied only where the frame or the bitmap holds something, and scanned
// for the shape there right after, while it is still in the cache: premultiplication keeps the
// alpha, and the rest of the row is transparent on both sides.
void DockWindow::Present(const Pixel* frame, const Rect16& rect) {
    if (frame == nullptr || window_ == None) return;
    frame_ = frame;
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    if (c_.hasShape) shape_.Begin(rect.left, rect.top, rect.right, 1, SimdLevelActive());
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        // The span also covers what the bitmap held before. If the old picture reached from column
        // 10 to 50 and the new one starts at 30, columns 10 to 29 must still be overwritten, or
        // old pixels would stay.
        const RowExtent span = rows_.Present(y, rect.left, rect.right, SceneFrameRowExtent(y));
        if (!RowExtentIsEmpty(span)) {
            const Rect16 part{span.left, y, span.right, static_cast<int16_t>(y + 1)};
            if (argb_) {
                PremultiplyRect(frame, bits_, place_.width, &part);
            } else {
                PremultiplyOverRect(frame, wallpaper_.Crop(), bits_, place_.width, &part);
            }
        }
        if (c_.hasShape) {
            shape_.AddRow(bits_ + static_cast<size_t>(y) * static_cast<size_t>(place_.width),
                          span.left, span.right);
        }
    }
    if (c_.hasShape) {
        const std::vector<posix::ShapeRect>& runs = shape_.Finish();
        // Equal runs alone are not enough: two different rectangles may both have no runs, yet
        // each must clear its own part of the shape.
        if (!RectEqual(&rect, &lastShapeBox_) || runs != lastShape_) {
            // The shape goes out before the pixels, because the server clips drawing to the
            // bounding shape and would drop pixels in an area the shape has yet to gain.
            SendShape(runs, rect.left, rect.top, width, height, false);
            lastShapeBox_ = rect;
            lastShape_ = runs;
        }
    }
    PutRect(rect.left, rect.top, width, height);
}

// An event's serial is the last request the server had begun when it made the event.
void DockWindow::Repaint(const XExposeEvent& exposed) {
    const int32_t left = std::max(exposed.x, 0);
    const int32_t top = std::max(exposed.y, 0);
    const int32_t right = std::min(exposed.x + exposed.width, place_.width);
    const int32_t bottom = std::min(exposed.y + exposed.height, place_.height);
    if (right <= left || bottom <= top) return;
    // An exposure with serial 120 came before a put numbered 125, which has then painted the area
    // if its rectangle contains it. With serial 125 or later, or an area reaching outside that
    // rectangle, the part is sent again.
    const bool paintedSince = lastPutSerial_ != 0 && exposed.serial < lastPutSerial_ &&
                              left >= lastPutRect_.left && top >= lastPutRect_.top &&
                              right <= lastPutRect_.right && bottom <= lastPutRect_.bottom;
    if (!paintedSince) PutRect(left, top, right - left, bottom - top);
}

void DockWindow::PutRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Taken before the call, this is the number of the first request the put will send.
    lastPutSerial_ = NextRequest(c_.x);
    lastPutRect_ = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                    static_cast<int16_t>(x + width), static_cast<int16_t>(y + height)};
    if (useShm_) {
        XShmPutImage(c_.x, window_, gc_, image_, x, y, x, y, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), False);
    } else {
        XPutImage(c_.x, window_, gc_, image_, x, y, x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    }
}

// Input follows the alpha in both forms, so that clicks on fully transparent pixels reach the
// windows below. The shape form sets the bounding shape, which hides those pixels and, as the
// server takes input only inside it, keeps their clicks out too; the input shape stays the
// whole window. The ARGB form sets the input shape alone.
void DockWindow::UpdateShape(int32_t x, int32_t y, int32_t width, int32_t height, bool whole) {
    if (!c_.hasShape) return;
    lastShapeBox_ = {};  // whatever the next present covers, it sends its shape
    SendShape(posix::AlphaShapeRects(bits_, place_.width, x, y, x + width, y + height, 1), x, y, width,
              height, whole);
}

void DockWindow::SendShape(const std::vector<posix::ShapeRect>& runs, int32_t x, int32_t y, int32_t width,
                           int32_t height, bool whole) {
    // A whole update replaces the region. A partial one cuts the box out and adds the runs found
    // inside it, so the shape outside the box stays; without runs the box is left empty.
    std::vector<XRectangle>& rects = shapeRects_;
    rects.clear();
    for (const posix::ShapeRect& r : runs) {
        rects.push_back({static_cast<short>(r.x), static_cast<short>(r.y),
                         static_cast<unsigned short>(r.width),
                         static_cast<unsigned short>(r.height)});
    }
    XRectangle box{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(width),
                   static_cast<unsigned short>(height)};
    const int count = static_cast<int>(rects.size());
    for (const int kind : {ShapeBounding, ShapeInput}) {
        if (kind == ShapeBounding && argb_) {
            // Setting the mask None removes the bounding shape, giving the window its full
            // rectangle back.
            if (whole) XShapeCombineMask(c_.x, window_, ShapeBounding, 0, 0, None, ShapeSet);
            continue;
        }
        if (kind == ShapeInput && !argb_) continue;
        if (whole) {
            // This is sent even with no rectangles: it then sets an empty region, where leaving it
            // out would keep the default of the whole window. YXBanded promises runs sorted by
            // row, then by column; the server may answer a wrong order with BadMatch.
            XShapeCombineRectangles(c_.x, window_, kind, 0, 0, rects.data(), count, ShapeSet,
                                    YXBanded);
            continue;
        }
        XShapeCombineRectangles(c_.x, window_, kind, 0, 0, &box, 1, ShapeSubtract, Unsorted);
        if (count > 0) {
            XShapeCombineRectangles(c_.x, window_, kind, 0, 0, rects.data(), count, ShapeUnion,
                                    YXBanded);
        }
    }
}

}  // namespace ql::x11
