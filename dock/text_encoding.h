// Text values of the settings file (font face, titles) in the form this build's text renderer
// takes. The Linux build works in UTF-8: a value that is valid UTF-8 is kept as it is, anything
// else is taken as GB18030 (a superset of code page 936, GBK) and converted. The Windows build
// keeps the bytes as they are, in the system code page the ANSI text functions expect.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ql {

// Built-in defaults, already in this build's text form.
extern const char kDefaultFontFace[];  // "宋体"
extern const char kDefaultTitle[];     // "未知名称"

// A settings value converted to this build's text form. Bytes that cannot be decoded become
// U+FFFD on Linux.
std::string TextFromSettings(std::string_view raw);

// Copies text into a buffer of `size` bytes, cut to size - 1 bytes without splitting a
// character, and terminated; returns the bytes copied. Nothing is written when size is 0.
size_t TextCopyToBuffer(std::string_view text, char* out, size_t size);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF).
bool TextIsValidUtf8(std::string_view bytes);

}  // namespace ql
