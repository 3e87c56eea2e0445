/*
 * Implements a timed binary semaphore, a millisecond clock, executable lookup, library loading and
 * read-only opening of regular files on POSIX calls. Waiters and releasers touch the semaphore's
 * flag only under its mutex, and the wait deadline runs on the monotonic clock, so changing the
 * system time neither stretches nor cuts a wait. The other functions share no state with the
 * semaphore or with one another. Failures come back as null, false, an empty string or an outcome
 * value.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>

#include "engine/foundation/file_open.h"
#include "engine/foundation/platform.h"

namespace ql {

// A mutex and condition variable around one "free" flag give exactly the binary semaphore the
// engine relies on: a release of a free semaphore is refused rather than counted.
struct PlatformSemaphore {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool free;
};

PlatformSemaphore* PlatformSemaphoreCreate() {
    auto* sem = new (std::nothrow) PlatformSemaphore;
    if (sem == nullptr) return nullptr;
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // The condition variable must use the clock PlatformSemaphoreWait reads for its deadline; with
    // the default realtime clock the two times would not be comparable.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    const bool ok =
        pthread_mutex_init(&sem->mutex, nullptr) == 0 && pthread_cond_init(&sem->cond, &attr) == 0;
    pthread_condattr_destroy(&attr);
    if (!ok) {
        delete sem;
        return nullptr;
    }
    sem->free = true;
    return sem;
}

WaitOutcome PlatformSemaphoreWait(PlatformSemaphore* sem, uint32_t timeoutMs) {
    if (sem == nullptr) return WaitOutcome::Failed;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // The deadline is absolute, so a spurious wakeup resumes the same wait instead of restarting
    // it. From 10.7 s, 2500 ms gives 12 s and 1200000000 ns, which the carry below turns into 13.2
    // s; tv_nsec must stay below one second.
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    if (pthread_mutex_lock(&sem->mutex) != 0) return WaitOutcome::Failed;
    WaitOutcome outcome = WaitOutcome::Acquired;
    // A free semaphore skips the loop, so a timeout of 0 works as a poll.
    while (!sem->free) {
        const int rc = pthread_cond_timedwait(&sem->cond, &sem->mutex, &deadline);
        if (rc == ETIMEDOUT) {
            // A release may slip in between the timeout and the relocking of the mutex, so the
            // flag decides, not the return code.
            outcome = sem->free ? WaitOutcome::Acquired : WaitOutcome::TimedOut;
            break;
        }
        if (rc != 0) {
            outcome = WaitOutcome::Failed;
            break;
        }
    }
    if (outcome == WaitOutcome::Acquired) sem->free = false;
    pthread_mutex_unlock(&sem->mutex);
    return outcome;
}

bool PlatformSemaphoreRelease(PlatformSemaphore* sem) {
    if (sem == nullptr) return false;
    if (pthread_mutex_lock(&sem->mutex) != 0) return false;
    const bool wasHeld = !sem->free;
    sem->free = true;
    pthread_mutex_unlock(&sem->mutex);
    // One release frees one unit, so waking a single waiter is enough.
    if (wasHeld) pthread_cond_signal(&sem->cond);
    return wasHeld;
}

uint32_t PlatformTickCount() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

std::string PlatformExecutableDirectory() {
    char path[PATH_MAX];
    // readlink adds no terminator, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    std::string full(path, static_cast<size_t>(n));
    const size_t slash = full.rfind('/');
    // Keeps the slash: "/opt/app/run" gives "/opt/app/".
    return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
}

char PlatformPathSeparator() {
    return '/';
}

std::FILE* FileOpenRegular(const char* path, FileOpenOutcome* outcome) {
    FileOpenOutcome ignored;
    if (outcome == nullptr) outcome = &ignored;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    const int fd = path != nullptr ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) : -1;
    if (fd < 0) {
        *outcome = path != nullptr && errno == ENOENT ? FileOpenOutcome::Missing
                                                      : FileOpenOutcome::Failed;
        return nullptr;
    }
    struct stat info;
    // Checks the open descriptor rather than the path, so the answer concerns the very file that
    // will be read. Directories open for reading too and are turned away here.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *outcome = FileOpenOutcome::NotRegular;
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* stream = nullptr;
    // Non-blocking mode was only needed for the open, so it is cleared before the stream reads.
    // Once fdopen succeeds the stream owns the descriptor; until then it must be closed here.
    if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        close(fd);
        *outcome = FileOpenOutcome::Failed;
        return nullptr;
    }
    *outcome = FileOpenOutcome::Opened;
    return stream;
}

void* PlatformLoadLibrary(const char* path) {
    // RTLD_NOW makes unresolved functions fail the load rather than a later call, and RTLD_LOCAL
    // keeps the library's symbols from resolving references in libraries loaded later.
    return path != nullptr ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
}

void* PlatformFindSymbol(void* library, const char* name) {
    return library != nullptr && name != nullptr ? dlsym(library, name) : nullptr;
}

void PlatformFreeLibrary(void* library) {
    if (library != nullptr) dlclose(library);
}

}  // namespace ql
