// The first start of an installed dock: the user's folder is filled with a copy of the demo
// skin. The copy takes only regular files and folders (links and special files of the source
// are left out), never replaces or writes through anything already in the folder, and puts the
// settings file in place last: a copy cut short (a crash, a full disk) leaves a folder without
// quenlow.ini, which the next start fills again, so a half-copied folder is never taken for a
// complete one. Every file appears under its name only once it is complete.
#pragma once

#include <string>

namespace ql {

enum class FolderFillOutcome {
    AlreadyFilled,  // the folder has something named quenlow.ini: nothing was done
    Filled,
    NoSource,       // the demo skin (its quenlow.ini) is not there
    Failed,         // see the message
};

// Creates `path` and its missing parents, each new one private to the user (as the base
// directory rules ask); `message` says what failed.
bool DockMakeFolders(const std::string& path, std::string* message);

// Creates `folder` (and its missing parents, private to the user) when needed and fills it
// from `source` unless it holds a quenlow.ini. `message` says what failed.
FolderFillOutcome DockFillFolder(const std::string& source, const std::string& folder,
                                 std::string* message);

// A fault for tests: once this many files are in place, the next one fails as on a full disk.
// Negative turns the fault off.
void DockFillFolderSetFaultForTesting(int failAfterFiles);

}  // namespace ql
