// quenlow-launchers: puts the user's applications on the dock, takes them off and reorders
// them, in the folder the dock itself uses (or --config DIR), and tells a running dock of that
// folder to start again with the new settings.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dock/app_launchers.h"
#include "dock/program_start.h"
#include "dock/running_dock.h"

namespace {

constexpr char kUsage[] =
    "usage: quenlow-launchers [--config DIR] add ENTRY [--at N]\n"
    "       quenlow-launchers [--config DIR] remove N\n"
    "       quenlow-launchers [--config DIR] move N M\n"
    "       quenlow-launchers [--config DIR] list\n"
    "ENTRY is a desktop entry's id (firefox.desktop) or the path of a .desktop file.\n";

int Refuse(const std::string& message) {
    std::fprintf(stderr, "quenlow-launchers: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// A whole decimal number of 1 to 999; 0 for anything else.
int Number(const std::string& text) {
    if (text.empty() || text.size() > 3) return 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
    }
    return std::atoi(text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string config;
    if (args.size() >= 2 && args[0] == "--config") {
        std::string error;
        config = ql::DockAbsoluteFolder(args[1], &error);
        if (config.empty()) return Refuse(error);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.empty()) return Refuse("no command given");
    const std::string& command = args[0];
    const size_t operands = args.size() - 1;

    const ql::DockFolderChoice choice = ql::DockFindFolder(config);
    if (!choice.error.empty()) {
        std::fprintf(stderr, "quenlow-launchers: %s\n", choice.error.c_str());
        return 1;
    }
    // An installed dock that never ran yet gets its first settings now, as its start would.
    ql::DockFillOnFirstStart(choice);

    ql::AppOutcome outcome;
    bool changes = true;
    if (command == "add" && (operands == 1 || (operands == 3 && args[2] == "--at"))) {
        const int at = operands == 3 ? Number(args[3]) : 0;
        if (operands == 3 && at == 0) return Refuse("--at needs an icon number");
        outcome = ql::AppAdd(choice.folder, args[1], at, ql::AppLookupFromSystem());
    } else if (command == "remove" && operands == 1) {
        if (Number(args[1]) == 0) return Refuse("remove needs an icon number");
        outcome = ql::AppRemove(choice.folder, Number(args[1]));
    } else if (command == "move" && operands == 2) {
        if (Number(args[1]) == 0 || Number(args[2]) == 0) return Refuse("move needs two numbers");
        outcome = ql::AppMove(choice.folder, Number(args[1]), Number(args[2]));
    } else if (command == "list" && operands == 0) {
        outcome = ql::AppList(choice.folder);
        changes = false;
    } else {
        return Refuse("unknown command or wrong operands: " + command);
    }
    if (outcome.status != 0) {
        std::fprintf(stderr, "quenlow-launchers: %s\n", outcome.message.c_str());
        return outcome.status;
    }
    if (!changes) {
        std::fputs(outcome.message.c_str(), stdout);
        return 0;
    }
    std::printf("quenlow-launchers: %s\n", outcome.message.c_str());
    if (ql::RunningDockAskRestart(choice.folder) == ql::RunningDockSignal::Sent) {
        std::printf("quenlow-launchers: the running dock starts again with it\n");
    }
    return 0;
}
