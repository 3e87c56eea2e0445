// Linked into every test program: the dock's scale comes from its settings and the test's
// host, never from the desktop the tests were started from (QL_SCALE, GDK_SCALE), so that
// every frame the tests expect is drawn the same on any desktop. Programs the tests start
// inherit the cleared environment.
#include <cstdlib>

namespace {

void UnsetVariable(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

const bool g_unset = [] {
    UnsetVariable("QL_SCALE");
    UnsetVariable("GDK_SCALE");
    return true;
}();

}  // namespace
