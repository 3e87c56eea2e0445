#include <cstring>

#include "dock/text_encoding.h"

namespace ql {

// The two defaults in code page 936, the system code page the ANSI text functions use.
const char kDefaultFontFace[] = "\xCB\xCE\xCC\xE5";
const char kDefaultTitle[] = "\xCE\xB4\xD6\xAA\xC3\xFB\xB3\xC6";

std::string TextFromSettings(std::string_view raw) {
    return std::string(raw);
}

size_t TextCopyToBuffer(std::string_view text, char* out, size_t size) {
    if (out == nullptr || size == 0) return 0;
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return n;
}

}  // namespace ql
