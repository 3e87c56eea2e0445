// The renderer's script: one timed action a line, "TIME ACTION ARGS", '#' to the end of a line
// is a comment. Parsing checks the whole file before anything runs, so a bad line never leaves
// half a run's output behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

enum class RenderActionKind {
    Move,           // move X Y
    Down,           // down X Y: primary press
    Up,             // up X Y: primary release
    SecondaryDown,  // rdown X Y
    TrayLeft,       // tray-left
    TrayRight,      // tray-right
    MenuPortal,     // menu portal
    MenuExit,       // menu exit
    Shot,           // shot NAME
};

struct RenderAction {
    uint32_t time = 0;  // ms since the window was first shown
    RenderActionKind kind = RenderActionKind::Move;
    int32_t x = 0;  // client coordinates, signed 16-bit
    int32_t y = 0;
    std::string name;  // shot name, without ".png"
    int32_t line = 0;  // 1-based line in the script
};

// Bounds of a script: an hour of virtual time keeps a run to a few hundred thousand pump steps.
inline constexpr uint32_t kRenderMaxTime = 3'600'000;
inline constexpr size_t kRenderMaxScriptBytes = 1 << 20;
inline constexpr size_t kRenderMaxShotName = 64;

struct RenderScriptError {
    std::string file;
    int32_t line = 0;  // 0: the file as a whole
    std::string message;

    // "FILE:LINE: message", or "FILE: message" for the file as a whole.
    std::string Text() const;
};

// Parses a script's text; `file` names it in errors. Actions keep the script's order, which is
// also time order. False with `error` filled at the first bad line.
bool RenderScriptParse(std::string_view text, const std::string& file,
                       std::vector<RenderAction>* actions, RenderScriptError* error);

// Reads and parses the file at `path`.
bool RenderScriptLoad(const std::string& path, std::vector<RenderAction>* actions,
                      RenderScriptError* error);

// Shot names become file names in the output folder, so they are held to letters, digits,
// '_', '-' and inner '.', never a path.
bool RenderShotNameValid(std::string_view name);

// A name that Windows takes for a device whatever its extension ("con", "NUL.x", "com1").
bool RenderShotNameIsDevice(std::string_view name);

}  // namespace ql
