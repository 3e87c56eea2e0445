// A host without a window system, for tests and tools: a plain screen with no task bars.
#pragma once

#include "dock/host.h"

namespace ql {

class HeadlessHost final : public DockHost {
  public:
    static constexpr DockWorkArea kDefaultWorkArea{0, 0, 1920, 1080};

    HeadlessHost() = default;
    explicit HeadlessHost(DockWorkArea workArea) : workArea_(workArea) {}

    DockWorkArea WorkArea() const override;
    void SetWorkArea(DockWorkArea workArea) { workArea_ = workArea; }

  private:
    DockWorkArea workArea_ = kDefaultWorkArea;
};

}  // namespace ql
