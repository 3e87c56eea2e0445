/*
 * Packs square surfaces into one icon file in memory: a 6-byte directory, a 16-byte entry for each
 * image, then the image data in the same order. IcoEncode fills the entries with sizes and offsets
 * from ImageBytes, and PutImage appends the data afterwards, so the two must agree to the byte.
 * IcoWriteFile encodes before it opens the file, so unusable images leave an existing file as it
 * was.
 */
#include "tools/ico_file.h"

#include <cstdio>

namespace ql {
namespace {

constexpr uint32_t kDirectoryBytes = 6;
constexpr uint32_t kEntryBytes = 16;
constexpr uint32_t kHeaderBytes = 40;

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Mask rows are padded to whole 32-bit words.
uint32_t MaskBytes(uint32_t side) {
    // A side of 48 needs two words, 8 bytes, per row and 384 bytes in all; a side of 16 needs 4
    // bytes per row, 64 in all.
    return (side + 31) / 32 * 4 * side;
}

uint32_t ImageBytes(uint32_t side) {
    return kHeaderBytes + side * side * 4 + MaskBytes(side);
}

void PutImage(std::vector<uint8_t>& out, const Surface& s) {
    const uint32_t side = static_cast<uint32_t>(s.width);
    Put32(out, kHeaderBytes);
    Put32(out, side);
    Put32(out, side * 2);  // colour rows and mask rows
    Put16(out, 1);         // planes
    Put16(out, 32);        // bits per pixel
    Put32(out, 0);         // no compression
    Put32(out, side * side * 4 + MaskBytes(side));
    // The 24 bytes written so far and these four zero fields make up the 40 of kHeaderBytes.
    for (int k = 0; k < 4; ++k) Put32(out, 0);
    // The test comes before the decrement, so the unsigned countdown ends after row 0 without
    // wrapping.
    for (uint32_t row = side; row-- > 0;) {
        for (uint32_t x = 0; x < side; ++x) Put32(out, s.pixels[row * side + x]);
    }
    out.insert(out.end(), MaskBytes(side), 0);
}

}  // namespace

std::vector<uint8_t> IcoEncode(const std::vector<const Surface*>& images) {
    if (images.empty() || images.size() > 0xFFFF) return {};
    for (const Surface* s : images) {
        if (s == nullptr || s->pixels == nullptr || s->width != s->height || s->width < 1 ||
            s->width > 256) {
            return {};
        }
    }
    std::vector<uint8_t> out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon, not a cursor
    Put16(out, static_cast<uint32_t>(images.size()));
    // With two images of side 48 the data starts at 6 + 2 * 16 = 38; each takes 40 + 9216 + 384 =
    // 9640 bytes, so the second starts at 9678.
    uint32_t offset = kDirectoryBytes + kEntryBytes * static_cast<uint32_t>(images.size());
    for (const Surface* s : images) {
        const uint32_t side = static_cast<uint32_t>(s->width);
        out.push_back(static_cast<uint8_t>(side == 256 ? 0 : side));  // 0 stands for 256
        out.push_back(static_cast<uint8_t>(side == 256 ? 0 : side));
        out.push_back(0);  // no palette
        out.push_back(0);
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, ImageBytes(side));
        Put32(out, offset);
        offset += ImageBytes(side);
    }
    for (const Surface* s : images) PutImage(out, *s);
    return out;
}

bool IcoWriteFile(const std::string& path, const std::vector<const Surface*>& images) {
    const std::vector<uint8_t> bytes = IcoEncode(images);
    if (bytes.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first in the test so that the file is closed after a short write too.
    return std::fclose(f) == 0 && written;
}

}  // namespace ql
