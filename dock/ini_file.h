// The settings file format: section header lines "[name]" and "key=value" lines, looked up
// without regard to ASCII case. CR LF, LF and a lone CR all end a line. Reads return the first
// matching section and the first matching key in it; writes change one line (or add one, with
// the line end the file already uses) and keep every other byte of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "dock/atomic_file.h"

namespace ql {

// Files above this size are not read (lookups give defaults) and never rewritten.
inline constexpr size_t kIniMaxFileBytes = 1 << 20;

class IniDocument {
  public:
    IniDocument() = default;
    explicit IniDocument(std::string text) : text_(std::move(text)) {}

    const std::string& Text() const { return text_; }

    // The value of `key` in `section` without surrounding blanks; none when either is absent.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // Creates or replaces the key, adding the section at the end when it is missing. False,
    // with the text unchanged, for names or values that would not read back as written: line
    // breaks anywhere, an empty key, "=" in a key, "]" in a section name.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // Removes the line of `key` in the first `section`, the one Find reads; false when absent.
    bool Remove(std::string_view section, std::string_view key);

  private:
    std::string text_;
};

// The leading "[+-]digits" of a value as a signed decimal, saturated to 32 bits; 0 when there
// are no digits. Used both for integer keys and for the numeric "Skin" text.
int32_t IniParseInt(std::string_view value);

// Reads a whole settings file, only when it is a regular file (never blocking on a FIFO or a
// device). False when it is missing, not a regular file, unreadable or above
// kIniMaxFileBytes; `missing` tells the first case apart so that a write may create the file.
bool IniReadFile(const std::string& path, std::string* text, bool* missing = nullptr);

// A settings file as last read, for lookups that come often (a title on every change of the
// hovered icon): the file is read again when its stamp (AtomicFileStamp) changed, when it cannot
// be examined, and while its last change is less than `settleNs` old, as equal stamps tell
// nothing then. What a read gives is IniReadFile's text, an empty document when that fails.
class IniFileCache {
  public:
    static constexpr int64_t kSettleNs = 2'000'000'000;

    explicit IniFileCache(int64_t settleNs = kSettleNs) : settleNs_(settleNs) {}
    const IniDocument& Get(const std::string& path);
    // How many times the file was read, for tests.
    uint64_t Reads() const { return reads_; }

  private:
    int64_t settleNs_;
    std::string path_;
    FileStamp stamp_{};
    bool kept_ = false;
    IniDocument document_;
    uint64_t reads_ = 0;
};

// File-level operations with the observable behaviour of the system's profile functions.
int32_t ProfileGetInt(const std::string& path, std::string_view section, std::string_view key,
                      int32_t fallback);
// Copies the value (or `fallback` when the key is missing) into `out`, cut to size - 1 bytes
// and terminated; returns the bytes copied. Nothing is written when size is 0.
size_t ProfileGetString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view fallback, char* out, size_t size);
// Creates or replaces one key, creating the section and the file when needed, as one locked
// update (AtomicFileUpdate): no other writer's change is lost, links, mode and owner are kept.
// False, with the old file intact, on any failure, a read-only file included; `why` then says
// what failed.
bool ProfileWriteString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value, std::string* why = nullptr);

struct ProfileEntry {
    std::string_view key;
    std::string_view value;
};
// Several keys of one section in one update: a reader sees all of them changed or none.
bool ProfileWriteStrings(const std::string& path, std::string_view section,
                         std::initializer_list<ProfileEntry> entries, std::string* why = nullptr);

// The integer reading rule on an already parsed document: missing or empty value -> fallback.
int32_t IniGetInt(const IniDocument& ini, std::string_view section, std::string_view key,
                  int32_t fallback);
// Copies into a buffer as ProfileGetString does.
size_t IniCopyString(std::string_view value, char* out, size_t size);

}  // namespace ql
