#include "dock/atomic_file.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "dock/atomic_file_platform.h"
#include "engine/foundation/file_open.h"

namespace ql {
namespace {

using namespace atomic_detail;

constexpr int kTemporaryNameAttempts = 64;

AtomicWriteFault g_fault;
AtomicFlushObserver g_flushObserver;

// Releases the lock on every path out of an update.
class LockGuard {
  public:
    explicit LockGuard(NativeFile lock) : lock_(lock) {}
    ~LockGuard() {
        if (lock_ != kNoFile) Unlock(lock_);
    }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
    bool Held() const { return lock_ != kNoFile; }

  private:
    NativeFile lock_;
};

std::string RandomSuffix() {
    static std::mt19937_64 generator = [] {
        std::random_device device;
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        std::seed_seq seed{device(), device(), static_cast<unsigned>(now),
                           static_cast<unsigned>(now >> 32)};
        return std::mt19937_64(seed);
    }();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

// A failure's few words: `what` failed, and the system's reason when there is one.
bool Fail(std::string* why, const std::string& what, bool withSystemReason = true) {
    if (why != nullptr) *why = withSystemReason ? what + ": " + LastErrorText() : what;
    return false;
}

// A fresh temporary file beside the target; never one that already exists, stale or planted.
NativeFile CreateTemporary(const std::string& target, std::string* path) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        *path = AtomicFileTemporaryPrefix(target) + RandomSuffix();
        bool exists = false;
        const NativeFile file = CreateExclusive(*path, &exists);
        if (file != kNoFile || !exists) return file;
    }
    return kNoFile;
}

// Writes the complete temporary file with the target's mode and owner, on disk. `abandoned`
// tells the simulated crash apart, after which nothing may be cleaned up.
bool WriteTemporary(const std::string& target, const TargetFacts& facts, std::string_view data,
                    std::string* path, bool* abandoned, std::string* why) {
    *abandoned = false;
    const NativeFile file = CreateTemporary(target, path);
    if (file == kNoFile) {
        path->clear();
        return Fail(why, "no temporary file could be created beside it");
    }
    const bool faulty =
        g_fault.failAfterBytes >= 0 && static_cast<uint64_t>(g_fault.failAfterBytes) < data.size();
    bool ok = AdoptOwnerAndMode(file, facts) || Fail(why, "the temporary file cannot take its mode");
    ok = ok && (WriteAll(file, faulty ? data.substr(0, g_fault.failAfterBytes) : data) ||
                Fail(why, "the temporary file cannot be written"));
    if (faulty && g_fault.abandon) {
        CloseFile(file);
        *abandoned = true;
        return false;
    }
    if (ok && faulty) {
        SetDiskFullError();
        ok = Fail(why, "the temporary file cannot be written");
    }
    ok = ok && (FlushToDisk(file, *path) || Fail(why, "the temporary file cannot reach the disk"));
    const bool closed = CloseFile(file);
    return ok && (closed || Fail(why, "the temporary file cannot be written"));
}

bool PutInPlace(const std::string& target, const TargetFacts& facts, std::string_view data,
                std::string* why) {
    std::string temporary;
    bool abandoned = false;
    if (!WriteTemporary(target, facts, data, &temporary, &abandoned, why)) {
        if (!abandoned && !temporary.empty()) RemoveFile(temporary);
        return false;
    }
    // A rename would give the other hard links the old content for ever; the complete copy
    // beside the file stays as the recovery of a rewrite that fails halfway.
    if (facts.exists && facts.links > 1) {
        bool touched = false;
        const bool ok = RewriteInPlace(target, facts, data, &touched) ||
                        Fail(why, "it cannot be rewritten in place");
        if (ok || !touched) RemoveFile(temporary);
        return ok;
    }
    if (!ReplaceWith(temporary, target, facts.exists)) {
        Fail(why, "it cannot be replaced");
        RemoveFile(temporary);
        return false;
    }
    FlushFolderOf(target);
    return true;
}

bool Inspect(const std::string& target, TargetFacts* facts, std::string* why) {
    if (InspectTarget(target, facts)) return true;
    return facts->special ? Fail(why, "it is not a regular file", false)
                          : Fail(why, "it cannot be examined");
}

// The steps of every write, with the lock held throughout. `readOld` is false when the old
// content is not needed (whole-file writes), which also lifts the size limit.
bool UpdateUnderLock(const std::string& path, size_t maxBytes, bool readOld,
                     const std::function<bool(std::string* text)>& edit, std::string* why) {
    std::string target;
    TargetFacts facts;
    if (!ResolveLinks(path, &target)) return Fail(why, "its symbolic links cannot be followed");
    // A special file is refused before anything, a lock file included, is created beside it.
    if (!Inspect(target, &facts, why)) return false;
    const std::string lockPath = AtomicFileLockPath(target);
    bool busy = false;
    const LockGuard lock(LockExclusive(lockPath, kAtomicFileLockWaitMs, &busy));
    if (!lock.Held()) {
        return busy ? Fail(why, "another program holds " + lockPath, false)
                    : Fail(why, "the lock " + lockPath + " cannot be taken");
    }
    if (!Inspect(target, &facts, why)) return false;
    // As the system's own profile write does, a read-only file is left alone.
    if (facts.exists && facts.readOnly) return Fail(why, "the file is read-only", false);
    std::string text;
    bool missing = false;
    if (readOld && !AtomicFileRead(target, maxBytes, &text, &missing) && !missing) {
        return Fail(why, "it cannot be read, or holds more than " + std::to_string(maxBytes) +
                             " bytes", false);
    }
    if (!edit(&text)) return Fail(why, "the change does not fit into it", false);
    return PutInPlace(target, facts, text, why);
}

}  // namespace

