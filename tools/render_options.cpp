/*
 * Turns the renderer's command line into RenderOptions, or into a message that says what is wrong
 * with it. RenderParseArguments walks the arguments once and stops at the first error or help
 * request. Options that are plain strings are stored through the field OptionField finds, while
 * the scale and the work area go through their own parsers, which return nothing for bad text.
 * Rules that concern the whole line, a required SKIN_DIR and two options that exclude each other,
 * are checked after the walk.
 */
#include "tools/render_options.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "dock/scale.h"

namespace ql {
namespace {

// Accepts an optional sign and decimal digits within the int16_t range, and leaves *value alone on
// failure. The limit of 7 characters, sign included, keeps strtol far from overflow.
bool ParseCoordinate(std::string_view text, int32_t* value) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // Catches both empty text and a sign with no digit after it.
    if (i == text.size() || text.size() > 7) return false;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
    }
    const long parsed = std::strtol(std::string(text).c_str(), nullptr, 10);
    if (parsed < INT16_MIN || parsed > INT16_MAX) return false;
    *value = static_cast<int32_t>(parsed);
    return true;
}

// The string option an argument names, or null for an unknown one.
std::string* OptionField(std::string_view name, RenderOptions* options) {
    if (name == "--script") return &options->scriptPath;
    if (name == "--out") return &options->outDir;
    if (name == "--sheet") return &options->sheetPath;
    if (name == "--frames") return &options->framesDir;
    if (name == "--plugin-log") return &options->pluginLog;
    return nullptr;
}

}  // namespace

// The result counts quarters, and both limits are themselves allowed.
std::optional<int32_t> RenderParseScale(const std::string& text) {
    const auto quarters = ScaleParseQuarters(text);
    if (!quarters || *quarters < kScaleMin || *quarters > kScaleMax) return std::nullopt;
    return quarters;
}

std::optional<DockWorkArea> RenderParseWorkArea(const std::string& text) {
    int32_t edges[4];
    size_t start = 0;
    for (int k = 0; k < 4; ++k) {
        const size_t comma = text.find(',', start);
        const bool last = k == 3;
        // The first three numbers must end at a comma and the fourth must not, so "1,2,3" fails at
        // the third and "1,2,3,4,5" at the fourth.
        if (last != (comma == std::string::npos)) return std::nullopt;
        const size_t end = last ? text.size() : comma;
        if (!ParseCoordinate(std::string_view(text).substr(start, end - start), &edges[k])) {
            return std::nullopt;
        }
        start = end + 1;
    }
    // Refuses areas of no width or height as well as swapped edges: "0,0,0,600" fails because left
    // equals right.
    if (edges[0] >= edges[2] || edges[1] >= edges[3]) return std::nullopt;
    return DockWorkArea{edges[0], edges[1], edges[2], edges[3]};
}

// Options are written as they are read, so after Error or Help they may be partly filled. *error
// is set only with Error.
RenderCommand RenderParseArguments(const std::vector<std::string>& arguments,
                                   RenderOptions* options, std::string* error) {
    std::set<std::string, std::less<>> seen;
    bool haveSkin = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") return RenderCommand::Help;
        // Anything without a leading "--" is SKIN_DIR, even a lone "-" or an empty string, but
        // "-x" is refused as an option.
        if (argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            if (argument.size() > 1 && argument[0] == '-') {
                *error = "unknown option '" + argument + "'";
                return RenderCommand::Error;
            }
            if (haveSkin) {
                *error = "more than one SKIN_DIR ('" + options->skinDir + "', '" + argument + "')";
                return RenderCommand::Error;
            }
            options->skinDir = argument;
            haveSkin = true;
            continue;
        }
        // Splits at the first '=' only, so "--out=a=b" has the value "a=b". Without one, substr
        // takes the whole argument as the name.
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        if (name == "--launch") {
            if (equals != std::string::npos) {
                *error = "option '--launch' takes no value";
                return RenderCommand::Error;
            }
            // --launch never reaches the seen set, so its own flag detects a repeat and must be
            // false when parsing starts.
            if (options->launch) {
                *error = "option '--launch' given twice";
                return RenderCommand::Error;
            }
            options->launch = true;
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // Takes the next argument whatever it looks like: in "--out --help" the folder is
            // "--help" and no help is shown.
            value = arguments[++i];
        } else {
            *error = "option '" + name + "' needs a value";
            return RenderCommand::Error;
        }
        std::string* field = OptionField(name, options);
        // A null field is no error for these two, whose values are converted further down.
        if (field == nullptr && name != "--work-area" && name != "--scale") {
            *error = "unknown option '" + name + "'";
            return RenderCommand::Error;
        }
        if (!seen.insert(name).second) {
            *error = "option '" + name + "' given twice";
            return RenderCommand::Error;
        }
        if (value.empty()) {
            *error = "option '" + name + "' needs a non-empty value";
            return RenderCommand::Error;
        }
        if (field != nullptr) {
            *field = value;
            continue;
        }
        if (name == "--scale") {
            const auto quarters = RenderParseScale(value);
            if (!quarters) {
                *error = "--scale '" + value + "' must be a number from 1 to 4";
                return RenderCommand::Error;
            }
            options->scaleQuarters = *quarters;
            continue;
        }
        options->workArea = RenderParseWorkArea(value);
        if (!options->workArea) {
            *error = "--work-area '" + value +
                     "' must be L,T,R,B: four integers from -32768 to 32767 with L < R and T < B";
            return RenderCommand::Error;
        }
    }
    if (!haveSkin) {
        *error = "SKIN_DIR is missing";
        return RenderCommand::Error;
    }
    // Tested after the loop so that the order of the two options makes no difference.
    if (options->launch && !options->pluginLog.empty()) {
        *error = "--launch hands clicks to the plug-in, --plugin-log writes them down: not both";
        return RenderCommand::Error;
    }
    return RenderCommand::Run;
}

}  // namespace ql
