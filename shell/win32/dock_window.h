// The dock's window: a modal dialog from template 102 turned into a borderless per-pixel-alpha
// layered tool window. It is also the dock's host: it runs the dock session, which reaches the
// window through the DockHost operations.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>  // after windows.h, which it needs

#include <cstdint>
#include <optional>
#include <string>

#include "dock/host.h"
#include "dock/session.h"
#include "engine/foundation/geometry.h"

namespace ql::win32 {

inline constexpr UINT_PTR kPumpTimerId = 1;
inline constexpr UINT_PTR kPollTimerId = 2;
inline constexpr UINT kTrayCallbackMessage = WM_USER + 1;  // 0x401
inline constexpr UINT kTrayIconId = 1;
inline constexpr UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED, Windows 8.1 on
// The dialog's result when the program should start again (at a new scale): everything the
// dock holds is loaded once, at its scale, for the life of the process.
inline constexpr INT_PTR kStartAgainResult = 2;

using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                            BLENDFUNCTION*, DWORD);

class DockDialog final : public DockHost {
  public:
    explicit DockDialog(HINSTANCE instance);

    // Runs the modal dialog until EndProgram; the dialog's result, -1 when it could not start.
    INT_PTR DoModal();
    // The menu resource, destroyed once the dialog has ended.
    void DestroyMenu();

    // DockHost
    DockWorkArea WorkArea() const override;
    DockMonitor ChosenMonitor(std::string_view setting) const override;
    std::optional<DockPoint> QueryCursor() const override;
    DockWindowPlace WindowPlace() const override;
    void MoveWindow(int32_t left, int32_t top) override;
    void CapturePointer() override;
    void ReleasePointer() override;
    bool PutInTray() override;
    bool TakeOutOfTray() override;
    void RemoveTrayIcon() override;
    void OpenTrayMenu(bool portalEnabled) override;
    void OpenAddress(const std::string& address) override;
    // Premultiplies `rect` of the FrameBuffer into the window bitmap and pushes the whole
    // bitmap to the layered window.
    void PresentRect(const Rect16& rect) override;
    void EndRunLoop() override;
    // Window timers 1 (pump) and 2 (cursor poll).
    void SetTicking(SessionTick tick, bool on, uint32_t periodMs) override;
    void CursorLeftWindow() override;
    // A refresh of the monitor the window is on.
    int64_t MotionPeriodUs() const override;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    int OnCreate();
    BOOL OnInitDialog();
    void OnShowWindow();
    void OnTimer(UINT_PTR id);
    void OnPaint();
    void OnTrayNotify(WPARAM wParam, LPARAM lParam);
    void OnPortalCommand();
    void OnExitCommand();
    // `windowDpi`: the window's new DPI that WM_DPICHANGED carries; none for WM_DISPLAYCHANGE.
    void OnDisplayChange(std::optional<UINT> windowDpi);
    // Ends the dialog with kStartAgainResult, the tray icon removed.
    void StartAgain();
    // Looks up the refresh rate again when the window is on another monitor than before, or
    // whenever `displayChanged`.
    void FollowMonitorRefresh(bool displayChanged);
    // Enter and Escape arrive as these commands; the dock never closes on them.
    void OnOK() {}
    void OnCancel() {}

    bool CreateWindowBitmap();
    BOOL PushWindowBitmap();
    void FillTrayIcon();
    bool Fail(const wchar_t* what);  // one message box naming what failed; false

    HINSTANCE instance_;
    HWND hwnd_ = nullptr;
    mutable std::string monitorSetting_;  // remembered for placing again after changes
    bool startAgain_ = false;
    HMONITOR refreshMonitor_ = nullptr;  // the monitor refreshHz_ is of
    int32_t refreshHz_ = 0;              // 0: unknown

    // The window's record.
    UpdateLayeredWindowFn updateLayeredWindow = nullptr;
    int32_t winLeft = 0;
    int32_t winTop = 0;
    int32_t winWidth = 0;
    int32_t winHeight = 0;
    int32_t topmost = 0;
    uint32_t* dibBits = nullptr;
    HDC memoryDC = nullptr;
    NOTIFYICONDATAW trayIcon{};
    HMENU menu = nullptr;
    HICON icon = nullptr;

    DockSession session_{*this};
};

// The application's main window, the one DockDialog, while the dialog runs.
DockDialog* MainWindow();
void SetMainWindow(DockDialog* window);

// Registers the window class the dialog template names.
bool RegisterDockWindowClass(HINSTANCE instance);

}  // namespace ql::win32
