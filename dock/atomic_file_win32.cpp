/*
 * Carries out the steps of a locked file replacement with Win32 calls. Open files pass between the
 * steps as NativeFile numbers, which Handle and Native convert. InspectTarget records the target's
 * volume and file index, and RewriteInPlace compares them with the file it opens. New content goes
 * either into an exclusively created file that ReplaceWith moves over the target, or straight into
 * the target through RewriteInPlace. Nothing is kept here between calls except the thread's last
 * error, so LastErrorText must be called before another system call overwrites it.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "dock/atomic_file_platform.h"

namespace ql::atomic_detail {
namespace {

HANDLE Handle(NativeFile file) {
    return reinterpret_cast<HANDLE>(file);
}

// A failed open becomes kNoFile, so callers test a single value on both systems.
NativeFile Native(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<NativeFile>(handle);
}

// Sharing everything keeps a short look at a file from blocking other programs. The lock file is
// opened this way too: competing writers must all be able to open it, and only LockFileEx keeps
// them apart.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

bool ResolveLinks(const std::string& path, std::string* target) {
    // An existing file is named by its final path, so that a write through a symbolic link
    // replaces the file the link points at.
    HANDLE h = CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        *target = path;
        // A missing file is a success, since the write may be about to create it.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    char final[MAX_PATH + 8];
    // A result of sizeof final or more is the size that would have been needed, not a length
    // written, so the path then stays as it was given.
    const DWORD n = GetFinalPathNameByHandleA(h, final, sizeof final, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    *target = n > 0 && n < sizeof final ? std::string(final, n) : path;
    return true;
}

bool InspectTarget(const std::string& target, TargetFacts* facts) {
    *facts = TargetFacts{};
    const DWORD attributes = GetFileAttributesA(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // A missing target is a valid answer, with `exists` left false; other errors mean it could
        // not be examined.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        facts->special = true;
        return false;
    }
    facts->exists = true;
    facts->readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // Asking for no access rights is enough to query the file, and works while another program has
    // it open.
    HANDLE h = CreateFileA(target.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!ok) {
        facts->special = true;
        return false;
    }
    facts->links = info.nNumberOfLinks;
    facts->device = info.dwVolumeSerialNumber;
    // The two 32-bit halves form one number: high 1 and low 2 give 0x100000002. RewriteInPlace
    // must build it the same way for its comparison.
    facts->inode = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
    return true;
}

NativeFile LockExclusive(const std::string& lockPath, int waitMs, bool* busy) {
    *busy = false;
    HANDLE h = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return kNoFile;
    // A name can also open a device or a pipe, which is no lock file.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return kNoFile;
    }
    // Tried every millisecond until it is had or the wait is over, so that a lock held for
    // ever stops nothing and a writer that takes it again and again leaves others their turns.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(waitMs);
    for (;;) {
        OVERLAPPED at = {};
        // Locks the one byte at offset 0, which works on an empty file too, as a locked range may
        // lie beyond the end. The try comes before the deadline test, so a wait of 0 still gets
        // one attempt.
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            return Native(h);
        }
        const DWORD error = GetLastError();
        // Any error other than a taken lock ends the wait at once, with `busy` still false.
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) break;
        if (GetTickCount64() >= deadline) {
            *busy = true;
            break;
        }
        Sleep(1);
    }
    const DWORD error = GetLastError();
    CloseHandle(h);
    // CloseHandle may change the last error, so the reason for the failure is put back for
    // LastErrorText.
    SetLastError(error);
    return kNoFile;
}

void Unlock(NativeFile lock) {
    OVERLAPPED at = {};
    // The range must be the one LockExclusive took: offset 0, length 1.
    UnlockFileEx(Handle(lock), 0, 1, 0, &at);
    CloseHandle(Handle(lock));
}

NativeFile CreateExclusive(const std::string& path, bool* exists) {
    // CREATE_NEW fails on any existing name, a link included.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = h == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    *exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    return Native(h);
}

bool WriteAll(NativeFile file, std::string_view data) {
    while (!data.empty()) {
        // WriteFile takes a 32-bit count, so large data goes out in pieces of at most 1 GiB: 2.5
        // GiB takes writes of 1, 1 and 0.5 GiB.
        const DWORD chunk =
            data.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(data.size());
        DWORD written = 0;
        // A write of no bytes counts as a failure; otherwise the loop could go on for ever.
        if (!WriteFile(Handle(file), data.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        data.remove_prefix(written);
    }
    return true;
}

bool FlushToDisk(NativeFile file, const std::string& path) {
    NoteFlush(AtomicFlush::FileContent, path);
    return FlushFileBuffers(Handle(file)) != 0;
}

bool AdoptOwnerAndMode(NativeFile, const TargetFacts&) {
    return true;  // ReplaceFileA keeps the replaced file's security and attributes
}

bool CloseFile(NativeFile file) {
    return CloseHandle(Handle(file)) != 0;
}

bool ReplaceWith(const std::string& temporary, const std::string& target, bool targetExists) {
    // ReplaceFileA needs an existing target. MoveFileExA, used for a new file, is not told to
    // replace, so it fails if the name has been taken since the target was inspected.
    if (targetExists) {
        return ReplaceFileA(target.c_str(), temporary.c_str(), nullptr,
                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    }
    return MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

void FlushFolderOf(const std::string&) {
    // Nothing to ask for: the replacement and the write-through move reach the disk whole.
}

bool RewriteInPlace(const std::string& target, const TargetFacts& facts, std::string_view data,
                    bool* touched) {
    *touched = false;
    // Others may go on reading during the rewrite, but cannot open the file for writing.
    HANDLE h = CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    // The name may lead to a different file by now; a mismatch leaves that file alone, with
    // `touched` still false.
    if (!GetFileInformationByHandle(h, &info) || info.dwVolumeSerialNumber != facts.device ||
        (uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow) != facts.inode) {
        CloseHandle(h);
        return false;
    }
    *touched = true;
    // SetEndOfFile cuts at the file pointer, which WriteAll leaves just after the new data: 60
    // bytes written over 100 leave a file of 60. The cut must therefore follow the write and
    // precede the flush.
    bool ok = WriteAll(Native(h), data) && SetEndOfFile(h) && FlushToDisk(Native(h), target);
    // CloseHandle stands first so that the handle is closed even when an earlier step failed.
    ok = CloseHandle(h) != 0 && ok;
    return ok;
}

void RemoveFile(const std::string& path) {
    DeleteFileA(path.c_str());
}

bool ReadStamp(const std::string& path, FileStamp* stamp, int64_t* ageNs) {
    *stamp = FileStamp{};
    *ageNs = 0;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The attributes are read without opening the file and carry no file identity, so `device` and
    // `inode` stay 0 in stamps made here.
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) == 0) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    // File times count 100 ns steps.
    const auto ns = [](const FILETIME& t) {
        return static_cast<int64_t>(uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime) * 100;
    };
    stamp->exists = true;
    stamp->size = uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
    stamp->modifiedNs = ns(data.ftLastWriteTime);
    stamp->changedNs = ns(data.ftCreationTime);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    *ageNs = ns(now) - stamp->modifiedNs;
    return true;
}

std::string LastErrorText() {
    const DWORD error = GetLastError();
    char text[256];
    // System messages end in a full stop and a line break, which are trimmed to fit inside a
    // longer message: "Access is denied.\r\n" becomes "Access is denied". Without a text, error 5
    // reads "error 5".
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             error, 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.')) --n;
    return n > 0 ? std::string(text, n) : "error " + std::to_string(error);
}

void SetDiskFullError() {
    SetLastError(ERROR_DISK_FULL);
}

}  // namespace ql::atomic_detail
