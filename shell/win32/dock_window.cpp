// The dock window's creation, its message handlers and the presentation of the FrameBuffer.
#include "shell/win32/dock_window.h"

#include <cstring>

#include "dock/config.h"
#include "dock/motion_pacer.h"
#include "dock/scale.h"
#include "engine/raster/premultiply.h"
#include "engine/runtime/engine.h"
#include "shell/win32/dib_section.h"
#include "shell/win32/monitors.h"
#include "shell/win32/pointer_messages.h"
#include "shell/win32/resource.h"

namespace ql::win32 {
namespace {

DockDialog* g_mainWindow = nullptr;

}  // namespace

DockDialog* MainWindow() {
    return g_mainWindow;
}

void SetMainWindow(DockDialog* window) {
    g_mainWindow = window;
}

bool RegisterDockWindowClass(HINSTANCE instance) {
    // A wide class, as the dialog's default processing (DefDlgProcW) expects its messages.
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // The styles of the standard dialog class: with CS_DBLCLKS a quick second press arrives as
    // WM_LBUTTONDBLCLK, which is not forwarded, so a double-click on an icon launches it once.
    windowClass.style = CS_DBLCLKS | CS_SAVEBITS;
    windowClass.lpfnWndProc = DockDialog::WindowProc;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;  // a dialog's own window words
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = L"" QL_DOCK_CLASS;
    return RegisterClassExW(&windowClass) != 0;
}

DockDialog::DockDialog(HINSTANCE instance)
    : instance_(instance), icon(LoadIconA(instance, MAKEINTRESOURCEA(QL_IDI_APP))) {}

// The dialog procedure has nothing of its own: the window procedure of the template's class
// handles every message first and hands the rest to the dialog's default processing.
static INT_PTR CALLBACK NoDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

INT_PTR DockDialog::DoModal() {
    return DialogBoxParamW(instance_, MAKEINTRESOURCEW(QL_IDD_DOCK), nullptr, NoDialogProc, 0);
}

void DockDialog::DestroyMenu() {
    if (menu != nullptr) ::DestroyMenu(menu);
    menu = nullptr;
}

LRESULT CALLBACK DockDialog::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DockDialog* self = g_mainWindow;
    if (self == nullptr) return DefDlgProcW(window, message, wParam, lParam);
    if (self->hwnd_ == nullptr) self->hwnd_ = window;
    return self->Dispatch(message, wParam, lParam);
}

LRESULT DockDialog::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcW(hwnd_, message, wParam, lParam);
}

LRESULT DockDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            if (Default(message, wParam, lParam) == -1) return -1;
            return OnCreate();
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_SHOWWINDOW: {
            const LRESULT result = Default(message, wParam, lParam);
            OnShowWindow();
            return result;
        }
        case WM_TIMER:
            OnTimer(wParam);
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN: {
            ForwardPointerMessage(DecodePointerMessage(message, lParam), session_);
            break;
        }
        case WM_PAINT:
            if (!IsIconic(hwnd_)) break;
            OnPaint();
            return 0;
        case WM_DISPLAYCHANGE:
            OnDisplayChange(std::nullopt);
            return 0;
        case kDpiChangedMessage:
            // The suggested rectangle is not taken: the dock places itself.
            OnDisplayChange(LOWORD(wParam));
            return 0;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<LRESULT>(icon);
        case kTrayCallbackMessage:
            // Also DM_SETDEFID inside dialogs; the dock has no buttons, so it is the tray's.
            OnTrayNotify(wParam, lParam);
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case QL_ID_PORTAL:
                    OnPortalCommand();
                    return 0;
                case QL_ID_EXIT:
                    OnExitCommand();
                    return 0;
                case IDOK:
                    OnOK();
                    return 0;
                case IDCANCEL:
                    OnCancel();
                    return 0;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return Default(message, wParam, lParam);
}

bool DockDialog::Fail(const wchar_t* what) {
    MessageBoxW(nullptr, what, L"QuenLow", MB_OK | MB_ICONERROR);
    return false;
}

