// The notification-area icon and its menu. The tooltip and the menu go through the wide calls,
// so their Chinese texts show whatever the system code page is.
#include <cstddef>
#include <cwchar>

#include "shell/win32/dock_window.h"
#include "shell/win32/resource.h"
#include "shell/win32/tray_menu_place.h"

namespace ql::win32 {
namespace {

constexpr wchar_t kTrayTip[] = L"桌面导航";

// The structure's size for the fields filled here (up to the 64-character tooltip), as this
// platform lays them out: 168 bytes on 64-bit Windows.
constexpr DWORD kTrayIconDataSize = NOTIFYICONDATAW_V1_SIZE;
static_assert(kTrayIconDataSize == offsetof(NOTIFYICONDATAW, szTip) + 64 * sizeof(wchar_t));

}  // namespace

void DockDialog::FillTrayIcon() {
    trayIcon = NOTIFYICONDATAW{};
    trayIcon.cbSize = kTrayIconDataSize;
    trayIcon.hWnd = hwnd_;
    trayIcon.uID = kTrayIconId;
    trayIcon.uCallbackMessage = kTrayCallbackMessage;
    trayIcon.hIcon = reinterpret_cast<HICON>(SendMessageW(hwnd_, WM_GETICON, ICON_SMALL, 0));
    wcsncpy(trayIcon.szTip, kTrayTip, 63);
    trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
}

bool DockDialog::PutInTray() {
    FillTrayIcon();
    if (!Shell_NotifyIconW(NIM_ADD, &trayIcon)) return false;  // the dock stays reachable
    ShowWindow(hwnd_, SW_HIDE);
    return true;
}

bool DockDialog::TakeOutOfTray() {
    if (!Shell_NotifyIconW(NIM_DELETE, &trayIcon)) return false;  // the next press tries again
    ShowWindow(hwnd_, SW_SHOW);
    return true;
}

void DockDialog::RemoveTrayIcon() {
    Shell_NotifyIconW(NIM_DELETE, &trayIcon);
}

void DockDialog::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    if (wParam != kTrayIconId) return;
    if (lParam == WM_LBUTTONDOWN) {
        session_.TrayLeftPress();
    } else if (lParam == WM_RBUTTONDOWN) {
        session_.TrayRightPress();
    }
}

void DockDialog::OpenTrayMenu(bool portal) {
    if (menu == nullptr) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    HMENU popup = GetSubMenu(menu, 0);
    if (popup == nullptr) return;
    EnableMenuItem(popup, QL_ID_PORTAL, MF_BYCOMMAND | (portal ? MF_ENABLED : MF_GRAYED));
    // Without the foreground a popup opened from the notification area does not close when
    // the user clicks elsewhere.
    SetForegroundWindow(hwnd_);
    const RECT icon = TrayIconRect(hwnd_, kTrayIconId, cursor);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor)) {
        monitor.rcMonitor = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN),
                                 GetSystemMetrics(SM_CYSCREEN)};
    }
    const TrayMenuPlace place = TrayMenuPlaceFor(icon, cursor, monitor.rcMonitor);
    TPMPARAMS beside{};
    beside.cbSize = sizeof beside;
    beside.rcExclude = icon;
    TrackPopupMenuEx(popup, place.flags, place.x, place.y, hwnd_, &beside);
    PostMessageW(hwnd_, WM_NULL, 0, 0);
}

void DockDialog::OnPortalCommand() {
    session_.MenuPortal();
}

void DockDialog::OpenAddress(const std::string& address) {
    ShellExecuteA(hwnd_, "open", address.c_str(), "", "", SW_SHOW);
}

// The icon goes before the end, so that none is left behind.
void DockDialog::OnExitCommand() {
    session_.MenuExit();
}

}  // namespace ql::win32
