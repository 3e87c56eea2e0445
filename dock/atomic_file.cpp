#include "dock/atomic_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ql {
namespace {

AtomicWriteFault g_fault;

bool FlushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// Writes the temporary file completely; false on any short write. `abandoned` tells the
// simulated crash apart, after which nothing may be cleaned up.
bool WriteTemporary(const std::string& tempPath, std::string_view data, bool* abandoned) {
    *abandoned = false;
    std::FILE* file = std::fopen(tempPath.c_str(), "wb");
    if (file == nullptr) return false;
    size_t length = data.size();
    const bool faulty =
        g_fault.failAfterBytes >= 0 && static_cast<uint64_t>(g_fault.failAfterBytes) < data.size();
    if (faulty) length = static_cast<size_t>(g_fault.failAfterBytes);
    bool ok = std::fwrite(data.data(), 1, length, file) == length;
    if (faulty && g_fault.abandon) {
        std::fflush(file);
        std::fclose(file);
        *abandoned = true;
        return false;
    }
    ok = ok && !faulty && FlushToDisk(file);
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

}  // namespace

std::string AtomicFileTemporaryPath(const std::string& path) {
    return path + ".tmp";
}

bool AtomicFileWrite(const std::string& path, std::string_view data) {
    const std::string tempPath = AtomicFileTemporaryPath(path);
    bool abandoned = false;
    std::error_code ignored;
    if (!WriteTemporary(tempPath, data, &abandoned)) {
        if (!abandoned) std::filesystem::remove(tempPath, ignored);
        return false;
    }
    std::error_code error;
    // Replaces an existing target in one step, on Windows as well.
    std::filesystem::rename(tempPath, path, error);
    if (error) {
        std::filesystem::remove(tempPath, ignored);
        return false;
    }
    return true;
}

void AtomicFileSetFaultForTesting(AtomicWriteFault fault) {
    g_fault = fault;
}

}  // namespace ql
