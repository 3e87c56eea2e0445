/*
 * Looks up the display monitors through Win32 and reduces the chosen one to its free area, scale,
 * whole area and handle; its refresh rate is a separate query by handle. ChooseDisplayMonitor
 * lists the monitors afresh on each call, so changes to the displays show in the next choice.
 * Failed queries end in a fallback value and not in an error: the system's work area, the screen's
 * DPI, or 0 for an unknown rate.
 */
#include "shell/win32/monitors.h"

#include <string>

#include "dock/scale.h"

namespace ql::win32 {
namespace {

DockWorkArea AreaOf(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Drops the device namespace prefix, so \\.\DISPLAY1 becomes DISPLAY1. Each wchar_t outside ASCII
// turns into one question mark.
std::string DeviceName(const wchar_t* device) {
    std::wstring_view name(device);
    if (name.substr(0, 4) == L"\\\\.\\") name.remove_prefix(4);
    std::string ascii;
    for (const wchar_t ch : name) ascii += ch < 0x80 ? static_cast<char>(ch) : '?';
    return ascii;
}

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM list) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    // A monitor that cannot be queried is left out; returning FALSE here would end the enumeration
    // and lose the ones after it.
    if (!GetMonitorInfoW(handle, &info)) return TRUE;
    auto* monitors = reinterpret_cast<std::vector<DisplayMonitor>*>(list);
    monitors->push_back({{DeviceName(info.szDevice), AreaOf(info.rcMonitor),
                          (info.dwFlags & MONITORINFOF_PRIMARY) != 0},
                         AreaOf(info.rcWork),
                         handle});
    return TRUE;
}

using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// Shcore.dll's GetDpiForMonitor (Windows 8.1 on), looked up once.
GetDpiForMonitorFn DpiForMonitor() {
    // A failed lookup is kept too, as null. The library is never freed, so the pointer stays
    // valid.
    static const GetDpiForMonitorFn function = [] {
        HMODULE shcore = LoadLibraryW(L"shcore.dll");
        return shcore != nullptr ? reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void*>(
                                       GetProcAddress(shcore, "GetDpiForMonitor")))
                                 : nullptr;
    }();
    return function;
}

}  // namespace

std::vector<DisplayMonitor> ListDisplayMonitors() {
    std::vector<DisplayMonitor> monitors;
    // The callback runs before this call returns, so it may fill the local vector through its
    // address.
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

int32_t MonitorScaleQuarters(HMONITOR monitor) {
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    UINT x = 0;
    UINT y = 0;
    if (const GetDpiForMonitorFn function = DpiForMonitor();
        function != nullptr && monitor != nullptr &&
        SUCCEEDED(function(monitor, kEffectiveDpi, &x, &y)) && x > 0) {
        return ScaleFromDpi(x);
    }
    // Without a per-monitor DPI, the screen's own is taken for whichever monitor was asked about.
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return ScaleFromDpi(dpi);
}

DockMonitor ChooseDisplayMonitor(std::string_view setting, HMONITOR* handle) {
    // Stays null when no monitor is chosen, which tells the caller that the area returned belongs
    // to no particular one.
    if (handle != nullptr) *handle = nullptr;
    const std::vector<DisplayMonitor> monitors = ListDisplayMonitors();
    std::vector<DockMonitorEntry> entries;
    // Same order as the list, since the chosen index is used on both.
    for (const DisplayMonitor& m : monitors) entries.push_back(m.entry);
    const auto chosen = DockChooseMonitor(entries, setting);
    if (!chosen) {
        RECT area{};
        if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
            area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        }
        return {AreaOf(area), MonitorScaleQuarters(nullptr), std::nullopt};
    }
    const DisplayMonitor& m = monitors[*chosen];
    if (handle != nullptr) *handle = m.handle;
    return {m.workArea, MonitorScaleQuarters(m.handle), m.entry.area};
}

// Windows reports 0 or 1 for the hardware's default rate, which names no frequency: 60 stays 60,
// while 1 and 1001 both give 0.
int32_t RefreshHzFromMode(DWORD displayFrequency) {
    return displayFrequency > 1 && displayFrequency <= 1000 ? static_cast<int32_t>(displayFrequency)
                                                            : 0;
}

int32_t MonitorRefreshHz(HMONITOR monitor) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return 0;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) return 0;
    // The frequency field holds a value only when its flag is set.
    return (mode.dmFields & DM_DISPLAYFREQUENCY) != 0 ? RefreshHzFromMode(mode.dmDisplayFrequency)
                                                      : 0;
}

}  // namespace ql::win32
