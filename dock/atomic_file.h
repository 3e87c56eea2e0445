// Replacing a file so that readers only ever see the old content or the new content: the data
// goes to a temporary file beside the target, reaches the disk, and is then renamed over it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ql {

// The temporary file a write to `path` goes through.
std::string AtomicFileTemporaryPath(const std::string& path);

// Writes `data` as the new content of `path`. False, with `path` untouched and no temporary
// file left behind, when any step fails.
bool AtomicFileWrite(const std::string& path, std::string_view data);

// A fault for tests: after `failAfterBytes` bytes of the temporary file the write fails as on a
// full disk. With `abandon` the writer stops dead instead, leaving the partial temporary file
// as a crash would. A negative `failAfterBytes` turns the fault off.
struct AtomicWriteFault {
    int64_t failAfterBytes = -1;
    bool abandon = false;
};
void AtomicFileSetFaultForTesting(AtomicWriteFault fault);

}  // namespace ql
