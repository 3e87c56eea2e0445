// The application: one running instance, whose modal dock window runs until the dock ends.
#include <cstdio>
#include <cstdlib>

#include "dock/program_start.h"
#include "shell/win32/dock_window.h"

namespace ql::win32 {
namespace {

constexpr char kInstanceMutexName[] = "QuenLow for Maravine";

// False in every case: the program ends once the dialog has (or has not) run.
BOOL InitInstance(HINSTANCE instance) {
    // Held until the process ends; a start without it (no handle) goes on regardless.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, kInstanceMutexName);
    if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) return FALSE;
    if (!RegisterDockWindowClass(instance)) return FALSE;
    DockDialog window(instance);
    SetMainWindow(&window);
    window.DoModal();
    // Nothing of the dock runs any more; its records and the engine live until the process ends.
    window.DestroyMenu();
    SetMainWindow(nullptr);
    return FALSE;
}

}  // namespace
}  // namespace ql::win32

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // A windowed program has no console of its own: the command line's answers go to the one
    // it was started from, when there is one.
    if (__argc > 1 && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    if (const auto ended = ql::DockStartProgram(__argc, __argv)) return *ended;
    ql::win32::InitInstance(instance);
    return 0;
}
