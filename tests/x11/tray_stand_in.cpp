// A client that treats the dock's tray icon as an unfriendly desktop might, for the end-to-end
// tests (scripts/test-x11):
//   tray_stand_in own               takes the system tray selection and never embeds anything;
//                                   prints "ready" once it holds the selection, runs until killed
//   tray_stand_in configure WINDOW W H
//                                   sends WINDOW a ConfigureNotify of W x H, as any client can
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Own(Display* display) {
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0,
                                             0, 0);
    XSetSelectionOwner(display, selection, owner, CurrentTime);
    if (XGetSelectionOwner(display, selection) != owner) {
        std::fputs("tray_stand_in: the selection could not be taken\n", stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);  // requests to dock arrive here and are left unanswered
    }
}

int SendConfigure(Display* display, Window window, int width, int height) {
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.width = width;
    event.xconfigure.height = height;
    XSendEvent(display, window, False, StructureNotifyMask, &event);
    XSync(display, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("tray_stand_in: no display\n", stderr);
        return 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "own") == 0) return Own(display);
    if (argc == 5 && std::strcmp(argv[1], "configure") == 0) {
        return SendConfigure(display, std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]),
                             std::atoi(argv[4]));
    }
    std::fputs("usage: tray_stand_in own | configure WINDOW WIDTH HEIGHT\n", stderr);
    return 2;
}
