// The application: one running instance, whose modal dock window runs until the dock ends, or
// until a new scale asks for a new start.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dock/program_start.h"
#include "shell/win32/dock_window.h"

namespace ql::win32 {
namespace {

constexpr char kInstanceMutexName[] = "QuenLow for Maravine";

// This program again, with the command line it was started with, in the same working folder.
bool StartProgramAgain() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return false;
    path.resize(length);
    std::wstring commandLine = GetCommandLineW();  // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// The program's exit status once the dialog has (or has not) run.
int InitInstance(HINSTANCE instance) {
    // Held until the process ends, or until it starts again; a start without it (no handle)
    // goes on regardless.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, kInstanceMutexName);
    if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    if (!RegisterDockWindowClass(instance)) return 0;
    DockDialog window(instance);
    SetMainWindow(&window);
    const INT_PTR result = window.DoModal();
    // Nothing of the dock runs any more; its records and the engine live until the process ends.
    window.DestroyMenu();
    SetMainWindow(nullptr);
    if (result != kStartAgainResult) return 0;
    // The engine and the dock's records are loaded once per process, so a new scale takes a
    // new process. The window is gone; the new instance must find the mutex free.
    if (mutex != nullptr) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    if (StartProgramAgain()) return 0;
    MessageBoxW(nullptr, L"QuenLow could not start again at the display's new scale.",
                L"QuenLow", MB_OK | MB_ICONERROR);
    return 1;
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
    return ql::win32::InitInstance(instance);
}
