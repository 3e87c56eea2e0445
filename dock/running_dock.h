// Finding the dock that runs on a folder, to tell it that its settings changed. The dock keeps
// a small file in the user's runtime folder ($XDG_RUNTIME_DIR, else quenlow/ in the user's
// cache folder) naming its process, its start time and its folder; a change is announced with SIGHUP only
// to a process that is still that one: the user's own, started at that time, a "quenlow".
#pragma once

#include <string>

namespace ql {

// The marker file for `folder` (with its trailing separator) in `runtimeFolder`; empty (no
// marker) when that is empty.
std::string RunningDockMarkerPath(const std::string& folder, const std::string& runtimeFolder);
std::string RunningDockMarkerPath(const std::string& folder);  // from the environment

// Called by the dock once it runs: writes the marker, unless it names another live dock.
void RunningDockAnnounce(const std::string& folder);
// Removes the marker when it names this process.
void RunningDockWithdraw(const std::string& folder);

enum class RunningDockSignal { Sent, NoneRunning, Failed };
// Sends SIGHUP to the dock of `folder` when the marker names a live dock of this user.
RunningDockSignal RunningDockAskRestart(const std::string& folder);

}  // namespace ql
