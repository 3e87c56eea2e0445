// Opening files that the user names (settings, images): only regular files are read, so that a
// FIFO, a device or a directory given by mistake or by malice can never block or flood a read.
#pragma once

#include <cstdio>

namespace ql {

enum class FileOpenOutcome {
    Opened,
    Missing,     // nothing has that name
    NotRegular,  // a FIFO, device, directory, socket: reads as missing for lookups
    Failed,      // exists but cannot be opened (permissions, I/O)
};

// Opens `path` for binary reading without blocking on anything that is not a regular file.
// The stream, when one is returned, blocks as usual. `outcome` may be null.
std::FILE* FileOpenRegular(const char* path, FileOpenOutcome* outcome = nullptr);

}  // namespace ql
