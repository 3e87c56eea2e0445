// The dock window in this process, on the demo skin: the modal dialog runs on a thread of its
// own and the test talks to it with SendMessage, as the system would. Events that reach the
// engine are recorded by an event handler put in place of the dock's on the dialog's thread.
// The engine starts once per process, so the cases share one window, in order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dock/paths.h"
#include "engine/runtime/engine.h"
#include "shell/win32/dock_window.h"
#include "shell/win32/resource.h"
#include "poll.h"

namespace ql::win32 {
namespace {

struct Recorded {
    int32_t code, param, x, y;
    bool operator==(const Recorded&) const = default;
};

std::mutex g_lock;
std::vector<Recorded> g_events;

uint8_t RecordEvent(const EngineEvent* e) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_events.push_back({e->code, e->param, EventPointX(e->point), EventPointY(e->point)});
    return 0;
}

std::vector<Recorded> TakeEvents() {
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<Recorded> events;
    events.swap(g_events);
    return events;
}

// Once the window's creation has returned, the recorder replaces the dock's handler: on the
// dialog's own thread, which is the only one that pumps the engine.
HHOOK g_hook = nullptr;
LRESULT CALLBACK AfterCreate(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_CREATE && message->lResult == 0) {
        EngineSetEventHandler(RecordEvent);
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

// Waits for the pump (10 ms ticks) to hand over everything posted so far.
std::vector<Recorded> EventsAfterPumping() {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return TakeEvents();
}

// This process's dock window: other tests run the program beside this one.
HWND OwnDockWindow() {
    for (HWND w = FindWindowExA(nullptr, nullptr, QL_DOCK_CLASS, nullptr); w != nullptr;
         w = FindWindowExA(nullptr, w, QL_DOCK_CLASS, nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId()) return w;
    }
    return nullptr;
}

LPARAM Point(int x, int y) {
    return static_cast<LPARAM>(static_cast<uint16_t>(x) |
                               static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

// The resources as the host loads them: the UTF-8 resource script must give these exact texts.
TEST(DockResources, TrayMenuHoldsThePortalAndExitCommands) {
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(QL_IDM_TRAY));
    ASSERT_NE(menu, nullptr);
    wchar_t text[32] = {};
    GetMenuStringW(menu, 0, text, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"\u529F\u80FD\u83DC\u5355");  // 功能菜单
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), 2);
    EXPECT_EQ(GetMenuItemID(popup, 0), static_cast<UINT>(QL_ID_PORTAL));
    EXPECT_EQ(GetMenuItemID(popup, 1), static_cast<UINT>(QL_ID_EXIT));
    GetMenuStringW(popup, 0, text, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"\u4EA7\u54C1\u95E8\u6237");  // 产品门户
    GetMenuStringW(popup, 1, text, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"\u9000\u51FA");  // 退出
    DestroyMenu(menu);
}

TEST(DockResources, IconHasItsFourSizes) {
    // The icon group's directory: a 6-byte header with the count, then 14-byte entries that
    // begin with the width and height (0 standing for 256).
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(QL_IDI_APP), MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(bytes, nullptr);
    const int count = bytes[4] | bytes[5] << 8;
    ASSERT_EQ(count, 4);
    std::vector<int> sides;
    for (int i = 0; i < count; ++i) sides.push_back(bytes[6 + 14 * i]);
    EXPECT_EQ(sides, (std::vector<int>{48, 32, 24, 16}));
}

class DockWindowTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        DockOverrideExecutableDirectory(QL_DEMO_DIR);
        dialog_ = std::thread([] {
            HINSTANCE instance = GetModuleHandleW(nullptr);
            RegisterDockWindowClass(instance);
            g_hook =
                SetWindowsHookExW(WH_CALLWNDPROCRET, AfterCreate, nullptr, GetCurrentThreadId());
            DockDialog window(instance);
            SetMainWindow(&window);
            result_ = window.DoModal();
            window.DestroyMenu();
            DockInstallHost(nullptr);
            SetMainWindow(nullptr);
            UnhookWindowsHookEx(g_hook);
            ended_ = true;
        });
        ASSERT_TRUE(PollFor([] {
            hwnd_ = OwnDockWindow();
            return hwnd_ != nullptr && IsWindowVisible(hwnd_);
        }));
    }
    static void TearDownTestSuite() {
        if (!ended_) SendMessageW(hwnd_, WM_COMMAND, QL_ID_EXIT, 0);
        dialog_.join();
    }

    static inline std::thread dialog_;
    static inline HWND hwnd_ = nullptr;
    static inline std::atomic<bool> ended_{false};
    static inline INT_PTR result_ = 0;
};

TEST_F(DockWindowTest, IsABorderlessLayeredToolWindowWithoutTaskbarButton) {
    const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_EX_LAYERED);
    EXPECT_TRUE(style & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(style & WS_EX_APPWINDOW);
    RECT r{};
    GetWindowRect(hwnd_, &r);
    EXPECT_EQ(r.right - r.left, 650);  // the demo dock
    EXPECT_EQ(r.bottom - r.top, 154);
    // Pointer coordinates are client coordinates: the client area must be the whole picture.
    RECT client{};
    GetClientRect(hwnd_, &client);
    EXPECT_EQ(client.right, 650);
    EXPECT_EQ(client.bottom, 154);
    POINT origin{0, 0};
    ClientToScreen(hwnd_, &origin);
    EXPECT_EQ(origin.x, r.left);
    EXPECT_EQ(origin.y, r.top);
}