int DockDialog::OnCreate() {
    HMODULE user32 = LoadLibraryA("USER32.DLL");
    updateLayeredWindow = user32 != nullptr
                              ? reinterpret_cast<UpdateLayeredWindowFn>(reinterpret_cast<void*>(
                                    GetProcAddress(user32, "UpdateLayeredWindow")))
                              : nullptr;
    if (updateLayeredWindow == nullptr) {
        Fail(L"QuenLow cannot start: UpdateLayeredWindow was not found in USER32.DLL.");
        return -1;
    }

    const DockSession::Placement placement = session_.Load();
    if (!placement.ok) return -1;
    winWidth = placement.window.width;
    winHeight = placement.window.height;
    winLeft = placement.window.left;
    winTop = placement.window.top;
    topmost = placement.window.alwaysOnTop;
    // The template's border would make the client area start one pixel inside the picture, so
    // every pointer position would miss what it points at by a pixel: the border goes, and the
    // client area is the whole window.
    SetWindowLongA(hwnd_, GWL_STYLE, GetWindowLongA(hwnd_, GWL_STYLE) & ~WS_BORDER);
    SetWindowPos(hwnd_, topmost != 0 ? HWND_TOPMOST : HWND_TOP, winLeft, winTop, winWidth,
                 winHeight, SWP_FRAMECHANGED);
    FollowMonitorRefresh(true);
    const LONG style = GetWindowLongA(hwnd_, GWL_EXSTYLE);
    SetWindowLongA(hwnd_, GWL_EXSTYLE,
                   (style & ~WS_EX_APPWINDOW) | WS_EX_LAYERED | WS_EX_TOOLWINDOW);

    if (!CreateWindowBitmap()) return -1;
    if (!PushWindowBitmap()) {
        Fail(L"QuenLow cannot start: the layered window could not be updated.");
        return -1;
    }
    if (!session_.StartEngine()) {
        Fail(L"QuenLow cannot start: the engine could not start its frame buffer.");
        return -1;
    }
    return 0;
}

// The window bitmap: a top-down 32-bit DIB section of the window's size, cleared to fully
// transparent and selected into a memory device context.
bool DockDialog::CreateWindowBitmap() {
    HBITMAP bitmap = win32::CreateTopDownDib(winWidth, winHeight, &dibBits);
    if (bitmap == nullptr) {
        return Fail(L"QuenLow cannot start: the window bitmap could not be created.");
    }
    std::memset(dibBits, 0, static_cast<size_t>(winWidth) * static_cast<size_t>(winHeight) * 4);
    memoryDC = CreateCompatibleDC(nullptr);
    if (memoryDC == nullptr) {
        DeleteObject(bitmap);
        dibBits = nullptr;
        return Fail(L"QuenLow cannot start: the memory device context could not be created.");
    }
    DeleteObject(SelectObject(memoryDC, bitmap));
    return true;
}

BOOL DockDialog::PushWindowBitmap() {
    POINT destination{winLeft, winTop};
    SIZE size{winWidth, winHeight};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return updateLayeredWindow(hwnd_, nullptr, &destination, &size, memoryDC, &source, 0, &blend,
                               ULW_ALPHA);
}

BOOL DockDialog::OnInitDialog() {
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    menu = LoadMenuW(instance_, MAKEINTRESOURCEW(QL_IDM_TRAY));
    return TRUE;
}

// The first show starts the session's pump, scene and title; later ones change nothing.
void DockDialog::OnShowWindow() {
    session_.Show();
}

void DockDialog::OnTimer(UINT_PTR id) {
    if (id == kPumpTimerId) {
        session_.Tick(SessionTick::Pump);
    } else if (id == kPollTimerId) {
        session_.Tick(SessionTick::CursorPoll);
    }
}

void DockDialog::SetTicking(SessionTick tick, bool on, uint32_t periodMs) {
    const UINT_PTR id = tick == SessionTick::Pump ? kPumpTimerId : kPollTimerId;
    if (on) {
        SetTimer(hwnd_, id, periodMs, nullptr);
    } else {
        KillTimer(hwnd_, id);
    }
}

void DockDialog::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd_, &paint);
    SendMessageA(hwnd_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(hwnd_, &client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, icon);
    EndPaint(hwnd_, &paint);
}

