// The real program in a process of its own, with its settings in a folder named by --config: a
// DPI change whose scale differs from the one the dock was loaded at starts the program again,
// with the same command line, unless the settings fix the scale.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "shell/win32/dock_window.h"
#include "shell/win32/resource.h"
#include "poll.h"

namespace ql::win32 {
namespace {

namespace fs = std::filesystem;

// The visible dock window of process `pid`, if it has one.
HWND DockWindowOf(DWORD pid) {
    struct Search {
        DWORD pid;
        HWND found;
    } search{pid, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            char name[64] = {};
            GetClassNameA(window, name, sizeof name);
            if (owner != s->pid || std::string(name) != QL_DOCK_CLASS ||
                !IsWindowVisible(window)) {
                return TRUE;
            }
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A process that `parent` started.
std::optional<DWORD> ChildOf(DWORD parent) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<DWORD> child;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !child;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parent) child = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return child;
}

SIZE SizeOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// WM_DPICHANGED as the system sends it for a monitor of `dpi`; true when the window took it.
bool SendDpiChange(HWND window, UINT dpi) {
    RECT suggested{0, 0, 100, 100};  // not read by the dock
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, kDpiChangedMessage, MAKEWPARAM(dpi, dpi),
                               reinterpret_cast<LPARAM>(&suggested), SMTO_ABORTIFHUNG, 10000,
                               &result) != 0;
}

class StartAgainTest : public testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder_ = fs::path(temp) / ("quenlow-start-again-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy(fs::path(QL_DEMO_DIR) / "skin", folder_ / "skin", fs::copy_options::recursive);
        std::ifstream in(fs::path(QL_DEMO_DIR) / "quenlow.ini", std::ios::binary);
        demoSettings_.assign(std::istreambuf_iterator<char>(in), {});
    }
    void TearDown() override {
        for (HANDLE process : processes_) {
            if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 9);
            CloseHandle(process);
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The demo's settings with `lines` added to [Define]: six icons, so that a dock read from
    // another folder would show another size.
    void WriteSettings(const std::string& lines) {
        std::string text = demoSettings_;
        const size_t header = text.find("[Define]");
        ASSERT_NE(header, std::string::npos);
        text.insert(text.find('\n', header) + 1, "IconCount=6\r\n" + lines);
        std::ofstream(folder_ / "quenlow.ini", std::ios::binary) << text;
    }

    DWORD StartProgram() {
        std::wstring commandLine = L"\"" + fs::path(QL_PROGRAM).wstring() + L"\" --config \"" +
                                   folder_.wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        EXPECT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, nullptr, &startup, &process));
        CloseHandle(process.hThread);
        Watch(process.hProcess);
        return process.dwProcessId;
    }

    HANDLE Watch(HANDLE process) {
        if (process != nullptr) processes_.push_back(process);
        return process;
    }

    fs::path folder_;
    std::string demoSettings_;
    std::vector<HANDLE> processes_;
};

TEST_F(StartAgainTest, ANewScaleStartsTheProgramAgainUnlessTheSettingsFixIt) {
    WriteSettings("Scale=1\r\n");
    const DWORD first = StartProgram();
    HWND window = nullptr;
    ASSERT_TRUE(PollFor([&] { return (window = DockWindowOf(first)) != nullptr; }));
    const SIZE size = SizeOf(window);
    EXPECT_LT(size.cx, 650);  // six icons of the folder's settings, not the demo's ten

    // The settings fix the scale at 1: a monitor of 192 dpi changes nothing.
    HANDLE process = processes_.back();
    ASSERT_TRUE(SendDpiChange(window, 192));
    EXPECT_EQ(WaitForSingleObject(process, 1500), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(IsWindowVisible(window));

    // Left to the system, the new scale ends this instance and starts the program again, with
    // the same folder; the system still says 96 dpi, so it comes back at scale 1.
    WriteSettings("");
    ASSERT_TRUE(SendDpiChange(window, 192));
    ASSERT_EQ(WaitForSingleObject(process, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD status = 99;
    GetExitCodeProcess(process, &status);
    EXPECT_EQ(status, 0u);
    std::optional<DWORD> second;
    ASSERT_TRUE(PollFor([&] { return (second = ChildOf(first)).has_value(); }));
    HANDLE again = Watch(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, *second));
    ASSERT_NE(again, nullptr);
    HWND restarted = nullptr;
    ASSERT_TRUE(PollFor([&] { return (restarted = DockWindowOf(*second)) != nullptr; }));
    const SIZE now = SizeOf(restarted);
    EXPECT_EQ(now.cx, size.cx);
    EXPECT_EQ(now.cy, size.cy);

    // The same DPI again is no new scale; the exit command ends the new instance for good.
    ASSERT_TRUE(SendDpiChange(restarted, 96));
    SendMessageW(restarted, WM_COMMAND, QL_ID_EXIT, 0);
    EXPECT_EQ(WaitForSingleObject(again, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_FALSE(ChildOf(*second).has_value());
}

}  // namespace
}  // namespace ql::win32
