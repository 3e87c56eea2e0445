#include "dock/host.h"

#include "dock/headless_host.h"

namespace ql {
namespace {

DockHost* g_installed = nullptr;

}  // namespace

void DockInstallHost(DockHost* host) {
    g_installed = host;
}

DockHost& DockInstalledHost() {
    static HeadlessHost fallback;
    return g_installed != nullptr ? *g_installed : fallback;
}

}  // namespace ql