bool AtomicFileResolve(const std::string& path, std::string* target) {
    return ResolveLinks(path, target);
}

std::string AtomicFileLockPath(const std::string& target) {
    return target + ".lock";
}

std::string AtomicFileTemporaryPrefix(const std::string& target) {
    return target + ".tmp-";
}

bool AtomicFileRead(const std::string& path, size_t maxBytes, std::string* text, bool* missing) {
    if (missing != nullptr) *missing = false;
    text->clear();
    FileOpenOutcome outcome;
    std::FILE* file = FileOpenRegular(path.c_str(), &outcome);
    if (file == nullptr) {
        if (missing != nullptr) *missing = outcome == FileOpenOutcome::Missing;
        return false;
    }
    char chunk[4096];
    bool ok = true;
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (text->size() + n > maxBytes) {
            ok = false;
            break;
        }
        text->append(chunk, n);
    }
    if (std::ferror(file)) ok = false;
    std::fclose(file);
    if (!ok) text->clear();
    return ok;
}

bool AtomicFileStamp(const std::string& path, FileStamp* stamp, int64_t* ageNs) {
    return atomic_detail::ReadStamp(path, stamp, ageNs);
}

bool AtomicFileUpdate(const std::string& path, size_t maxBytes,
                      const std::function<bool(std::string* text)>& edit, std::string* why) {
    return UpdateUnderLock(path, maxBytes, true, edit, why);
}

bool AtomicFileWrite(const std::string& path, std::string_view data, std::string* why) {
    return UpdateUnderLock(
        path, 0, false,
        [data](std::string* text) {
            text->assign(data);
            return true;
        },
        why);
}

void AtomicFileSetFaultForTesting(AtomicWriteFault fault) {
    g_fault = fault;
}

void AtomicFileObserveFlushesForTesting(AtomicFlushObserver observer) {
    g_flushObserver = std::move(observer);
}

namespace atomic_detail {

void NoteFlush(AtomicFlush kind, const std::string& path) {
    if (g_flushObserver) g_flushObserver(kind, path);
}

}  // namespace atomic_detail

}  // namespace ql
