// The text rule of the Windows build, as on Linux: a value that is valid UTF-8 is UTF-8 and
// goes through the wide-character calls; anything else is in the system code page and goes
// through the ANSI calls as it stands.
#pragma once

#include <string>
#include <string_view>

namespace ql::win32 {

// True when `text` should be drawn through the wide-character calls: valid UTF-8 with at least
// one byte above 0x7F (plain ASCII reads the same either way).
bool TextTakesWideCalls(std::string_view text);

// UTF-8 converted to UTF-16; empty for empty or invalid input.
std::wstring WideFromUtf8(std::string_view text);

}  // namespace ql::win32
