#!/usr/bin/env python3
"""scripts/check-layering on small trees: a tree that keeps the layers passes, and each include
that breaks them, added alone, makes the check fail naming its file, line and rule.

usage: check_layering_test.py PATH/TO/check-layering
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None

# A tree that keeps every rule, with the cases the rules allow.
GOOD_TREE = {
    "engine/foundation/memory.h": "#pragma once\n#include <cstdint>\n",
    "engine/foundation/memory.cpp": '#include "engine/foundation/memory.h"\n#include "memory.h"\n',
    "engine/foundation/platform_win32.cpp": "#include <windows.h>\n",
    "engine/raster/surface.h": '#include "engine/foundation/memory.h"\n',
    "engine/image/png.h": '#include "engine/raster/surface.h"\n#include <png.h>\n',
    "engine/scene/layer.h": '#include "../raster/surface.h"\n#include "engine/image/png.h"\n',
    "engine/runtime/engine.h": '#include "engine/scene/layer.h"\n',
    "dock/scene.h": '#include "engine/runtime/engine.h"\n',
    "dock/launch.cpp": ('#include "dock/scene.h"\n#ifdef _WIN32\n#include <windows.h>\n'
                        '#else\n#include <dlfcn.h>\n#endif\n'),
    "dock/files.cpp": ("#ifndef _WIN32\n#include <unistd.h>\n#else\n#include <Windows.h>\n"
                       "#endif\n#if defined(_WIN32)\n#include <windows.h>\n#endif\n"),
    "shell/x11/x11_host.cpp": '#include <X11/Xlib.h>\n#include "dock/scene.h"\n',
    "shell/win32/dock_window.h": "#include <windows.h>\n#include <shellapi.h>\n",
    "shell/wayland/wl_host.cpp": ('#include <wayland-client.h>\n'
                                  '#include "xdg-shell-client-protocol.h"\n'),
    "shell/headless/headless_host.h": '#include "dock/scene.h"\n',
    "plugins/launcher.cpp": '#include "dock/scene.h"\n',
    "tools/render_run.cpp": '#include "shell/headless/headless_host.h"\n#include "dock/scene.h"\n',
    "tests/x11/x11_test.cpp": '#include <X11/Xlib.h>\n#include "shell/x11/x11_host.cpp"\n',
    "tests/dock/fixture.h": '#include "tools/render_run.cpp"\n',
    "tests/dock/scene_test.cpp": '#include "dock/fixture.h"\n',  # tests/dock/fixture.h
    "bench/bench.cpp": '#include "shell/x11/x11_host.cpp"\n',
}

# One file added to the good tree, whose last include breaks a rule, and what the check must
# print for it after "FILE:LINE: ".
FAULTS = [
    ("engine/foundation/up.cpp", '#include "engine/raster/surface.h"\n',
     'includes "engine/raster/surface.h": engine/foundation/ may not include engine/raster/'),
    ("engine/raster/up.cpp", '#include "engine/image/png.h"\n',
     "engine/raster/ may not include engine/image/"),
    ("engine/image/up.cpp", '#include "engine/scene/layer.h"\n',
     "engine/image/ may not include engine/scene/"),
    ("engine/scene/up.cpp", "#include <cstdio>\n#include <engine/runtime/engine.h>\n",
     "engine/scene/ may not include engine/runtime/"),
    ("engine/foundation/relative.cpp", '#include "../scene/layer.h"\n',
     "engine/foundation/ may not include engine/scene/"),
    ("engine/runtime/up.cpp", '#include "dock/scene.h"\n',
     "engine/runtime/ may not include dock/"),
    ("engine/raster/host.cpp", '#include "shell/x11/x11_host.h"\n',
     "engine/raster/ may not include shell/"),
    ("dock/host.cpp", '#include "shell/x11/x11_host.h"\n', "dock/ may not include shell/"),
    ("dock/headless.cpp", '#include "shell/headless/headless_host.h"\n',
     "dock/ may not include shell/headless/"),
    ("dock/tool.cpp", '#include "tools/render_run.h"\n', "dock/ may not include tools/"),
    ("plugins/host.cpp", '#include "shell/win32/dock_window.h"\n',
     "plugins/ may not include shell/"),
    ("tools/x11.cpp", '#include "shell/x11/x11_host.h"\n', "tools/ may not include shell/"),
    ("engine/scene/test.h", '#include "tests/dock/fixture.h"\n',
     "engine/scene/ may not include tests/"),
    ("dock/xlib.cpp", "#include <X11/Xlib.h>\n",
     "window-system header <X11/Xlib.h> outside shell/"),
    ("engine/raster/xcb.cpp", "#include <xcb/xcb.h>\n", "window-system header <xcb/xcb.h>"),
    ("engine/foundation/wl.cpp", "#include <wayland-client.h>\n",
     "window-system header <wayland-client.h>"),
    ("dock/protocol.cpp", '#include "xdg-shell-client-protocol.h"\n',
     "window-system header <xdg-shell-client-protocol.h>"),
    ("tools/bus.cpp", "#include <dbus/dbus.h>\n", "window-system header <dbus/dbus.h>"),
    ("plugins/bus.cpp", "#include <systemd/sd-bus.h>\n", "window-system header <systemd/sd-bus.h>"),
    ("tests/dock/xlib_test.cpp", "#include <X11/Xutil.h>\n", "window-system header <X11/Xutil.h>"),
    ("dock/tray_win32.cpp", "#include <windows.h>\n#include <shellapi.h>\n",
     "window-system header <shellapi.h>"),
    ("dock/window.cpp", "#include <windows.h>\n",
     "<windows.h> outside shell/ and outside Windows platform code"),
    ("dock/posix.cpp", "#ifndef _WIN32\n#include <windows.h>\n#endif\n",
     "<windows.h> outside shell/ and outside Windows platform code"),
    ("dock/other.cpp", "#ifdef _WIN32\n#else\n#include <windows.h>\n#endif\n",
     "<windows.h> outside shell/ and outside Windows platform code"),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as stream:
            stream.write(text)


def run_check(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class CheckLayering(unittest.TestCase):
    def test_a_tree_that_keeps_the_layers_passes(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, GOOD_TREE)
            result = run_check(root)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn(f"{len(GOOD_TREE)} files, every include goes downward", result.stdout)

    def test_each_broken_rule_fails_naming_file_line_and_rule(self):
        for path, text, message in FAULTS:
            with self.subTest(path=path), tempfile.TemporaryDirectory() as root:
                write_tree(root, GOOD_TREE)
                write_tree(root, {path: text})
                result = run_check(root)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                lines = result.stdout.splitlines()
                self.assertEqual(len(lines), 1, result.stdout)
                culprit = max(number for number, line in enumerate(text.splitlines(), 1)
                              if "#include" in line)
                self.assertTrue(lines[0].startswith(f"{path}:{culprit}: "), lines[0])
                self.assertIn(message, lines[0])


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main()
