// Result codes returned by every engine operation: 0 for success, a fixed negative number
// for each kind of failure. Callers and the dock compare against these numbers.
#pragma once

#include <cstdint>

namespace ql {

using ResultCode = int32_t;

inline constexpr ResultCode ResultOk = 0;

// Locks
inline constexpr ResultCode ErrLockCreate = -100;
inline constexpr ResultCode ErrLockWait = -102;
inline constexpr ResultCode ErrLockRelease = -103;

// Event queue and timers
inline constexpr ResultCode ErrQueueMissing = -200;
inline constexpr ResultCode ErrQueueParams = -201;
inline constexpr ResultCode ErrQueueData = -202;
inline constexpr ResultCode ErrQueueFull = -203;
inline constexpr ResultCode ErrQueueEmpty = -204;
inline constexpr ResultCode ErrTimerMissing = -206;
inline constexpr ResultCode ErrTimerNeverDue = -207;

// Layers, Surfaces and images
inline constexpr ResultCode ErrLayerNoRect = -1000;
inline constexpr ResultCode ErrClipEmpty = -1001;
inline constexpr ResultCode ErrLayer = -1002;
inline constexpr ResultCode ErrNoMemory = -1003;
inline constexpr ResultCode ErrOutside = -1005;
inline constexpr ResultCode ErrNoSurface = -1007;
inline constexpr ResultCode ErrBadSize = -1009;
inline constexpr ResultCode ErrBadBlendMode = -1011;
inline constexpr ResultCode ErrNoEffect = -1012;
inline constexpr ResultCode ErrBadFilter = -1018;
inline constexpr ResultCode ErrBadImage = -1031;
inline constexpr ResultCode ErrNotBitmapLayer = -1039;

}  // namespace ql
