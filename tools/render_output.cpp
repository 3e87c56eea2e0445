/*
 * Prepares output folders and writes pictures through a temporary file. RenderPrepareFolder tests
 * a folder by making a file in it, so that a bad destination shows up before the work starts.
 * RenderWritePng reorders the pixels, encodes them into a ".partial" file and renames that to the
 * final name only after encoding, flushing and closing have all succeeded. Failures come back as
 * false with a reason that leaves out the path, which the caller adds.
 */
#include "tools/render_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/image/png_export.h"

namespace ql {

std::string RenderJoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    if (last == '/' || last == '\\') return folder + name;
    return folder + "/" + name;
}

bool RenderPrepareFolder(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code code;
    if (!fs::exists(folder, code)) {
        fs::create_directories(folder, code);
        if (code) {
            *error = "cannot create the folder: " + code.message();
            return false;
        }
    }
    if (!fs::is_directory(folder, code)) {
        *error = "not a folder";
        return false;
    }
    // Opening a real file tests what the folder's existence does not show, such as missing write
    // permission. The probe is removed again at once.
    const std::string probe = RenderJoinPath(folder, ".quenlow-render-probe");
    std::FILE* stream = std::fopen(probe.c_str(), "wb");
    if (stream == nullptr) {
        *error = std::string("not writable: ") + std::strerror(errno);
        return false;
    }
    std::fclose(stream);
    std::remove(probe.c_str());
    return true;
}

bool RenderWritePng(const std::string& path, const uint32_t* pixels, int32_t width,
                    int32_t height, std::string* error) {
    // The encoder takes bytes in the order R, G, B, A, so 0x80FF4020 becomes FF 40 20 80. Widening
    // to size_t before multiplying keeps the size from overflowing 32 bits.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* out = rgba.data();
    for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
        const uint32_t p = pixels[i];
        *out++ = static_cast<uint8_t>(p >> 16);
        *out++ = static_cast<uint8_t>(p >> 8);
        *out++ = static_cast<uint8_t>(p);
        *out++ = static_cast<uint8_t>(p >> 24);
    }
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    // Type 6 is PNG's colour with alpha; at 8 bits a channel it takes the 4 bytes per pixel used
    // for rowBytes.
    layout.colorType = 6;
    layout.bitDepth = 8;
    layout.rows = rgba.data();
    layout.rowBytes = width * 4;

    const std::string partial = path + ".partial";
    std::FILE* stream = std::fopen(partial.c_str(), "wb");
    if (stream == nullptr) {
        *error = std::string("cannot create: ") + std::strerror(errno);
        return false;
    }
    const bool encoded = PngWriteStream(stream, layout);
    // Buffered data may reach the disk only at the flush or the close, so a full disk can show up
    // here after an encoding that seemed to work. Each result is kept in its own variable so that
    // the stream is closed in every case.
    const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    const bool closed = std::fclose(stream) == 0;
    if (!encoded || !flushed || !closed) {
        std::remove(partial.c_str());
        *error = "cannot write (disk full?)";
        return false;
    }
    std::error_code code;
    std::filesystem::rename(partial, path, code);
    // The retry is limited to a regular file, so a folder that bears the picture's name is not
    // removed.
    if (code && std::filesystem::is_regular_file(path)) {
        // Some C runtimes refuse to rename over an existing file; the new picture is whole, so
        // the old one may go first.
        std::filesystem::remove(path, code);
        std::filesystem::rename(partial, path, code);
    }
    if (code) {
        std::remove(partial.c_str());
        *error = "cannot rename into place: " + code.message();
        return false;
    }
    return true;
}

}  // namespace ql
