#include "dock/context.h"

namespace ql {

DockContext& DockContextInstance() {
    static DockContext context{};  // zero-initialised: nothing built yet
    return context;
}

}  // namespace ql
