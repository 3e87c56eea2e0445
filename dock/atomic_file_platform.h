// The operating-system side of safe settings writes (atomic_file_posix.cpp,
// atomic_file_win32.cpp); atomic_file.cpp holds the order of the steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dock/atomic_file.h"

namespace ql::atomic_detail {

// A file descriptor or a Windows handle.
using NativeFile = intptr_t;
inline constexpr NativeFile kNoFile = -1;

// What a write must keep of the file it replaces.
struct TargetFacts {
    bool exists = false;
    bool readOnly = false;
    uint32_t links = 1;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t mode = 0;
    uint32_t owner = 0;
    uint32_t group = 0;
    bool special = false;  // exists, but is no regular file
};

bool ResolveLinks(const std::string& path, std::string* target);
// False when the target exists but is not a regular file (`special` set), or cannot be
// examined.
bool InspectTarget(const std::string& target, TargetFacts* facts);
// Opens (creating it when needed) and locks the lock file exclusively, waiting up to `waitMs`
// for other writers; kNoFile on failure, with `busy` set when the lock stayed taken.
NativeFile LockExclusive(const std::string& lockPath, int waitMs, bool* busy);
void Unlock(NativeFile lock);
// Creates a new file for writing; fails when anything, a link included, has that name.
// `exists` tells that case apart so that another name can be tried.
NativeFile CreateExclusive(const std::string& path, bool* exists);
bool WriteAll(NativeFile file, std::string_view data);
// Each flush is reported to NoteFlush first.
bool FlushToDisk(NativeFile file, const std::string& path);
// Gives a new file the old one's mode and owner (or the defaults of a new file).
bool AdoptOwnerAndMode(NativeFile file, const TargetFacts& facts);
bool CloseFile(NativeFile file);
bool ReplaceWith(const std::string& temporary, const std::string& target, bool targetExists);
// Makes a rename into the target's folder reach the disk, where the system needs that asked
// for separately; a failure loses nothing.
void FlushFolderOf(const std::string& target);
// Overwrites the target's own content; `touched` tells whether it may have changed on failure.
bool RewriteInPlace(const std::string& target, const TargetFacts& facts, std::string_view data,
                    bool* touched);
void RemoveFile(const std::string& path);
// AtomicFileStamp's platform half.
bool ReadStamp(const std::string& path, FileStamp* stamp, int64_t* ageNs);
// The system's text for the error of the call that failed last.
std::string LastErrorText();
// Makes the last error "no space left", for the simulated full disk.
void SetDiskFullError();

// Reports a flush to the tests' observer (atomic_file.cpp).
void NoteFlush(AtomicFlush kind, const std::string& path);

}  // namespace ql::atomic_detail
