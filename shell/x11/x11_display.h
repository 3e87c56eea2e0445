// The X connection and what every part of the host shares on it: the screen, the interned
// atoms, which extensions the server offers, and a trap for the errors of requests that may
// fail without ending the program.
#pragma once

#include <X11/Xlib.h>

namespace ql::x11 {

struct Atoms {
    Atom wmClientMachine;
    Atom utf8String;
    Atom netWmName;
    Atom netWmPid;
    Atom netWmIcon;
    Atom netWmDesktop;
    Atom netWmWindowType;
    Atom netWmWindowTypeDock;
    Atom netWmWindowTypePopupMenu;
    Atom netWmWindowTypeTooltip;
    Atom netWmState;
    Atom netWmStateAbove;
    Atom netWmStateSkipTaskbar;
    Atom netWmStateSkipPager;
    Atom netWmStateSticky;
    Atom netWorkarea;
    Atom netCurrentDesktop;
    Atom motifWmHints;
    Atom compositorSelection;  // _NET_WM_CM_S<screen>
    Atom traySelection;        // _NET_SYSTEM_TRAY_S<screen>
    Atom trayOpcode;
    Atom xembedInfo;
};

struct Connection {
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    ::Display* x = nullptr;
    int screen = 0;
    Window root = None;
    Atoms atoms{};
    bool hasShape = false;
    bool hasShm = false;
    bool hasFixes = false;
    int fixesEventBase = 0;
    bool hasRandr = false;
    int randrEventBase = 0;
    bool hasRandrMonitors = false;  // RandR 1.5: monitors as the user set them up
};

// Opens the display named by DISPLAY; false when there is none. Installs the error handlers:
// protocol errors are recorded (see ErrorTrap), a lost connection ends the process with a
// one-line message and status 1.
bool ConnectionOpen(Connection* connection);
void ConnectionClose(Connection* connection);

// Catches the protocol errors of the requests made during its life; Failed() syncs first.
class ErrorTrap {
  public:
    explicit ErrorTrap(::Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    bool Failed();

  private:
    ::Display* display_;
    int savedError_;
};

// Sets a UTF-8 text property (_NET_WM_NAME and the like) and the classic WM_NAME beside it.
void SetWindowName(const Connection& connection, Window window, const char* utf8Name);

// WM_CLASS: the instance name given, the class "QuenLow".
void SetWindowClass(const Connection& connection, Window window, const char* instanceName);

}  // namespace ql::x11
