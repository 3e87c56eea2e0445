/*
 * Turns the start at login on or off through one value under the current user's Run key. The
 * arguments are checked first, then the key is opened, and the value is set to the line RunCommand
 * builds or deleted. Both branches meet again at the end, where the key is closed.
 */
#include <windows.h>

#include "dock/autostart.h"

namespace ql {
namespace {

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunValue[] = "QuenLow";
// The same key as kRunKey, spelled for messages; the two must change together.
constexpr char kRunPlace[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Every argument in double quotes (a Windows path holds none itself); backslashes before the
// closing quote are doubled, so that the program's own parsing gives the path back.
std::string RunCommand(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& arg : argv) {
        if (!line.empty()) line += ' ';
        line += '"' + arg;
        for (size_t i = arg.size(); i > 0 && arg[i - 1] == '\\'; --i) line += '\\';
        line += '"';
    }
    return line;
}

}  // namespace

AutostartResult DockSetAutostart(bool on, const std::vector<std::string>& argv) {
    AutostartResult result;
    // RunCommand does not escape quotes, so an argument holding one is refused here. The check
    // runs for turning off as well.
    for (const std::string& arg : argv) {
        if (arg.empty() || arg.find('"') != std::string::npos) {
            result.message = "the program's path or folder cannot be written into the Run key";
            return result;
        }
    }
    HKEY key = nullptr;
    // Opens the key, or creates it when absent. The right to set values also covers deleting them.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        result.message = std::string("cannot open ") + kRunPlace;
        return result;
    }
    if (on) {
        const std::string command = RunCommand(argv);
        // The size of a REG_SZ value counts its terminating zero, hence the 1 added.
        result.ok = RegSetValueExA(key, kRunValue, 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(command.c_str()),
                                   static_cast<DWORD>(command.size() + 1)) == ERROR_SUCCESS;
        result.message = result.ok ? std::string("the dock starts at login (the value QuenLow of ") +
                                         kRunPlace + " runs " + command + ")"
                                   : std::string("cannot write the value QuenLow of ") + kRunPlace;
    } else {
        const LONG removed = RegDeleteValueA(key, kRunValue);
        // A value that was not there counts as success, with a message of its own.
        result.ok = removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
        result.message = removed == ERROR_SUCCESS
                             ? std::string("the dock no longer starts at login (removed the "
                                           "value QuenLow of ") + kRunPlace + ")"
                         : result.ok ? std::string("the dock did not start at login")
                                     : std::string("cannot remove the value QuenLow of ") +
                                           kRunPlace;
    }
    RegCloseKey(key);
    return result;
}

}  // namespace ql
