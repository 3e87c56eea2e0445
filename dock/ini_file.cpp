/*
 * Looks up and edits INI text without building a table of keys: a cursor classifies one physical
 * line at a time, and the callers work from the byte offsets it yields. Reading and removing share
 * one search, while writing makes its own pass because it must also remember where a new key would
 * go. The Profile functions work on a temporary document for each call; the cache instead keeps
 * the last one parsed and decides by file stamp whether it still holds. Writes edit the text
 * inside the callback of the atomic update.
 */
#include "dock/ini_file.h"

#include <cstring>
#include <limits>

#include "dock/atomic_file.h"

namespace ql {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

#ifdef _WIN32
constexpr std::string_view kNewFileLineEnd = "\r\n";
#else
constexpr std::string_view kNewFileLineEnd = "\n";
#endif

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Only A to Z change, whatever the locale; the bytes of UTF-8 letters outside ASCII must match
// exactly.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

enum class LineKind { Other, Section, Key };

// One physical line of the text; offsets index the whole text.
struct IniLine {
    size_t begin = 0;
    size_t end = 0;   // end of the content, before "\n" or "\r\n"
    size_t next = 0;  // start of the following line (text size at the end)
    LineKind kind = LineKind::Other;
    // Points into the text that was read, so it is valid only while that text is unchanged.
    std::string_view name;  // section name or key, trimmed
    size_t valueBegin = 0;  // first byte after '=' for keys
};

// CR LF, LF and a lone CR all end a line, as files from every platform use them.
IniLine ReadLine(std::string_view text, size_t begin) {
    IniLine line;
    line.begin = begin;
    const size_t lineEnd = text.find_first_of("\r\n", begin);
    line.end = lineEnd == std::string_view::npos ? text.size() : lineEnd;
    line.next = line.end;
    if (line.next < text.size()) {
        // CR LF must count as one line end, or text inserted at next would land between the two
        // bytes. At the very end of the text compare looks at the one byte left, so a final lone
        // CR advances by 1.
        line.next += text.compare(line.next, 2, "\r\n") == 0 ? 2 : 1;
    }
    const std::string_view content = text.substr(begin, line.end - begin);
    size_t first = 0;
    while (first < content.size() && IsBlank(content[first])) ++first;
    // Only ';' starts a comment: "#x=1" is a key named "#x".
    if (first == content.size() || content[first] == ';') return line;
    if (content[first] == '[') {
        const size_t close = content.find(']', first + 1);
        // A header without its ']' is no key either, even if it holds '='. Text after the ']' is
        // ignored.
        if (close == std::string_view::npos) return line;
        line.kind = LineKind::Section;
        line.name = Trim(content.substr(first + 1, close - first - 1));
        return line;
    }
    // The first '=' splits the line, so a value may itself contain '=': "a=b=c" gives key "a" and
    // value "b=c".
    const size_t equals = content.find('=', first);
    if (equals == std::string_view::npos) return line;
    line.name = Trim(content.substr(first, equals - first));
    if (line.name.empty()) return line;
    line.kind = LineKind::Key;
    // equals counts from the start of the line, so begin turns it into an offset in the whole
    // text.
    line.valueBegin = begin + equals + 1;
    return line;
}

size_t FirstLineBegin(std::string_view text) {
    // Left in place, the mark would hide a header on the first line, which would then not begin
    // with '['. Starting after it also keeps it in the file when that line is removed.
    return text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
}

// Walks the lines of a text in order.
class LineCursor {
  public:
    explicit LineCursor(std::string_view text) : text_(text), pos_(FirstLineBegin(text)) {}
    bool Next(IniLine* line) {
        // Each line read takes at least one byte, so the walk ends. A final line end yields no
        // extra empty line.
        if (pos_ >= text_.size()) return false;
        *line = ReadLine(text_, pos_);
        pos_ = line->next;
        return true;
    }

  private:
    std::string_view text_;
    size_t pos_;
};

// The line ending the text already uses (that of its first line), so that added lines match.
std::string_view LineEndOf(std::string_view text) {
    const size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd == std::string_view::npos) return kNewFileLineEnd;
    if (text[lineEnd] == '\n') return "\n";
    return text.compare(lineEnd, 2, "\r\n") == 0 ? "\r\n" : "\r";
}

