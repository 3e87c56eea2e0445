/*
 * Picks between wide-character and ANSI drawing, and converts UTF-8 to UTF-16 with two
 * MultiByteToWideChar calls, one that counts and one that fills.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "shell/text_gdi/wide_text.h"

#include <climits>

#include "dock/text_encoding.h"

namespace ql::win32 {

bool TextTakesWideCalls(std::string_view text) {
    bool beyondAscii = false;
    for (const char c : text) beyondAscii |= static_cast<unsigned char>(c) >= 0x80;
    return beyondAscii && TextIsValidUtf8(text);
}

std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty() || text.size() > INT_MAX) return std::wstring();
    const int length = static_cast<int>(text.size());
    // MB_ERR_INVALID_CHARS makes malformed input yield 0 units; the count includes no terminator,
    // because the length is passed explicitly.
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), units);
    return wide;
}

}  // namespace ql::win32
