#include "shell/win32/tray_menu_place.h"

#include <shellapi.h>

namespace ql::win32 {
namespace {

// Shell_NotifyIconGetRect is looked up by name: systems without it still start.
using GetRectFn = HRESULT(WINAPI*)(const NOTIFYICONIDENTIFIER*, RECT*);

}  // namespace

TrayMenuPlace TrayMenuPlaceFor(const RECT& icon, POINT cursor, const RECT& monitor) {
    const UINT common = TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_VERTICAL;
    const bool lowerHalf = icon.top + icon.bottom > monitor.top + monitor.bottom;
    if (lowerHalf) return {cursor.x, icon.top, common | TPM_BOTTOMALIGN};
    return {cursor.x, icon.bottom, common | TPM_TOPALIGN};
}

RECT TrayIconRect(HWND owner, UINT id, POINT cursor) {
    HMODULE shell = GetModuleHandleA("SHELL32.DLL");
    const auto getRect =
        shell != nullptr ? reinterpret_cast<GetRectFn>(reinterpret_cast<void*>(
                               GetProcAddress(shell, "Shell_NotifyIconGetRect")))
                         : nullptr;
    if (getRect != nullptr) {
        NOTIFYICONIDENTIFIER identifier{};
        identifier.cbSize = sizeof identifier;
        identifier.hWnd = owner;
        identifier.uID = id;
        RECT rect{};
        if (SUCCEEDED(getRect(&identifier, &rect)) && rect.left < rect.right &&
            rect.top < rect.bottom && PtInRect(&rect, cursor)) {
            return rect;
        }
    }
    const int cx = GetSystemMetrics(SM_CXSMICON);
    const int cy = GetSystemMetrics(SM_CYSMICON);
    return RECT{cursor.x - cx, cursor.y - cy, cursor.x + cx, cursor.y + cy};
}

}  // namespace ql::win32
