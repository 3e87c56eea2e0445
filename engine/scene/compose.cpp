#include "engine/scene/compose.h"

namespace ql {

void SceneFlushDirty() {}

}  // namespace ql