// Whether the text ends in a line end of any kind.
bool EndsWithLineEnd(std::string_view text) {
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// The line of `key` in the first section named `section`, as Find reads it.
std::optional<IniLine> FindKeyLine(std::string_view text, std::string_view section,
                                   std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    LineCursor cursor(text);
    IniLine line;
    // Keys above the first header belong to no section and are never found, not even with an empty
    // section name, which matches only "[]".
    bool inSection = false;
    bool sectionSeen = false;
    while (cursor.Next(&line)) {
        if (line.kind == LineKind::Section) {
            // Only the first section of a name is searched.
            if (inSection) return std::nullopt;
            inSection = !sectionSeen && EqualNoCase(line.name, section);
            sectionSeen = sectionSeen || inSection;
        } else if (inSection && line.kind == LineKind::Key && EqualNoCase(line.name, key)) {
            return line;
        }
    }
    return std::nullopt;
}

}  // namespace

// The result is a view into this document's text: copy it before calling Set or Remove, or before
// the document goes away.
std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
    const std::string_view text = text_;
    const auto line = FindKeyLine(text, section, key);
    if (!line) return std::nullopt;
    return Trim(text.substr(line->valueBegin, line->end - line->valueBegin));
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    // A key starting with '[' or ';' would be read back as a header or a comment. These checks
    // come before any edit, so a refusal leaves the text as it was.
    if (key.empty() || key.front() == '[' || key.front() == ';' ||
        key.find('=') != std::string_view::npos || section.find(']') != std::string_view::npos ||
        HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        return false;
    }
    const std::string_view text = text_;
    const std::string lineEnd(LineEndOf(text));
    LineCursor cursor(text);
    IniLine line;
    bool inSection = false;
    bool sectionFound = false;
    size_t insertAfter = 0;  // end of the section's last key line (or of its header)
    bool insertNeedsBreak = false;
    while (cursor.Next(&line)) {
        if (line.kind == LineKind::Section) {
            // The next header ends the search, with insertAfter still behind the last key. A new
            // key therefore goes above any blank lines or comments that close the section: adding
            // y=2 to "[A] x=1, blank line, [B]" puts it directly under x=1.
            if (inSection) break;
            if (!sectionFound && EqualNoCase(line.name, section)) {
                inSection = sectionFound = true;
                insertAfter = line.next;
                // next equals end only when the text stops without a line end; the added key must
                // then start with one, or it would be joined to this line.
                insertNeedsBreak = line.next == line.end;
            }
        } else if (inSection && line.kind == LineKind::Key) {
            if (EqualNoCase(line.name, key)) {
                // Keep the key as spelt and any blanks after '='; replace the rest.
                size_t start = line.valueBegin;
                while (start < line.end && (text[start] == ' ' || text[start] == '\t')) ++start;
                // The range stops before the line end, which stays: "x = 1" set to 2 becomes "x =
                // 2". The edit makes text and the line offsets stale, so nothing may use them
                // afterwards.
                text_.replace(start, line.end - start, value);
                return true;
            }
            insertAfter = line.next;
            insertNeedsBreak = line.next == line.end;
        }
    }
    std::string added;
    if (sectionFound) {
        if (insertNeedsBreak) added += lineEnd;
        added.append(key).append("=").append(value).append(lineEnd);
        text_.insert(insertAfter, added);
        return true;
    }
    if (!text_.empty() && !EndsWithLineEnd(text_)) added += lineEnd;
    added.append("[").append(section).append("]").append(lineEnd);
    added.append(key).append("=").append(value).append(lineEnd);
    text_ += added;
    return true;
}

bool IniDocument::Remove(std::string_view section, std::string_view key) {
    const auto line = FindKeyLine(text_, section, key);
    if (!line) return false;
    // Erasing up to next takes the line end too, so no empty line remains. The header stays even
    // if this was the section's last key.
    text_.erase(line->begin, line->next - line->begin);
    return true;
}

