// One scripted session of the real dock on the headless host, written out as pictures.
#pragma once

#include <vector>

#include "tools/render_options.h"
#include "tools/render_script.h"

namespace ql {

// Exit statuses of the renderer.
inline constexpr int kRenderOk = 0;
inline constexpr int kRenderFailed = 1;    // a write failed during the run, or the engine
inline constexpr int kRenderBadInput = 2;  // arguments, script, folders: nothing was run

// Checks the output places, runs the session and writes the shots, the sheet, the frames and
// the plug-in log that `options` asks for. Messages go to standard error. Without actions the
// run takes one shot, "rest", once the rising animation has ended.
int RenderRun(const RenderOptions& options, const std::vector<RenderAction>& actions);

}  // namespace ql
