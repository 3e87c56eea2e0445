// Asking another program: runs it without a shell and takes what it prints.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ql {

// The standard output of argv[0] (looked up in PATH) run with the arguments, its standard
// input and error on /dev/null; at most 64 KiB are kept. None when it cannot be started, does
// not end with status 0, or takes longer than `timeoutMs` (it is then killed).
std::optional<std::string> RunCapture(const std::vector<std::string>& argv, int timeoutMs);

}  // namespace ql
