// Warnings for a skin author: the dock draws nothing for an image it could not load and says
// nothing about it, so the renderer names each such image on standard error.
#pragma once

namespace ql {

// After the settings were loaded: one line for a missing settings file, and one line per icon,
// panel piece or named balloon image that did not load.
void ReportSkinProblems();

}  // namespace ql
