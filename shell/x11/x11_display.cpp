/*
 * Opens the X connection, fills the shared Connection record, and offers helpers for trapping
 * errors and naming windows. ConnectionOpen installs the error handlers before connecting and
 * interns the atoms after the screen number is known, because two of the names contain it.
 * Protocol errors land in one process-wide variable, which ErrorTrap clears, reads and puts back.
 * Xlib reports errors some time after the request, so the trap uses round trips to tie them to the
 * right requests.
 */
#include "shell/x11/x11_display.h"

#include <X11/Xatom.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace ql::x11 {
namespace {

int g_lastError = 0;

// Returning lets the program go on, where Xlib's default handler would exit. A later error
// overwrites an earlier one, so only the last code is kept.
int RecordError(::Display*, XErrorEvent* error) {
    g_lastError = error->error_code;
    return 0;
}

int ConnectionLost(::Display*) {
    std::fputs("quenlow: lost the connection to the X server\n", stderr);
    std::fflush(stderr);
    // Skips exit handlers and static destructors, which might still use the dead connection. It
    // does not flush stdio either, hence the flush before it.
    _exit(1);
}

Atom Intern(::Display* x, const char* name) {
    // False creates the atom when it does not exist yet, so the value is usable even before
    // another client has named it.
    return XInternAtom(x, name, False);
}

void InternAtoms(Connection* c) {
    ::Display* x = c->x;
    Atoms& a = c->atoms;
    a.wmClientMachine = Intern(x, "WM_CLIENT_MACHINE");
    a.utf8String = Intern(x, "UTF8_STRING");
    a.netWmName = Intern(x, "_NET_WM_NAME");
    a.netWmPid = Intern(x, "_NET_WM_PID");
    a.netWmIcon = Intern(x, "_NET_WM_ICON");
    a.netWmDesktop = Intern(x, "_NET_WM_DESKTOP");
    a.netWmWindowType = Intern(x, "_NET_WM_WINDOW_TYPE");
    a.netWmWindowTypeDock = Intern(x, "_NET_WM_WINDOW_TYPE_DOCK");
    a.netWmWindowTypePopupMenu = Intern(x, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    a.netWmWindowTypeTooltip = Intern(x, "_NET_WM_WINDOW_TYPE_TOOLTIP");
    a.netWmState = Intern(x, "_NET_WM_STATE");
    a.netWmStateAbove = Intern(x, "_NET_WM_STATE_ABOVE");
    a.netWmStateSkipTaskbar = Intern(x, "_NET_WM_STATE_SKIP_TASKBAR");
    a.netWmStateSkipPager = Intern(x, "_NET_WM_STATE_SKIP_PAGER");
    a.netWmStateSticky = Intern(x, "_NET_WM_STATE_STICKY");
    a.netWorkarea = Intern(x, "_NET_WORKAREA");
    a.netCurrentDesktop = Intern(x, "_NET_CURRENT_DESKTOP");
    a.motifWmHints = Intern(x, "_MOTIF_WM_HINTS");
    const std::string screen = std::to_string(c->screen);
    a.compositorSelection = Intern(x, ("_NET_WM_CM_S" + screen).c_str());
    a.traySelection = Intern(x, ("_NET_SYSTEM_TRAY_S" + screen).c_str());
    a.trayOpcode = Intern(x, "_NET_SYSTEM_TRAY_OPCODE");
    a.xembedInfo = Intern(x, "_XEMBED_INFO");
}

void QueryExtensions(Connection* c) {
    int eventBase = 0;
    int errorBase = 0;
    c->hasShape = XShapeQueryExtension(c->x, &eventBase, &errorBase);
    c->hasShm = XShmQueryExtension(c->x);
    c->hasFixes = XFixesQueryExtension(c->x, &c->fixesEventBase, &errorBase);
    int major = 0;
    int minor = 0;
    // Primary outputs need RandR 1.3.
    c->hasRandr = XRRQueryExtension(c->x, &c->randrEventBase, &errorBase) &&
                  XRRQueryVersion(c->x, &major, &minor) && (major > 1 || minor >= 3);
    // RandR 1.4 sets hasRandr but not this flag. The flag is never set without hasRandr.
    c->hasRandrMonitors = c->hasRandr && (major > 1 || minor >= 5);
}

}  // namespace

Connection::~Connection() {
    ConnectionClose(this);
}

bool ConnectionOpen(Connection* c) {
    XSetErrorHandler(RecordError);
    XSetIOErrorHandler(ConnectionLost);
    c->x = XOpenDisplay(nullptr);
    if (c->x == nullptr) return false;
    c->screen = DefaultScreen(c->x);
    c->root = RootWindow(c->x, c->screen);
    InternAtoms(c);
    QueryExtensions(c);
    return true;
}

void ConnectionClose(Connection* c) {
    if (c->x == nullptr) return;
    XCloseDisplay(c->x);
    // Makes a second close do nothing, as when the destructor runs after an explicit
    // ConnectionClose.
    c->x = nullptr;
}

ErrorTrap::ErrorTrap(::Display* display) : display_(display), savedError_(g_lastError) {
    // Brings in the errors of earlier requests before the reset, so that they are not counted
    // against this trap.
    XSync(display_, False);
    g_lastError = 0;
}

ErrorTrap::~ErrorTrap() {
    // Late errors of the trapped requests must arrive before the saved code is put back, or they
    // would show up outside the trap.
    XSync(display_, False);
    g_lastError = savedError_;
}

bool ErrorTrap::Failed() {
    XSync(display_, False);
    return g_lastError != 0;
}

void SetWindowName(const Connection& c, Window window, const char* utf8Name) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8Name);
    const int length = static_cast<int>(std::strlen(utf8Name));
    XChangeProperty(c.x, window, c.atoms.netWmName, c.atoms.utf8String, 8, PropModeReplace,
                    bytes, length);
    XChangeProperty(c.x, window, XA_WM_NAME, c.atoms.utf8String, 8, PropModeReplace, bytes,
                    length);
}

void SetWindowClass(const Connection& c, Window window, const char* instanceName) {
    std::string instance = instanceName;  // the hint takes writable strings
    std::string className = "QuenLow";
    XClassHint hint{};
    // The hint only points into the two local strings, which therefore have to live until
    // XSetClassHint returns.
    hint.res_name = instance.data();
    hint.res_class = className.data();
    XSetClassHint(c.x, window, &hint);
}

}  // namespace ql::x11
