#include "dock/host.h"

#include "dock/session.h"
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

void DockHost::StartCursorPoll() {
    if (session_ != nullptr) session_->SetDockPoll(true);
    CursorPollChanged(true);
}

void DockHost::StopCursorPoll() {
    if (session_ != nullptr) session_->SetDockPoll(false);
    CursorPollChanged(false);
}

DockPoint DockHost::CursorPosition() const {
    if (const std::optional<DockPoint> cursor = QueryCursor()) return *cursor;
    return session_ != nullptr ? session_->LastPoint() : DockPoint{0, 0};
}

bool DockHost::HideToTray() {
    if (!PutInTray()) return false;
    if (session_ != nullptr) session_->WindowHidden();
    return true;
}

void DockHost::EndProgram() {
    if (session_ != nullptr) session_->End();
    EndRunLoop();
}

void DockInstallHost(DockHost* host) {
    g_installed = host;
}

DockHost& DockInstalledHost() {
    static NoWindowHost fallback;
    return g_installed != nullptr ? *g_installed : fallback;
}

}  // namespace ql
