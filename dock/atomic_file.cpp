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
                    std::string* path, bool* abandoned) {
    *abandoned = false;
    const NativeFile file = CreateTemporary(target, path);
    if (file == kNoFile) {
        path->clear();
        return false;
    }
    const bool faulty =
        g_fault.failAfterBytes >= 0 && static_cast<uint64_t>(g_fault.failAfterBytes) < data.size();
    bool ok = AdoptOwnerAndMode(file, facts);
    ok = ok && WriteAll(file, faulty ? data.substr(0, g_fault.failAfterBytes) : data);
    if (faulty && g_fault.abandon) {
        CloseFile(file);
        *abandoned = true;
        return false;
    }
    ok = ok && !faulty && FlushToDisk(file);
    ok = CloseFile(file) && ok;
    return ok;
}

bool PutInPlace(const std::string& target, const TargetFacts& facts, std::string_view data) {
    std::string temporary;
    bool abandoned = false;
    if (!WriteTemporary(target, facts, data, &temporary, &abandoned)) {
        if (!abandoned && !temporary.empty()) RemoveFile(temporary);
        return false;
    }
    // A rename would give the other hard links the old content for ever; the complete copy
    // beside the file stays as the recovery of a rewrite that fails halfway.
    if (facts.exists && facts.links > 1) {
        bool touched = false;
        const bool ok = RewriteInPlace(target, facts, data, &touched);
        if (ok || !touched) RemoveFile(temporary);
        return ok;
    }
    if (!ReplaceWith(temporary, target, facts.exists)) {
        RemoveFile(temporary);
        return false;
    }
    return true;
}

// The steps of every write, with the lock held throughout. `readOld` is false when the old
// content is not needed (whole-file writes), which also lifts the size limit.
bool UpdateUnderLock(const std::string& path, size_t maxBytes, bool readOld,
                     const std::function<bool(std::string* text)>& edit) {
    std::string target;
    TargetFacts facts;
    // A special file is refused before anything, a lock file included, is created beside it.
    if (!ResolveLinks(path, &target) || !InspectTarget(target, &facts)) return false;
    const LockGuard lock(LockExclusive(AtomicFileLockPath(target)));
    if (!lock.Held() || !InspectTarget(target, &facts)) return false;
    // As the system's own profile write does, a read-only file is left alone.
    if (facts.exists && facts.readOnly) return false;
    std::string text;
    bool missing = false;
    if (readOld && !AtomicFileRead(target, maxBytes, &text, &missing) && !missing) return false;
    if (!edit(&text)) return false;
    return PutInPlace(target, facts, text);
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
                      const std::function<bool(std::string* text)>& edit) {
    return UpdateUnderLock(path, maxBytes, true, edit);
}

bool AtomicFileWrite(const std::string& path, std::string_view data) {
    return UpdateUnderLock(path, 0, false, [data](std::string* text) {
        text->assign(data);
        return true;
    });
}

void AtomicFileSetFaultForTesting(AtomicWriteFault fault) {
    g_fault = fault;
}

}  // namespace ql
