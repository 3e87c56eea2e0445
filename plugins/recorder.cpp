// A plug-in for tests: each click appends its icon number and a line break to the file named
// by QL_CLICK_RECORD, or to "clicks.txt" beside this plug-in, and returns the number.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plugins/plugin_platform.h"

QL_PLUGIN_EXPORT int32_t quenlow_click(int32_t iconNumber) {
    try {
        const char* named = std::getenv("QL_CLICK_RECORD");
        const std::string path = named != nullptr && named[0] != '\0'
                                     ? std::string(named)
                                     : ql::plugin::PluginDirectory() + "clicks.txt";
        if (FILE* file = std::fopen(path.c_str(), "ab")) {
            std::fprintf(file, "%d\n", static_cast<int>(iconNumber));
            std::fclose(file);
        }
    } catch (...) {
        // Nothing is thrown into the dock; the click goes unrecorded.
    }
    return iconNumber;
}
