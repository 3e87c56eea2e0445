/*
 * Provides the semaphore, tick, path, library and file-opening services on Win32 calls. The kernel
 * object itself enforces the semaphore's limit of one, so wait and release need no lock or flag of
 * their own. Opening a file passes ownership from a Win32 handle to a C descriptor to a stream,
 * and each failure path closes whichever of them is the current owner.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "engine/foundation/file_open.h"
#include "engine/foundation/platform.h"

namespace ql {

// The handle of a kernel semaphore with initial and maximum count 1.
struct PlatformSemaphore {
    HANDLE handle;
};

PlatformSemaphore* PlatformSemaphoreCreate() {
    HANDLE h = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    if (h == nullptr) return nullptr;
    auto* sem =
        static_cast<PlatformSemaphore*>(HeapAlloc(GetProcessHeap(), 0, sizeof(PlatformSemaphore)));
    if (sem == nullptr) {
        CloseHandle(h);
        return nullptr;
    }
    sem->handle = h;
    return sem;
}

WaitOutcome PlatformSemaphoreWait(PlatformSemaphore* sem, uint32_t timeoutMs) {
    if (sem == nullptr) return WaitOutcome::Failed;
    // A timeout of 0 only polls, and 0xFFFFFFFF is the value of INFINITE, which waits without
    // limit.
    switch (WaitForSingleObject(sem->handle, timeoutMs)) {
        case WAIT_OBJECT_0:
            return WaitOutcome::Acquired;
        case WAIT_TIMEOUT:
            return WaitOutcome::TimedOut;
        default:
            return WaitOutcome::Failed;
    }
}

bool PlatformSemaphoreRelease(PlatformSemaphore* sem) {
    // The maximum count of 1 makes ReleaseSemaphore fail on a semaphore that is already free,
    // which yields the required false.
    return sem != nullptr && ReleaseSemaphore(sem->handle, 1, nullptr) != 0;
}

uint32_t PlatformTickCount() {
    return GetTickCount();
}

std::FILE* FileOpenRegular(const char* path, FileOpenOutcome* outcome) {
    FileOpenOutcome ignored;
    if (outcome == nullptr) outcome = &ignored;
    *outcome = FileOpenOutcome::Failed;
    if (path == nullptr) return nullptr;
    // Asking for the attributes first tells a missing file and a directory apart from other
    // failures; CreateFileA without backup semantics would merely refuse a directory.
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            *outcome = FileOpenOutcome::Missing;
        }
        return nullptr;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        *outcome = FileOpenOutcome::NotRegular;
        return nullptr;
    }
    // The sharing flags let others write, rename or delete the file while it is open here. A
    // failure at this point keeps the outcome Failed that was set at the start.
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    // Device names (CON, COM1, NUL) and pipes are not disk files.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        *outcome = FileOpenOutcome::NotRegular;
        return nullptr;
    }
    // On success the descriptor owns the handle, so from here on _close releases both and
    // CloseHandle must not be called as well.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "rb");
    if (stream == nullptr) {
        _close(fd);
        return nullptr;
    }
    *outcome = FileOpenOutcome::Opened;
    return stream;
}

std::string PlatformExecutableDirectory() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path that does not fit is cut and reported with the full buffer size, so n equal to
    // MAX_PATH means truncation and counts as unknown.
    if (n == 0 || n >= MAX_PATH) return std::string();
    std::string full(path, n);
    // Windows accepts both separators, so the last of either kind ends the directory.
    const size_t slash = full.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
}

char PlatformPathSeparator() {
    return '\\';
}

void* PlatformLoadLibrary(const char* path) {
    return path != nullptr ? reinterpret_cast<void*>(LoadLibraryA(path)) : nullptr;
}

void* PlatformFindSymbol(void* library, const char* name) {
    if (library == nullptr || name == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void PlatformFreeLibrary(void* library) {
    if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace ql
