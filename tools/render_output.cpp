#include "tools/render_output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/image/png_export.h"

namespace ql {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Twelve random letters, so that nobody can guess and plant a temporary file's name.
std::string RandomSuffix() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string suffix;
    for (int i = 0; i < 12; ++i) suffix += kLetters[pick(source)];
    return suffix;
}

// Opens a new file for writing; fails when anything, a link or a FIFO included, has the name.
int OpenExclusive(const std::string& path) {
#ifdef _WIN32
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                0666);
#endif
}

// A new file under `prefix` and a fresh suffix, as a stream, its name in `created`; null with
// errno set when none can be made.
std::FILE* CreateTemporary(const std::string& prefix, std::string* created) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = prefix + RandomSuffix();
        const int fd = OpenExclusive(candidate);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return nullptr;
        std::FILE* stream = fdopen(fd, "wb");
        if (stream == nullptr) {
            const int reason = errno;
            close(fd);
            std::remove(candidate.c_str());
            errno = reason;
            return nullptr;
        }
        *created = candidate;
        return stream;
    }
    errno = EEXIST;
    return nullptr;
}

const char* KindName(fs::file_type type) {
    switch (type) {
        case fs::file_type::symlink:
            return "a symbolic link";
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::fifo:
            return "a FIFO";
        case fs::file_type::block:
        case fs::file_type::character:
            return "a device";
        case fs::file_type::socket:
            return "a socket";
        default:
            return "not a regular file";
    }
}

// Writes through `encode` into a fresh temporary file and renames it over `path`.
bool WriteReplacing(const std::string& path, const std::function<bool(std::FILE*)>& encode,
                    std::string* error) {
    std::string temporary;
    std::FILE* stream = CreateTemporary(RenderTemporaryPrefix(path), &temporary);
    if (stream == nullptr) {
        *error = ErrnoText("cannot create a file beside it");
        return false;
    }
    const bool encoded = encode(stream);
    const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    const bool closed = std::fclose(stream) == 0;
    if (!encoded || !flushed || !closed) {
        std::remove(temporary.c_str());
        *error = "cannot write (disk full?)";
        return false;
    }
    // Checked again at the last moment: something else may have taken the name since the run
    // began.
    if (!RenderCheckTarget(path, error)) {
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code code;
    fs::rename(temporary, path, code);
    if (code && fs::is_regular_file(fs::symlink_status(path))) {
        // Some C runtimes refuse to rename over an existing file; the new content is whole, so
        // the old file may go first.
        fs::remove(path, code);
        fs::rename(temporary, path, code);
    }
    if (code) {
        std::remove(temporary.c_str());
        *error = "cannot rename into place: " + code.message();
        return false;
    }
    return true;
}

}  // namespace

std::string RenderJoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    if (last == '/' || last == '\\') return folder + name;
    return folder + "/" + name;
}

std::string RenderTemporaryPrefix(const std::string& path) {
    return path + ".tmp-";
}

bool RenderCheckFolder(const std::string& folder, std::string* error) {
    // The folder itself, or the nearest ancestor that exists, in which it would be made.
    fs::path existing = folder.empty() ? fs::path(".") : fs::path(folder);
    for (;;) {
        std::error_code code;
        const fs::file_type type = fs::status(existing, code).type();
        if (type == fs::file_type::directory) break;
        if (type != fs::file_type::not_found) {
            *error = existing == fs::path(folder)
                         ? std::string("not a folder")
                         : "cannot create the folder: " + existing.string() + " is not a folder";
            return false;
        }
        existing = existing.has_relative_path() && existing.has_parent_path()
                       ? existing.parent_path()
                       : fs::path(".");
    }
#ifdef _WIN32
    constexpr int kWritableFolder = W_OK;  // the C runtime knows no search permission
#else
    constexpr int kWritableFolder = W_OK | X_OK;
#endif
    if (access(existing.string().c_str(), kWritableFolder) != 0) {
        *error =
            ErrnoText(existing == fs::path(folder) ? "not writable" : "cannot create the folder");
        return false;
    }
    return true;
}

bool RenderCreateFolder(const std::string& folder, std::string* error) {
    std::error_code code;
    fs::create_directories(folder.empty() ? fs::path(".") : fs::path(folder), code);
    if (!code) return true;
    *error = "cannot create the folder: " + code.message();
    return false;
}

bool RenderCheckTarget(const std::string& path, std::string* error) {
    std::error_code code;
    const fs::file_status status = fs::symlink_status(path, code);
    if (status.type() == fs::file_type::not_found) return true;
    if (code) {
        *error = "cannot examine it: " + code.message();
        return false;
    }
    if (status.type() == fs::file_type::regular) return true;
    *error = std::string(KindName(status.type())) + ", not a regular file: left as it is";
    return false;
}

bool RenderWritePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                    std::string* error) {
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
    layout.colorType = 6;
    layout.bitDepth = 8;
    layout.rows = rgba.data();
    layout.rowBytes = width * 4;
    return WriteReplacing(
        path, [&layout](std::FILE* stream) { return PngWriteStream(stream, layout); }, error);
}

bool RenderWriteText(const std::string& path, std::string_view text, std::string* error) {
    return WriteReplacing(
        path,
        [text](std::FILE* stream) {
            return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
        },
        error);
}

std::FILE* RenderOpenLog(const std::string& path, std::string* error) {
    if (!RenderCheckTarget(path, error)) return nullptr;
#ifdef _WIN32
    const int fd =
        _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    // Not through a link, and without waiting: a FIFO that took the name since the check has
    // no reader (ENXIO) or is seen by the fstat below before anything is written.
    const int fd = open(path.c_str(),
                        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
#endif
    if (fd < 0) {
        *error = ErrnoText("cannot create the file");
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *error = "not a regular file: left as it is";
        return nullptr;
    }
#ifndef _WIN32
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ftruncate(fd, 0) != 0) {
        *error = ErrnoText("cannot empty the file");
        close(fd);
        return nullptr;
    }
#endif
    std::FILE* stream = fdopen(fd, "w");
    if (stream == nullptr) {
        *error = ErrnoText("cannot write");
        close(fd);
    }
    return stream;
}

}  // namespace ql
