// quenlow-render: the real dock on the headless host, driven by a script on a virtual clock,
// written out as the pictures its window would show.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/render_options.h"
#include "tools/render_run.h"
#include "tools/render_script.h"

// Turns the command line and the script into options and actions, then hands both to RenderRun,
// whose result becomes the exit code. Bad input found here ends the program before any output is
// prepared.
int main(int argc, char** argv) {
    using namespace ql;
    RenderOptions options;
    std::string error;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    switch (RenderParseArguments(arguments, &options, &error)) {
        case RenderCommand::Help:
            std::fputs(kRenderUsage, stdout);
            return kRenderOk;
        case RenderCommand::Error:
            std::fprintf(stderr, "quenlow-render: %s\n%s", error.c_str(), kRenderUsage);
            return kRenderBadInput;
        case RenderCommand::Run:
            break;
    }
    // With an error code the folder test does not throw: a path that cannot be examined counts as
    // no folder.
    std::error_code code;
    if (!std::filesystem::is_directory(options.skinDir, code)) {
        std::fprintf(stderr, "quenlow-render: SKIN_DIR %s: not a folder\n",
                     options.skinDir.c_str());
        return kRenderBadInput;
    }
    std::vector<RenderAction> actions;
    if (!options.scriptPath.empty()) {
        RenderScriptError scriptError;
        if (!RenderScriptLoad(options.scriptPath, &actions, &scriptError)) {
            std::fprintf(stderr, "quenlow-render: %s\n", scriptError.Text().c_str());
            return kRenderBadInput;
        }
        // RenderRun takes an empty list to mean that no script was given and would shoot "rest",
        // so a script without actions has to be refused here.
        if (actions.empty()) {
            std::fprintf(stderr, "quenlow-render: %s: the script has no action\n",
                         options.scriptPath.c_str());
            return kRenderBadInput;
        }
    }
    return RenderRun(options, actions);
}
