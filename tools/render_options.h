// The renderer's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dock/host.h"

namespace ql {

inline constexpr char kRenderUsage[] =
    "usage: quenlow-render [--script FILE] [--out DIR] [--sheet FILE.png] [--frames DIR]\n"
    "                      [--work-area L,T,R,B] [--scale S] [--plugin-log FILE | --launch]\n"
    "                      SKIN_DIR\n";

struct RenderOptions {
    std::string skinDir;     // stands for the executable's directory
    std::string scriptPath;  // empty: one shot "rest" after the rising animation
    std::string outDir = ".";
    std::string sheetPath;   // empty: no contact sheet
    std::string framesDir;   // empty: presented frames are not written
    std::string pluginLog;   // empty: clicks are not written down
    bool launch = false;     // clicks go to the skin folder's plug-in, which starts programs
    std::optional<DockWorkArea> workArea;
    int32_t scaleQuarters = 0;  // 0: the dock's own choice (dock/scale.h)
};

enum class RenderCommand { Run, Help, Error };

// Options are "--name VALUE" or "--name=VALUE", each at most once, the flag "--launch" (not
// with --plugin-log), and exactly one SKIN_DIR.
// On Error, `error` says what was wrong.
RenderCommand RenderParseArguments(const std::vector<std::string>& arguments,
                                   RenderOptions* options, std::string* error);

// "S": a number from 1 to 4, in quarters rounded to the nearest; none otherwise.
std::optional<int32_t> RenderParseScale(const std::string& text);

// "L,T,R,B": four decimal integers within 16-bit screen coordinates, L < R and T < B.
std::optional<DockWorkArea> RenderParseWorkArea(const std::string& text);

}  // namespace ql
