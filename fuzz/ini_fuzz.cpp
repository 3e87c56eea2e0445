// Settings files of arbitrary bytes: lookups, integer reads, a key write that must read back,
// and the whole dock configuration loader, whose window must stay within its limits.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dock/config.h"
#include "dock/ini_file.h"
#include "dock/text_encoding.h"

namespace {

constexpr const char* kKeys[] = {"IconCount", "IconSpread",   "Skin",       "DefaultFont",
                                 "Title1",    "LocationLeft", "PanelBorder"};
constexpr const char* kSections[] = {"Define", "Skin0", "Title"};

// Models the form in which a stored value is expected back: outer blanks dropped, inner ones kept,
// so " a b " gives first = 1, last = 3 and "a b". A string of blanks alone returns early as empty,
// which leaves the last search certain to find something.
std::string Trimmed(const std::string& s) {
    const char* blanks = " \t\r\v\f";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(32);
    const std::string key = input.ConsumeRandomLengthString(32);
    const std::string value = input.ConsumeRandomLengthString(64);
    // Takes whatever the three strings left over, so it must be consumed last.
    const ql::IniDocument original(input.ConsumeRemainingBytesAsString());

    for (const char* s : kSections) {
        for (const char* k : kKeys) {
            const auto found = original.Find(s, k);
            // The result is dropped; the conversion only has to survive any text.
            ql::IniGetInt(original, s, k, 7);
            if (!found) continue;
            char buffer[ql::kDockTextBytes];
            ql::TextCopyToBuffer(ql::TextFromSettings(*found), buffer, sizeof buffer);
        }
    }

    // Edits go to a copy, because the untouched original is compared against below and then loaded
    // as configuration.
    ql::IniDocument edited = original;
    if (edited.Set(section, key, value)) {
        const auto readBack = edited.Find(section, key);
        Check(readBack.has_value() && std::string(*readBack) == Trimmed(value));
    } else {
        // A refused write must leave the text exactly as it was.
        Check(edited.Text() == original.Text());
    }

    const ql::DockWindowPlacement p = ql::DockLoadConfigFrom(original, "/nonexistent-ql-fuzz/",
                                                             ql::DockWorkArea{0, 0, 1920, 1080});
    // Width must be even, so its limit is 32766, the largest even number not above 32767.
    Check(p.width > 0 && p.width <= 32766 && p.width % 2 == 0);
    Check(p.height > 0 && p.height <= 32767);
    Check(p.left + p.width <= 32767 && p.top + p.height <= 32767);
    ql::DockSkinRelease();
    return 0;
}
