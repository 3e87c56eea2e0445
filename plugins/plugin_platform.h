// The operating-system services the plug-ins need: where their own file lies, and starting a
// program that lives on by itself.
#pragma once

#include <string>
#include <vector>

// The dock's entry point, exported from the plug-in with C linkage.
#ifdef _WIN32
#define QL_PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define QL_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace ql::plugin {

// The directory of the plug-in file that holds this code, with its trailing separator; empty
// if unknown.
std::string PluginDirectory();

// Starts argv[0] (found through the program search path when it has no directory) with the
// arguments, without a shell, and returns at once; nothing is left behind when the program
// ends. False when nothing could be started.
bool StartDetached(const std::vector<std::string>& argv);

}  // namespace ql::plugin
