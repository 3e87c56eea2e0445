// The desktop's monitors on Windows and the scale each one asks for.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "dock/host.h"
#include "dock/monitor_choice.h"

namespace ql::win32 {

struct DisplayMonitor {
    DockMonitorEntry entry;  // its name is the device's without "\\.\" (DISPLAY1, DISPLAY2 ...)
    DockWorkArea workArea;
    HMONITOR handle;
};

std::vector<DisplayMonitor> ListDisplayMonitors();

// The monitor's DPI / 96 in quarters (GetDpiForMonitor where the system has it, else the
// screen's LOGPIXELSX); 0 when neither says.
int32_t MonitorScaleQuarters(HMONITOR monitor);

// The monitor `setting` names (dock/monitor_choice.h) with its work area and scale; the
// primary work area when the system lists none. `handle`, when given, receives the monitor's
// handle (none in that case).
DockMonitor ChooseDisplayMonitor(std::string_view setting, HMONITOR* handle = nullptr);

// The refresh rate of a display mode's dmDisplayFrequency in hertz; 0 (unknown) for the 0 and 1
// that stand for the hardware's default rate.
int32_t RefreshHzFromMode(DWORD displayFrequency);

// The current refresh rate of the monitor in hertz (EnumDisplaySettingsW on its device); 0 when
// the system does not say.
int32_t MonitorRefreshHz(HMONITOR monitor);

}  // namespace ql::win32
