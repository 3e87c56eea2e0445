// The few operating-system services the engine and the dock use, one implementation per
// platform (platform_posix.cpp, platform_win32.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace ql {

// Binary semaphore: created free (count 1), never counts above 1, no owner.
struct PlatformSemaphore;

enum class WaitOutcome { Acquired, TimedOut, Failed };

PlatformSemaphore* PlatformSemaphoreCreate();
WaitOutcome PlatformSemaphoreWait(PlatformSemaphore* sem, uint32_t timeoutMs);
// False when the semaphore is already free (the count would exceed 1) or the call fails.
bool PlatformSemaphoreRelease(PlatformSemaphore* sem);

// Milliseconds since some fixed point, wrapping at 32 bits.
uint32_t PlatformTickCount();

// Directory of the running executable, with a trailing separator; empty if unknown.
std::string PlatformExecutableDirectory();

// The separator of file-name components on this platform.
char PlatformPathSeparator();

// Dynamic libraries: an opaque handle, or none.
void* PlatformLoadLibrary(const char* path);
void* PlatformFindSymbol(void* library, const char* name);
void PlatformFreeLibrary(void* library);

}  // namespace ql
