/*
 * Rebuilds the argument list from /proc and executes the same binary over the running process,
 * which keeps its process id and environment.
 */
#include "shell/x11/x11_restart.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ql::x11 {

void RestartProgram() {
    // The arguments as the kernel keeps them: each ends in a zero byte.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    for (size_t start = 0; start < text.size();) {
        // The closing zero byte adds no extra argument, while an empty one between two zero bytes
        // is kept.
        const size_t end = text.find('\0', start);
        arguments.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (arguments.empty()) return;
    std::vector<char*> argv;
    // These pointers reach into `arguments`, which must not change before execv.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
}

}  // namespace ql::x11
