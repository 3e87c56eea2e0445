#include "dock/ini_file.h"
#include "dock/text_encoding.h"

namespace ql {

// The two defaults in code page 936, the system code page the ANSI text functions use.
const char kDefaultFontFace[] = "\xCB\xCE\xCC\xE5";
const char kDefaultTitle[] = "\xCE\xB4\xD6\xAA\xC3\xFB\xB3\xC6";

std::string TextFromSettings(std::string_view raw) {
    return std::string(raw);
}

// Cut by bytes, as the system's profile functions cut text in the system code page.
size_t TextCopyToBuffer(std::string_view text, char* out, size_t size) {
    return IniCopyString(text, out, size);
}

}  // namespace ql
