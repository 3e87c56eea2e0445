// A virtual pointer for the end-to-end tests: the headless compositor's seat has no pointer
// until a client makes one. Runs the commands given on the command line, then exits (the
// pointer goes with it, and the seat loses the capability again); without commands it reads
// them from standard input, a line at a time, until its end, and answers each line with "done"
// once the compositor has seen its commands:
//   virtual_pointer WIDTH HEIGHT [COMMAND...]
//   move X Y      the pointer to (X, Y) of the layout WIDTH × HEIGHT
//   down|up B     press or release button B: left or right
//   wait MS       sleep
// Each command is one frame, sent and seen by the compositor before the next.
#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

constexpr useconds_t kLingerMs = 100;
zwlr_virtual_pointer_manager_v1* g_manager = nullptr;
uint32_t g_time = 0;

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        g_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

bool Number(const char* text, long* out) {
    char* end = nullptr;
    *out = std::strtol(text, &end, 10);
    return end != text && *end == '\0';
}

// Runs the commands; false for one it does not know or a lost compositor.
bool Run(wl_display* display, zwlr_virtual_pointer_v1* pointer, long width, long height,
         const std::vector<std::string>& args) {
    const size_t n = args.size();
    for (size_t i = 0; i < n; ++i) {
        const std::string& command = args[i];
        long a = 0;
        long b = 0;
        if (command == "move" && i + 2 < n && Number(args[i + 1].c_str(), &a) &&
            Number(args[i + 2].c_str(), &b)) {
            zwlr_virtual_pointer_v1_motion_absolute(
                pointer, g_time++, static_cast<uint32_t>(a), static_cast<uint32_t>(b),
                static_cast<uint32_t>(width), static_cast<uint32_t>(height));
            i += 2;
        } else if ((command == "down" || command == "up") && i + 1 < n &&
                   (args[i + 1] == "left" || args[i + 1] == "right")) {
            const uint32_t button = args[i + 1] == "left" ? BTN_LEFT : BTN_RIGHT;
            zwlr_virtual_pointer_v1_button(pointer, g_time++, button,
                                           command == "down" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                             : WL_POINTER_BUTTON_STATE_RELEASED);
            i += 1;
        } else if (command == "wait" && i + 1 < n && Number(args[i + 1].c_str(), &a) && a >= 0) {
            usleep(static_cast<useconds_t>(a) * 1000);
            i += 1;
            continue;
        } else {
            std::fprintf(stderr, "virtual_pointer: cannot run \"%s\"\n", command.c_str());
            return false;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0) return false;
    }
    return true;
}

int Usage() {
    std::fputs("usage: virtual_pointer WIDTH HEIGHT [move X Y | down B | up B | wait MS]...\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long width = 0;
    long height = 0;
    if (argc < 3 || !Number(argv[1], &width) || !Number(argv[2], &height) || width <= 0 ||
        height <= 0) {
        return Usage();
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fputs("virtual_pointer: no Wayland compositor\n", stderr);
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    wl_display_roundtrip(display);
    if (g_manager == nullptr) {
        std::fputs("virtual_pointer: the compositor has no virtual pointer manager\n", stderr);
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_manager, nullptr);
    // A motion that goes nowhere: the seat, which places a new device's cursor without looking
    // at what lies under it, focuses that before the first command.
    zwlr_virtual_pointer_v1_motion(pointer, g_time++, 0, 0);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);  // the seat has a pointer before the first command

    bool ok = true;
    if (argc > 3) {
        ok = Run(display, pointer, width, height, std::vector<std::string>(argv + 3, argv + argc));
    } else {
        std::string line;
        while (ok && std::getline(std::cin, line)) {
            std::istringstream words(line);
            std::vector<std::string> commands;
            for (std::string w; words >> w;) commands.push_back(w);
            ok = Run(display, pointer, width, height, commands);
            // The line's commands have all reached the compositor.
            if (ok) std::printf("done\n");
            std::fflush(stdout);
        }
    }
    if (!ok) return 2;
    // The clients the last commands reached answer them (a relative pointer asked for at an
    // enter, say) before the device goes: sway 1.7 crashes on such a request that comes after.
    usleep(kLingerMs * 1000);
    wl_display_roundtrip(display);
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(g_manager);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
