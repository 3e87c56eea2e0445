#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "dock/text_encoding.h"

namespace ql {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsContinuationByte(char c) {
    return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
}

// GB18030 to UTF-8; each byte iconv cannot decode becomes U+FFFD and decoding goes on.
std::string FromGb18030(std::string_view raw) {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    std::string out;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter installed: keep ASCII and mark the rest.
        for (const char c : raw) {
            if (static_cast<uint8_t>(c) < 0x80)
                out += c;
            else
                out += kReplacement;
        }
        return out;
    }
    std::string input(raw);
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (rc != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or a sequence cut off at the end (EINVAL): skip one byte.
        out += kReplacement;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

const char kDefaultFontFace[] = "\xE5\xAE\x8B\xE4\xBD\x93";
const char kDefaultTitle[] = "\xE6\x9C\xAA\xE7\x9F\xA5\xE5\x90\x8D\xE7\xA7\xB0";

std::string TextFromSettings(std::string_view raw) {
    if (TextIsValidUtf8(raw)) return std::string(raw);
    return FromGb18030(raw);
}

size_t TextCopyToBuffer(std::string_view text, char* out, size_t size) {
    if (out == nullptr || size == 0) return 0;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    // Back off to the start of a character when the cut falls inside one.
    if (n < text.size()) {
        while (n > 0 && IsContinuationByte(text[n])) --n;
    }
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return n;
}

}  // namespace ql
