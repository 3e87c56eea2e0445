#include "dock/portal.h"

#include "dock/config.h"
#include "dock/ini_file.h"

namespace ql {
namespace {

// Only the text is folded to lower case, so the prefix must already be lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool DockIsPortalAddress(std::string_view address) {
    size_t schemeLength = 0;
    if (StartsWithNoCase(address, "http://")) {
        schemeLength = 7;
    } else if (StartsWithNoCase(address, "https://")) {
        schemeLength = 8;
    } else {
        return false;
    }
    if (address.size() == schemeLength) return false;
    for (const char c : address) {
        // Bytes from 0x80 up fail either way: negative where char is signed, above '~' where it is
        // not.
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

std::string DockReadPortalAddress(const std::string& iniPath) {
    // One byte more than a text setting holds tells a value that is too long: a cut address
    // would open another page than the one named.
    char value[kDockTextBytes + 1];
    const size_t length =
        ProfileGetString(iniPath, kPortalSection, kPortalKey, "", value, sizeof value);
    if (length >= kDockTextBytes) return {};
    return DockIsPortalAddress(value) ? std::string(value) : std::string();
}

}  // namespace ql
