/*
 * Unpacks each pixel by shifts, so the bytes come out alike on either host byte order.
 */
#include "shell/sni/icon_pixmap.h"

namespace ql::sni {

std::vector<uint8_t> IconPixmapBytes(const Pixel* pixels, size_t count) {
    std::vector<uint8_t> bytes;
    bytes.reserve(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const Pixel p = pixels[i];
        // 0x80FF4020 becomes 80 FF 40 20.
        bytes.push_back(static_cast<uint8_t>(p >> 24));
        bytes.push_back(static_cast<uint8_t>(p >> 16));
        bytes.push_back(static_cast<uint8_t>(p >> 8));
        bytes.push_back(static_cast<uint8_t>(p));
    }
    return bytes;
}

}  // namespace ql::sni
