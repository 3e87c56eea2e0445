#include "dock/host.h"

namespace ql {
namespace {

// Answers for a dock that runs before any host installed itself (the settings loader in tests):
// a full-HD screen without task bars, and no window to act on.
class NoWindowHost final : public DockHost {
  public:
    DockWorkArea WorkArea() const override { return {0, 0, 1920, 1080}; }
    void StartCursorPoll() override {}
    void StopCursorPoll() override {}
    DockPoint CursorPosition() const override { return {0, 0}; }
    DockWindowPlace WindowPlace() const override { return {0, 0, 0, 0}; }
    void MoveWindow(int32_t, int32_t) override {}
    void CapturePointer() override {}
    void ReleasePointer() override {}
    bool HideToTray() override { return false; }
    void EndProgram() override {}
};

DockHost* g_installed = nullptr;

}  // namespace

void DockInstallHost(DockHost* host) {
    g_installed = host;
}

DockHost& DockInstalledHost() {
    static NoWindowHost fallback;
    return g_installed != nullptr ? *g_installed : fallback;
}

}  // namespace ql
