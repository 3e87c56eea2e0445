#include "dock/host.h"

#include "engine/foundation/platform.h"

namespace ql {
namespace {

// Answers for a dock that runs before any host installed itself (the settings loader in tests):
// a full-HD screen without task bars, and no window to act on.
class NoWindowHost final : public DockHost {
  public:
    DockWorkArea WorkArea() const override { return {0, 0, 1920, 1080}; }
    std::optional<DockPoint> QueryCursor() const override { return DockPoint{0, 0}; }
    DockWindowPlace WindowPlace() const override { return {0, 0, 0, 0}; }
    void MoveWindow(int32_t, int32_t) override {}
    void CapturePointer() override {}
    void ReleasePointer() override {}
    bool PutInTray() override { return false; }
    bool TakeOutOfTray() override { return false; }
    void RemoveTrayIcon() override {}
    void OpenTrayMenu(bool) override {}
    void OpenAddress(const std::string&) override {}
    void PresentRect(const Rect16&) override {}
    void EndRunLoop() override {}
};

DockHost* g_installed = nullptr;

}  // namespace

uint32_t DockHost::NowMs() const {
    return PlatformTickCount();
}

void DockHost::SetTicking(SessionTick, bool, uint32_t) {}

bool DockHost::SleepsWhenIdle() const {
    return false;
}

void DockHost::CursorPollChanged(bool) {}

void DockHost::CursorLeftWindow() {}

void DockInstallHost(DockHost* host) {
    g_installed = host;
}

DockHost& DockInstalledHost() {
    static NoWindowHost fallback;
    return g_installed != nullptr ? *g_installed : fallback;
}

}  // namespace ql
