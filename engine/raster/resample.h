// Filtered resampling and the resampler's process-wide scratch state.
#pragma once

namespace ql {

// Creates the resampler's Lock and scratch tables; called once by EngineStart.
void ResampleStateInit();

}  // namespace ql
