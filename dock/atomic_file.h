// Updating a file so that neither a crash, a full disk nor another writer can lose it: the
// writer holds an advisory lock on "<file>.lock" from reading the old content until the new
// content is in place; the new content goes to a temporary file created exclusively beside the
// file, reaches the disk, takes over the old file's mode and owner, and is renamed over it.
// Readers only ever see the old content or the new content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ql {

// The file a write to `path` really changes: symbolic links are followed (up to 40 of them),
// also when the last one dangles. False for a loop or an unreadable link.
bool AtomicFileResolve(const std::string& path, std::string* target);

// The lock file beside a resolved target. It stays after the write: removing it would let two
// writers hold locks on different files. In a folder of the writing user's own it is readable
// and writable by that user only, so that nobody else can hold the lock.
std::string AtomicFileLockPath(const std::string& target);

// Temporary files beside `target` start with this: "<target>.tmp-" and a random suffix.
std::string AtomicFileTemporaryPrefix(const std::string& target);

// Reads a whole file of at most `maxBytes` bytes, only when it is a regular file. False when it
// is missing (`missing` set), not a regular file, unreadable or too large; `text` is then empty.
bool AtomicFileRead(const std::string& path, size_t maxBytes, std::string* text,
                    bool* missing = nullptr);

// What tells one version of a file from another without reading it. Equal stamps of a file mean
// equal content only some time after its last change: file times are coarse, so two writes
// close together can leave the same times and size.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;  // the status change on POSIX, the creation on Windows
    bool operator==(const FileStamp&) const = default;
};

// The stamp of `path` (`exists` false for a missing file) and the nanoseconds since its last
// change (negative for a time ahead of the clock). False when the file cannot be examined.
bool AtomicFileStamp(const std::string& path, FileStamp* stamp, int64_t* ageNs);

// How long a write waits for another writer's lock before it gives up: a lock held for ever
// (by a hung program, or by anyone who can open the lock file) must not freeze the dock.
inline constexpr int kAtomicFileLockWaitMs = 1000;

// Under the lock: reads the current content (empty for a missing file; a file that is not
// regular, unreadable, above `maxBytes` or read-only fails), lets `edit` change it (false
// abandons the write) and puts the result in place. A file with several hard links is
// rewritten in place, after a complete copy of the new content has reached the disk beside it,
// so that every link sees the change. False, with the file as it was, when any step fails or
// the lock is not free within kAtomicFileLockWaitMs; `why` then says in a few words what
// failed (for a message after "not saved: ").
bool AtomicFileUpdate(const std::string& path, size_t maxBytes,
                      const std::function<bool(std::string* text)>& edit,
                      std::string* why = nullptr);

// Replaces the whole content of `path` with `data`, as AtomicFileUpdate does.
bool AtomicFileWrite(const std::string& path, std::string_view data, std::string* why = nullptr);

// A fault for tests: after `failAfterBytes` bytes of the temporary file the write fails as on a
// full disk. With `abandon` the writer stops dead instead, leaving the partial temporary file
// as a crash would. A negative `failAfterBytes` turns the fault off.
struct AtomicWriteFault {
    int64_t failAfterBytes = -1;
    bool abandon = false;
};
void AtomicFileSetFaultForTesting(AtomicWriteFault fault);

// What reaches the disk, for tests: each flush of a file's content (the temporary file, or the
// file itself when it is rewritten in place) and of a folder's entries (after the rename) is
// reported with its path just before it is made. None stops the reports.
enum class AtomicFlush { FileContent, FolderEntries };
using AtomicFlushObserver = std::function<void(AtomicFlush kind, const std::string& path)>;
void AtomicFileObserveFlushesForTesting(AtomicFlushObserver observer);

}  // namespace ql