void DockDialog::PresentRect(const Rect16& rect) {
    if (dibBits == nullptr) return;
    // The compositor clips to the frame; the clamp keeps a faulty rectangle inside the bitmap.
    Rect16 r = rect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > winWidth) r.right = static_cast<int16_t>(winWidth);
    if (r.bottom > winHeight) r.bottom = static_cast<int16_t>(winHeight);
    if (r.left >= r.right || r.top >= r.bottom) return;
    PremultiplyRect(EngineFrameView(), dibBits, winWidth, &r);
    PushWindowBitmap();
}

DockWorkArea DockDialog::WorkArea() const {
    RECT area{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return DockWorkArea{area.left, area.top, area.right, area.bottom};
}

DockMonitor DockDialog::ChosenMonitor(std::string_view setting) const {
    monitorSetting_ = std::string(setting);
    return ChooseDisplayMonitor(setting);
}

// Monitors added, removed, moved, given another resolution or another DPI: the dock goes to its
// monitor as it is now, keeping its stored place only while that is still on it. A new scale
// there (one that neither the settings nor the environment fix) starts the program again, so
// that everything is loaded at that scale; otherwise the window keeps its size.
void DockDialog::OnDisplayChange(std::optional<UINT> windowDpi) {
    if (startAgain_) return;
    HMONITOR chosen = nullptr;
    DockMonitor monitor = ChooseDisplayMonitor(monitorSetting_, &chosen);
    if (windowDpi) {
        // A drag onto a monitor of another DPI changes nothing of the dock's: placed again, the
        // window would jump back under the pointer at every crossing.
        if (chosen != nullptr && MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST) != chosen) {
            return;
        }
        // On its monitor the window's new DPI is the monitor's; none is no DPI.
        if (*windowDpi > 0) monitor.scaleQuarters = ScaleFromDpi(*windowDpi);
    }
    if (session_.NeedsNewScale(monitor.scaleQuarters)) {
        StartAgain();
        return;
    }
    const DockPoint place = DockPlaceOn(monitor);
    const DockWindowPlace now = WindowPlace();
    if (place.x != now.left || place.y != now.top) MoveWindow(place.x, place.y);
    FollowMonitorRefresh(true);
}

void DockDialog::StartAgain() {
    startAgain_ = true;
    EndProgram();
}

void DockDialog::FollowMonitorRefresh(bool displayChanged) {
    HMONITOR monitor = MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST);
    if (monitor == refreshMonitor_ && !displayChanged) return;
    refreshMonitor_ = monitor;
    refreshHz_ = MonitorRefreshHz(monitor);
}

int64_t DockDialog::MotionPeriodUs() const {
    return RefreshPeriodUs(refreshHz_);
}

std::optional<DockPoint> DockDialog::QueryCursor() const {
    POINT p{};
    if (!GetCursorPos(&p)) return std::nullopt;
    ScreenToClient(hwnd_, &p);
    return DockPoint{p.x, p.y};
}

// Putting the cursor where it is tells a system that tracks it only from its own windows'
// input (Wine on an X server) that it left: its next return, to any point, comes as a move.
void DockDialog::CursorLeftWindow() {
    POINT p{};
    if (GetCursorPos(&p)) SetCursorPos(p.x, p.y);
}

DockWindowPlace DockDialog::WindowPlace() const {
    return DockWindowPlace{winLeft, winTop, winWidth, winHeight};
}

void DockDialog::MoveWindow(int32_t left, int32_t top) {
    winLeft = left;
    winTop = top;
    ::MoveWindow(hwnd_, winLeft, winTop, winWidth, winHeight, FALSE);
    FollowMonitorRefresh(false);
}

void DockDialog::CapturePointer() {
    SetCapture(hwnd_);
}

void DockDialog::ReleasePointer() {
    ReleaseCapture();
}

void DockDialog::EndRunLoop() {
    if (startAgain_) RemoveTrayIcon();  // the dock itself removes it before any other end
    EndDialog(hwnd_, startAgain_ ? kStartAgainResult : 1);
}

}  // namespace ql::win32
