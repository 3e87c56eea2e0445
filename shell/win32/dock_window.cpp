// The dock window's creation, its message handlers and the presentation of the FrameBuffer.
#include "shell/win32/dock_window.h"

#include <cstring>

#include "dock/config.h"
#include "dock/input.h"
#include "dock/scene.h"
#include "dock/title.h"
#include "engine/raster/premultiply.h"
#include "engine/runtime/engine.h"
#include "shell/win32/dib_section.h"
#include "shell/win32/monitors.h"
#include "shell/win32/pointer_messages.h"
#include "shell/win32/resource.h"

namespace ql::win32 {
namespace {

DockWindow* g_mainWindow = nullptr;

void PresentToMainWindow(const Rect16* rect) {
    if (g_mainWindow != nullptr && rect != nullptr) g_mainWindow->PresentRect(*rect);
}

}  // namespace

DockWindow* MainWindow() {
    return g_mainWindow;
}

void SetMainWindow(DockWindow* window) {
    g_mainWindow = window;
}

bool RegisterDockWindowClass(HINSTANCE instance) {
    // A wide class, as the dialog's default processing (DefDlgProcW) expects its messages.
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // The styles of the standard dialog class: with CS_DBLCLKS a quick second press arrives as
    // WM_LBUTTONDBLCLK, which is not forwarded, so a double-click on an icon launches it once.
    windowClass.style = CS_DBLCLKS | CS_SAVEBITS;
    windowClass.lpfnWndProc = DockWindow::WindowProc;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;  // a dialog's own window words
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = L"" QL_DOCK_CLASS;
    return RegisterClassExW(&windowClass) != 0;
}

DockWindow::DockWindow(HINSTANCE instance)
    : instance_(instance), icon(LoadIconA(instance, MAKEINTRESOURCEA(QL_IDI_APP))) {}

// The dialog procedure has nothing of its own: the window procedure of the template's class
// handles every message first and hands the rest to the dialog's default processing.
static INT_PTR CALLBACK NoDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

INT_PTR DockWindow::DoModal() {
    return DialogBoxParamW(instance_, MAKEINTRESOURCEW(QL_IDD_DOCK), nullptr, NoDialogProc, 0);
}

void DockWindow::DestroyMenu() {
    if (menu != nullptr) ::DestroyMenu(menu);
    menu = nullptr;
}

LRESULT CALLBACK DockWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DockWindow* self = g_mainWindow;
    if (self == nullptr) return DefDlgProcW(window, message, wParam, lParam);
    if (self->hwnd_ == nullptr) self->hwnd_ = window;
    return self->Dispatch(message, wParam, lParam);
}

LRESULT DockWindow::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcW(hwnd_, message, wParam, lParam);
}

LRESULT DockWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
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
            const PointerMessage pointer = DecodePointerMessage(message, lParam);
            PostPointerMessage(pointer);
            if (pointer.kind == PointerKind::Move) {
                lastPointerX = pointer.x;  // the poll then posts only a real change
                lastPointerY = pointer.y;
            }
            break;
        }
        case WM_PAINT:
            if (!IsIconic(hwnd_)) break;
            OnPaint();
            return 0;
        case WM_DISPLAYCHANGE:
        case kDpiChangedMessage:
            // The suggested rectangle of WM_DPICHANGED is not taken: the dock places itself.
            OnDisplayChange();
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

bool DockWindow::Fail(const wchar_t* what) {
    MessageBoxW(nullptr, what, L"QuenLow", MB_OK | MB_ICONERROR);
    return false;
}

