/*
 * Turns the text of a script into a list of timed actions, or into one error that names the file
 * and line. RenderScriptLoad reads a bounded amount from a regular file and hands it to
 * RenderScriptParse, which cuts it into lines and words and lets ParseAction fill in each action.
 * Checks go through LineParser, which stores the message and returns false, so the first bad line
 * ends the parse. A successful parse guarantees times that do not go backwards and shot names that
 * differ even when case is ignored. After a failure the list may still hold the actions of earlier
 * lines.
 */
#include "tools/render_script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "engine/foundation/file_open.h"

namespace ql {
namespace {

// One word of the script language, the action it stands for and the shape of its arguments.
// ParseAction picks its checks by that shape, so a new word of an existing shape needs just a
// table row.
struct ActionSpec {
    std::string_view word;
    RenderActionKind kind;
    enum { None, Point, Name } args;
};

// "menu" is not listed, because its argument decides which of two kinds results. ParseAction
// handles it before looking here.
constexpr ActionSpec kActions[] = {
    {"move", RenderActionKind::Move, ActionSpec::Point},
    {"down", RenderActionKind::Down, ActionSpec::Point},
    {"up", RenderActionKind::Up, ActionSpec::Point},
    {"rdown", RenderActionKind::SecondaryDown, ActionSpec::Point},
    {"tray-left", RenderActionKind::TrayLeft, ActionSpec::None},
    {"tray-right", RenderActionKind::TrayRight, ActionSpec::None},
    {"shot", RenderActionKind::Shot, ActionSpec::Name},
};

// Message text built by appending; GCC 12 warns falsely on long chains of operator+.
template <typename... Parts>
std::string Join(const Parts&... parts) {
    // Parts have to be text already. Numbers go through std::to_string at the call.
    std::string text;
    (text.append(parts), ...);
    return text;
}

// Splits at runs of blanks and tabs, so "100  move 5 7" gives four words and a blank line none.
// The words are views into the line and are valid only while the script's text is.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave an empty rest at the end of the line, which must not count as a
        // word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Kept apart so that the user learns whether the text is no number at all or a number beyond the
// limits.
enum class NumberFault { None, Malformed, OutOfRange };

// A decimal integer with an optional sign, nothing else; the range check happens before any
// overflow can.
NumberFault ParseInteger(std::string_view text, bool allowSign, int64_t low, int64_t high,
                         int64_t* value) {
    size_t i = 0;
    bool negative = false;
    if (allowSign && i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Catches an empty text and a sign with no digits after it.
    if (i == text.size()) return NumberFault::Malformed;
    int64_t magnitude = 0;
    bool tooLarge = false;
    for (; i < text.size(); ++i) {
        // Digits are still checked once the number is too large, so a long run of digits ending in
        // a letter is reported as malformed, not as out of range.
        if (text[i] < '0' || text[i] > '9') return NumberFault::Malformed;
        if (!tooLarge) magnitude = magnitude * 10 + (text[i] - '0');
        // Accumulation stops past 2 to the power of 40. The largest value reached is about ten
        // times that, far inside 64 bits, so the multiplication cannot overflow. The caller's
        // limits must lie below this bound to be told apart correctly.
        if (magnitude > (int64_t{1} << 40)) tooLarge = true;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (tooLarge || signedValue < low || signedValue > high) return NumberFault::OutOfRange;
    *value = signedValue;
    // The output is written on this path alone. After a fault the caller's variable keeps its old
    // value.
    return NumberFault::None;
}

// Ties the checks of one line to its file name and number, so the messages need not carry them. It
// keeps references to the caller's strings and lives for a single pass of the parse loop.
class LineParser {
  public:
    LineParser(const std::string& file, int32_t line, RenderScriptError* error)
        : file_(file), line_(line), error_(error) {}

    // Returns false in every case, so a caller can report and leave in one statement.
    bool Fail(std::string message) {
        *error_ = RenderScriptError{file_, line_, std::move(message)};
        return false;
    }

    bool Number(std::string_view what, std::string_view text, bool allowSign, int64_t low,
                int64_t high, int64_t* value) {
        switch (ParseInteger(text, allowSign, low, high, value)) {
            case NumberFault::None:
                return true;
            case NumberFault::Malformed:
                return Fail(Join(what, " '", text, "' is not a decimal integer"));
            case NumberFault::OutOfRange:
                return Fail(Join(what, " ", text, " is out of range (", std::to_string(low), " to ",
                                 std::to_string(high), ")"));
        }
        return false;
    }

    // Must pass before the arguments are indexed, since the word list is exactly as long as the
    // line.
    bool ArgumentCount(std::string_view action, size_t given, size_t wanted) {
        if (given == wanted) return true;
        return Fail(Join("'", action, "' takes ", std::to_string(wanted),
                         wanted == 1 ? " argument, " : " arguments, ", std::to_string(given),
                         " given"));
    }

  private:
    const std::string& file_;
    int32_t line_;
    RenderScriptError* error_;
};

// The match is exact and case-sensitive: "move" is found, "Move" is not. The pointer leads into
// the constant table, and null means an unknown word.
const ActionSpec* FindAction(std::string_view word) {
    for (const ActionSpec& spec : kActions) {
        if (spec.word == word) return &spec;
    }
    return nullptr;
}

// Fills everything of `action` but its time and line from the words after the time.
bool ParseAction(LineParser& parser, const std::vector<std::string_view>& words,
                 RenderAction* action) {
    // The caller has made sure that there are at least two words, the time and the action.
    const std::string_view word = words[1];
    // Time and action are not arguments: "100 move 5 7" has four words and two arguments.
    const size_t given = words.size() - 2;
    if (word == "menu") {
        if (!parser.ArgumentCount(word, given, 1)) return false;
        if (words[2] == "portal") {
            action->kind = RenderActionKind::MenuPortal;
        } else if (words[2] == "exit") {
            action->kind = RenderActionKind::MenuExit;
        } else {
            return parser.Fail(Join("unknown menu command '", words[2], "' (portal or exit)"));
        }
        return true;
    }
    const ActionSpec* spec = FindAction(word);
    if (spec == nullptr) return parser.Fail(Join("unknown action '", word, "'"));
    action->kind = spec->kind;
    switch (spec->args) {
        case ActionSpec::None:
            return parser.ArgumentCount(word, given, 0);
        case ActionSpec::Point: {
            if (!parser.ArgumentCount(word, given, 2)) return false;
            int64_t x = 0;
            int64_t y = 0;
            // Signs are allowed, as screen coordinates can be negative. The range is -32768 to
            // 32767, so the casts below lose nothing. X is checked first, and a line with both
            // wrong reports X.
            if (!parser.Number("X", words[2], true, INT16_MIN, INT16_MAX, &x) ||
                !parser.Number("Y", words[3], true, INT16_MIN, INT16_MAX, &y)) {
                return false;
            }
            action->x = static_cast<int32_t>(x);
            action->y = static_cast<int32_t>(y);
            return true;
        }
        case ActionSpec::Name:
            if (!parser.ArgumentCount(word, given, 1)) return false;
            // Checked before the device test, which can then work on plain ASCII letters.
            if (!RenderShotNameValid(words[2])) {
                return parser.Fail(Join("shot name '", words[2], "' must be 1 to ",
                                        std::to_string(kRenderMaxShotName),
                                        " letters, digits, '_', '-' or inner '.'"));
            }
            if (RenderShotNameIsDevice(words[2])) {
                return parser.Fail(Join("shot name '", words[2],
                                        "' is a device on Windows (CON, PRN, AUX, NUL, COM0 to "
                                        "COM9, LPT0 to LPT9, with any extension)"));
            }
            action->name = std::string(words[2]);
            return true;
    }
    return false;
}

// Folds ASCII letters alone, independent of the locale. That is enough for shot names, which have
// passed RenderShotNameValid by the time they are compared.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// What makes a line unreadable without being seen in an editor, or empty.
std::string InvisibleCulprit(std::string_view line) {
    for (const char c : line) {
        if (c == '\0') return "NUL byte in line";
        // The caller has already removed one carriage return at the end of the line, so any found
        // here is inside it, as in a file whose lines end with CR alone.
        if (c == '\r') return "carriage return inside the line (lines end with LF or CR LF)";
        // The cast matters where char is signed: bytes of 0x80 and above would be negative and be
        // taken for control characters. Tabs pass because they separate words.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            char text[48];
            std::snprintf(text, sizeof text, "control character 0x%02X in line",
                          static_cast<unsigned>(static_cast<unsigned char>(c)));
            return text;
        }
    }
    return {};
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string RenderScriptError::Text() const {
    // A line number of 0 stands for a fault of the whole file, such as one that cannot be read.
    // Otherwise the text looks like "walk.txt:3: unknown action 'jump'".
    if (line <= 0) return file + ": " + message;
    return file + ":" + std::to_string(line) + ": " + message;
}

// The name becomes a file name in the output folder. Without separators, and with no dot at either
// end, it cannot lead to another folder: "a.b" passes, ".." and "a/b" do not.
bool RenderShotNameValid(std::string_view name) {
    if (name.empty() || name.size() > kRenderMaxShotName) return false;
    if (name.front() == '.' || name.back() == '.') return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool RenderShotNameIsDevice(std::string_view name) {
    // Windows reserves these names with an extension too, and ".png" is added later. "NUL.old" is
    // cut to "nul" and refused.
    const std::string base = Lower(name.substr(0, name.find('.')));
    if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
    // The length test comes first because it makes the access to the fourth character valid.
    // "com1" is a device, "com10" has five characters and is not.
    return base.size() == 4 && (base.rfind("com", 0) == 0 || base.rfind("lpt", 0) == 0) &&
           base[3] >= '0' && base[3] <= '9';
}

bool RenderScriptParse(std::string_view text, const std::string& file,
                       std::vector<RenderAction>* actions, RenderScriptError* error) {
    actions->clear();
    // Left in place, the mark would stick to the first word of the first line, and the message
    // about that word would show nothing odd.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        *error = RenderScriptError{file, 1,
                                   "the script starts with a UTF-8 byte-order mark, which most "
                                   "editors do not show: save it without one"};
        return false;
    }
    // Shot names by their lower-case form, which names one file on a case-blind file system.
    std::map<std::string, std::string, std::less<>> shotNames;
    // Starts at 0, the smallest time allowed, so the first action passes the order check.
    uint32_t lastTime = 0;
    int32_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line needs no line feed. Setting start one past the end then finishes the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Done before the comment is cut, so that lines ending in CR LF read the same as those
        // ending in LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        LineParser parser(file, lineNumber, error);
        // Looks at what is left after the comment was removed, so odd bytes inside a comment do no
        // harm.
        if (const std::string culprit = InvisibleCulprit(line); !culprit.empty()) {
            return parser.Fail(culprit);
        }
        const std::vector<std::string_view> words = SplitWords(line);
        // Blank and comment lines have been counted by now, which keeps the numbers in messages in
        // step with an editor. A script made of nothing else gives an empty list, and RenderRun
        // then takes its one "rest" shot.
        if (words.empty()) continue;
        if (words.size() < 2) return parser.Fail("an action must follow the time");
        int64_t time = 0;
        if (!parser.Number("time", words[0], false, 0, kRenderMaxTime, &time)) return false;
        // Equal times are allowed and keep their order in the script. The run depends on this
        // sorting, as it walks the list with cursors that stop at the first later action.
        if (static_cast<uint32_t>(time) < lastTime) {
            return parser.Fail(Join("time ", std::to_string(time), " goes back before ",
                                    std::to_string(lastTime)));
        }
        RenderAction action;
        action.time = static_cast<uint32_t>(time);
        action.line = lineNumber;
        if (!ParseAction(parser, words, &action)) return false;
        if (action.kind == RenderActionKind::Shot) {
            // The map keeps the first spelling when the key exists already. "Menu" followed by
            // "menu" shares the key "menu", and the stored "Menu" shows that the two differ in
            // case.
            const auto [earlier, fresh] = shotNames.emplace(Lower(action.name), action.name);
            if (!fresh && earlier->second == action.name) {
                return parser.Fail(Join("shot name '", action.name, "' is used twice"));
            }
            if (!fresh) {
                return parser.Fail(Join("shot name '", action.name, "' differs from '",
                                        earlier->second,
                                        "' only in case: on Windows and macOS both name one "
                                        "file"));
            }
        }
        lastTime = action.time;
        actions->push_back(std::move(action));
    }
    return true;
}

bool RenderScriptLoad(const std::string& path, std::vector<RenderAction>* actions,
                      RenderScriptError* error) {
    // Only a regular file, opened without waiting: a FIFO would block until someone writes.
    FileOpenOutcome outcome = FileOpenOutcome::Failed;
    std::FILE* stream = FileOpenRegular(path.c_str(), &outcome);
    if (outcome == FileOpenOutcome::NotRegular) {
        *error = RenderScriptError{path, 0, "not a regular file (a FIFO, a device or a folder)"};
        return false;
    }
    if (stream == nullptr) {
        *error = RenderScriptError{path, 0, std::string("cannot read: ") + std::strerror(errno)};
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t got = 0;
    bool tooLarge = false;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        text.append(buffer, got);
        // Tested after each block, so no more than one buffer beyond the limit is held in memory,
        // however large the file is.
        if (text.size() > kRenderMaxScriptBytes) {
            tooLarge = true;
            break;
        }
    }
    // errno is saved before fclose, which may change it.
    const int readErrno = std::ferror(stream) != 0 ? errno : 0;
    std::fclose(stream);
    // A read error is reported ahead of the size and before parsing, so a script that was read in
    // part is not run as if it were complete.
    if (readErrno != 0) {
        *error = RenderScriptError{path, 0, std::string("cannot read: ") + std::strerror(readErrno)};
        return false;
    }
    if (tooLarge) {
        *error = RenderScriptError{path, 0,
                                   "larger than " + std::to_string(kRenderMaxScriptBytes) +
                                       " bytes"};
        return false;
    }
    return RenderScriptParse(text, path, actions, error);
}

}  // namespace ql