TEST_F(DockWindowTest, ForwardsPointerMessagesAndNothingElse) {
    TakeEvents();
    SendMessageW(hwnd_, WM_RBUTTONUP, 0, Point(300, 140));
    SendMessageW(hwnd_, WM_MBUTTONDOWN, 0, Point(300, 140));
    SendMessageW(hwnd_, WM_MOUSEWHEEL, 0, Point(300, 140));
    EXPECT_TRUE(EventsAfterPumping().empty());

    SendMessageW(hwnd_, WM_MOUSEMOVE, 0, Point(-7, 20));
    SendMessageW(hwnd_, WM_LBUTTONDOWN, 0, Point(300, 124));
    SendMessageW(hwnd_, WM_LBUTTONUP, 0, Point(301, -2));
    SendMessageW(hwnd_, WM_RBUTTONDOWN, 0, Point(300, 140));
    const std::vector<Recorded> expected = {
        {PointerMove, 0, -7, 20},
        {PointerDown, 0, 300, 124},
        {PointerUp, 0, 301, -2},
        {PointerDown, 1, 300, 140},
    };
    std::vector<Recorded> events;
    ASSERT_TRUE(PollFor([&] {
        for (const Recorded& r : TakeEvents()) events.push_back(r);
        return events.size() >= expected.size();
    }));
    EXPECT_EQ(events, expected);
}

// With the dialog class's CS_DBLCLKS the system turns a quick second press into a double-click
// message; the dock takes only the presses and releases, so the release after it finds nothing
// pressed and a double-click launches once.
TEST_F(DockWindowTest, ASecondQuickPressArrivesAsADoubleClickAndIsNotForwarded) {
    const ULONG_PTR style = GetClassLongPtrW(hwnd_, GCL_STYLE);
    EXPECT_EQ(style & (CS_DBLCLKS | CS_SAVEBITS), ULONG_PTR{CS_DBLCLKS | CS_SAVEBITS});
    TakeEvents();
    SendMessageW(hwnd_, WM_LBUTTONDOWN, 0, Point(253, 100));
    SendMessageW(hwnd_, WM_LBUTTONUP, 0, Point(253, 100));
    SendMessageW(hwnd_, WM_LBUTTONDBLCLK, 0, Point(253, 100));
    SendMessageW(hwnd_, WM_LBUTTONUP, 0, Point(253, 100));
    const std::vector<Recorded> expected = {
        {PointerDown, 0, 253, 100}, {PointerUp, 0, 253, 100}, {PointerUp, 0, 253, 100}};
    std::vector<Recorded> events;
    ASSERT_TRUE(PollFor([&] {
        for (const Recorded& r : TakeEvents()) events.push_back(r);
        return events.size() >= expected.size();
    }));
    EXPECT_EQ(EventsAfterPumping(), std::vector<Recorded>{});
    EXPECT_EQ(events, expected);
}

TEST_F(DockWindowTest, CursorPollPostsOnlyChangesAlsoOutsideTheWindow) {
    // Above and left of the window, where no move message arrives.
    POINT client{-40, -30};
    POINT screen = client;
    ClientToScreen(hwnd_, &screen);
    SetCursorPos(screen.x, screen.y);
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(hwnd_, &cursor);  // where the system put it

    SendMessageW(hwnd_, WM_MOUSEMOVE, 0, Point(0, 0));
    EventsAfterPumping();
    SendMessageW(hwnd_, WM_TIMER, kPollTimerId, 0);
    SendMessageW(hwnd_, WM_TIMER, kPollTimerId, 0);  // the pointer has not moved
    EXPECT_EQ(EventsAfterPumping(), (std::vector<Recorded>{{PointerMove, 0, cursor.x, cursor.y}}));

    // A move message at the cursor's place is remembered, so the poll has nothing to add.
    SendMessageW(hwnd_, WM_MOUSEMOVE, 0, Point(cursor.x, cursor.y));
    SendMessageW(hwnd_, WM_TIMER, kPollTimerId, 0);
    EXPECT_EQ(EventsAfterPumping().size(), 1u);
}

TEST_F(DockWindowTest, EnterEscapeAndCloseLeaveTheDockOpen) {
    SendMessageW(hwnd_, WM_COMMAND, IDOK, 0);
    SendMessageW(hwnd_, WM_COMMAND, IDCANCEL, 0);
    SendMessageW(hwnd_, WM_CLOSE, 0, 0);
    SendMessageW(hwnd_, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(hwnd_, WM_KEYDOWN, VK_ESCAPE, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(ended_);
    EXPECT_TRUE(IsWindowVisible(hwnd_));
}

TEST_F(DockWindowTest, TrayMessagesOfAnotherIconChangeNothing) {
    SendMessageW(hwnd_, kTrayCallbackMessage, 2, WM_RBUTTONDOWN);  // would open the menu
    SendMessageW(hwnd_, kTrayCallbackMessage, 2, WM_LBUTTONDOWN);
    EXPECT_TRUE(IsWindowVisible(hwnd_));
    EXPECT_FALSE(ended_);
}

TEST_F(DockWindowTest, ExitCommandEndsTheModalRunWithOne) {
    SendMessageW(hwnd_, WM_COMMAND, QL_ID_EXIT, 0);
    ASSERT_TRUE(PollFor([] { return ended_.load(); }));
    EXPECT_EQ(result_, 1);
    EXPECT_FALSE(IsWindow(hwnd_));
}

}  // namespace
}  // namespace ql::win32
