#include "engine/raster/resample.h"

namespace ql {

void ResampleStateInit() {}

}  // namespace ql