int DockWindow::OnCreate() {
    shownOnce = 0;
    HMODULE user32 = LoadLibraryA("USER32.DLL");
    updateLayeredWindow = user32 != nullptr
                              ? reinterpret_cast<UpdateLayeredWindowFn>(reinterpret_cast<void*>(
                                    GetProcAddress(user32, "UpdateLayeredWindow")))
                              : nullptr;
    if (updateLayeredWindow == nullptr) {
        Fail(L"QuenLow cannot start: UpdateLayeredWindow was not found in USER32.DLL.");
        return -1;
    }

    DockInstallHost(this);
    DockLoadConfig(&winWidth, &winHeight, &winLeft, &winTop, &topmost);
    // The template's border would make the client area start one pixel inside the picture, so
    // every pointer position would miss what it points at by a pixel: the border goes, and the
    // client area is the whole window.
    SetWindowLongA(hwnd_, GWL_STYLE, GetWindowLongA(hwnd_, GWL_STYLE) & ~WS_BORDER);
    SetWindowPos(hwnd_, topmost != 0 ? HWND_TOPMOST : HWND_TOP, winLeft, winTop, winWidth,
                 winHeight, SWP_FRAMECHANGED);
    const LONG style = GetWindowLongA(hwnd_, GWL_EXSTYLE);
    SetWindowLongA(hwnd_, GWL_EXSTYLE,
                   (style & ~WS_EX_APPWINDOW) | WS_EX_LAYERED | WS_EX_TOOLWINDOW);

    if (!CreateWindowBitmap()) return -1;
    if (!PushWindowBitmap()) {
        Fail(L"QuenLow cannot start: the layered window could not be updated.");
        return -1;
    }
    EngineSetEventHandler(DockHandleEvent);
    EngineSetPresent(PresentToMainWindow);
    if (EngineStart(winWidth, winHeight, nullptr) != 0) {
        Fail(L"QuenLow cannot start: the engine could not start its frame buffer.");
        return -1;
    }
    return 0;
}

// The window bitmap: a top-down 32-bit DIB section of the window's size, cleared to fully
// transparent and selected into a memory device context.
bool DockWindow::CreateWindowBitmap() {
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

BOOL DockWindow::PushWindowBitmap() {
    POINT destination{winLeft, winTop};
    SIZE size{winWidth, winHeight};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return updateLayeredWindow(hwnd_, nullptr, &destination, &size, memoryDC, &source, 0, &blend,
                               ULW_ALPHA);
}

BOOL DockWindow::OnInitDialog() {
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    menu = LoadMenuW(instance_, MAKEINTRESOURCEW(QL_IDM_TRAY));
    return TRUE;
}

void DockWindow::OnShowWindow() {
    if (shownOnce != 0) return;
    SetTimer(hwnd_, kPumpTimerId, kPumpPeriodMs, nullptr);
    DockBuildScene();
    DockInitTitle();
    shownOnce = 1;
}

void DockWindow::OnTimer(UINT_PTR id) {
    if (id == kPumpTimerId) {
        EnginePump();
    } else if (id == kPollTimerId) {
        const DockPoint p = CursorPosition();
        const int32_t x = static_cast<int16_t>(p.x), y = static_cast<int16_t>(p.y);
        if (x != lastPointerX || y != lastPointerY) {
            lastPointerX = x;
            lastPointerY = y;
            EnginePostPointerMove(x, y);
        }
    }
}

void DockWindow::OnPaint() {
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

void DockWindow::PresentRect(const Rect16& rect) {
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

DockWorkArea DockWindow::WorkArea() const {
    RECT area{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return DockWorkArea{area.left, area.top, area.right, area.bottom};
}

void DockWindow::StartCursorPoll() {
    SetTimer(hwnd_, kPollTimerId, kPollPeriodMs, nullptr);
}

void DockWindow::StopCursorPoll() {
    KillTimer(hwnd_, kPollTimerId);
}

DockMonitor DockWindow::ChosenMonitor(std::string_view setting) const {
    monitorSetting_ = std::string(setting);
    return ChooseDisplayMonitor(setting);
}

// Monitors added, removed, moved or given another resolution: the dock goes to its monitor as
// it is now, keeping its stored place only while that is still on it. The window keeps the
// size it was loaded at.
void DockWindow::OnDisplayChange() {
    const DockPoint place = DockPlaceOn(ChooseDisplayMonitor(monitorSetting_));
    const DockWindowPlace now = WindowPlace();
    if (place.x != now.left || place.y != now.top) MoveWindow(place.x, place.y);
}

DockPoint DockWindow::CursorPosition() const {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(hwnd_, &p);
    return DockPoint{p.x, p.y};
}

DockWindowPlace DockWindow::WindowPlace() const {
    return DockWindowPlace{winLeft, winTop, winWidth, winHeight};
}

void DockWindow::MoveWindow(int32_t left, int32_t top) {
    winLeft = left;
    winTop = top;
    ::MoveWindow(hwnd_, winLeft, winTop, winWidth, winHeight, FALSE);
}

void DockWindow::CapturePointer() {
    SetCapture(hwnd_);
}

void DockWindow::ReleasePointer() {
    ReleaseCapture();
}

void DockWindow::EndProgram() {
    EndDialog(hwnd_, 1);
}

}  // namespace ql::win32
