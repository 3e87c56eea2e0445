#include "dock/headless_host.h"

namespace ql {

DockWorkArea HeadlessHost::WorkArea() const {
    return workArea_;
}

}  // namespace ql