int32_t IniParseInt(std::string_view value) {
    value = Trim(value);
    bool negative = false;
    if (!value.empty() && (value.front() == '-' || value.front() == '+')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    // Accumulate the magnitude with a ceiling just above the 32-bit range.
    constexpr int64_t kCeiling = int64_t{1} << 32;
    int64_t magnitude = 0;
    for (const char c : value) {
        // Reading stops at the first other character: "12px" gives 12, and "+-5" gives 0 because
        // only one sign is taken.
        if (c < '0' || c > '9') break;
        magnitude = magnitude * 10 + (c - '0');
        // Capping after each digit keeps the next multiplication far within 64 bits however long
        // the number is. The cap of 4294967296 lies outside the 32-bit range with either sign, so
        // such values still saturate below.
        if (magnitude > kCeiling) magnitude = kCeiling;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (signedValue < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(signedValue);
}

int32_t IniGetInt(const IniDocument& ini, std::string_view section, std::string_view key,
                  int32_t fallback) {
    const auto value = ini.Find(section, key);
    // Only a missing or empty value gives the fallback; text without leading digits, such as
    // "abc", gives 0.
    if (!value || value->empty()) return fallback;
    return IniParseInt(*value);
}

size_t IniCopyString(std::string_view value, char* out, size_t size) {
    if (out == nullptr || size == 0) return 0;
    // One byte is kept for the terminator: "hello" into a buffer of 5 copies "hell" and returns 4.
    // The cut counts bytes, so it can split a UTF-8 character. The check for size 0 above keeps
    // size - 1 from wrapping.
    const size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return n;
}

bool IniReadFile(const std::string& path, std::string* text, bool* missing) {
    return AtomicFileRead(path, kIniMaxFileBytes, text, missing);
}

// The reference is to the cache's single document, which the next call may replace, also when it
// asks for another path.
const IniDocument& IniFileCache::Get(const std::string& path) {
    FileStamp stamp;
    int64_t age = 0;
    // The stamp is taken before the read: if the file changes in between, the kept stamp is the
    // older one, and a later call can see the difference. Taken afterwards, it could vouch for
    // text that was never read.
    const bool examined = AtomicFileStamp(path, &stamp, &age);
    if (kept_ && examined && path == path_ && stamp == stamp_) return document_;
    std::string text;
    IniReadFile(path, &text);
    ++reads_;
    document_ = IniDocument(std::move(text));
    path_ = path;
    stamp_ = stamp;
    // A stamp taken before the read vouches for what was read only once the file has settled.
    kept_ = examined && age >= settleNs_;
    return document_;
}

int32_t ProfileGetInt(const std::string& path, std::string_view section, std::string_view key,
                      int32_t fallback) {
    std::string text;
    if (!IniReadFile(path, &text)) return fallback;
    return IniGetInt(IniDocument(std::move(text)), section, key, fallback);
}

size_t ProfileGetString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view fallback, char* out, size_t size) {
    std::string text;
    IniReadFile(path, &text);
    const IniDocument ini(std::move(text));
    // The found view points into ini, which therefore has to be a named local that lives until the
    // copy is done.
    return IniCopyString(ini.Find(section, key).value_or(fallback), out, size);
}

bool ProfileWriteStrings(const std::string& path, std::string_view section,
                         std::initializer_list<ProfileEntry> entries, std::string* why) {
    // Read, change and replace under one lock, so that no other writer's change is lost.
    bool tooLarge = false;
    const bool written = AtomicFileUpdate(
        path, kIniMaxFileBytes,
        [&](std::string* text) {
            IniDocument ini(std::move(*text));
            for (const ProfileEntry& e : entries) {
                // One refused entry abandons the whole update, including the entries already set
                // in ini.
                if (!ini.Set(section, e.key, e.value)) return false;
            }
            tooLarge = ini.Text().size() > kIniMaxFileBytes;
            if (tooLarge) return false;
            *text = ini.Text();
            return true;
        },
        why);
    // Set only after the update has returned, so that this reason replaces whatever the update
    // itself reported for the refused callback.
    if (tooLarge && why != nullptr) {
        *why = "it would grow beyond " + std::to_string(kIniMaxFileBytes) + " bytes";
    }
    return written;
}

bool ProfileWriteString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value, std::string* why) {
    return ProfileWriteStrings(path, section, {{key, value}}, why);
}

}  // namespace ql
