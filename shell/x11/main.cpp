// The dock on a Linux desktop.
#include "shell/x11/x11_app.h"

int main() {
    return ql::x11::RunDockProgram();
}
