#!/usr/bin/env bash
# End-to-end scenarios of the Windows dock: the real quenlow.exe under Wine on an Xvfb screen
# with a compositing manager and a window manager (as on a desktop), driven with xdotool and
# looked at with screenshots, which are compared with the Linux renderer's pictures of the same
# moments (screen_compare.py).
# Usage: win32_dock.sh APP_DIR RECORDING_PLUGIN OUT_DIR RENDERER
#   APP_DIR           an unpacked Windows package (quenlow.exe, quenlow.dll, quenlow.ini, skin/)
#   RECORDING_PLUGIN  the test plug-in (quenlow.dll) that writes each click into clicks.txt
#   OUT_DIR           where the run's copy of the program, its screenshots and logs go
#   RENDERER          quenlow-render of a Linux build, for the reference pictures
# WINEPREFIX must name a prefix made with wineboot. scripts/test-windows runs this.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/win32_host_e2e.sh"

if [ $# -ne 4 ]; then
    echo "usage: win32_dock.sh APP_DIR RECORDING_PLUGIN OUT_DIR RENDERER" >&2
    exit 2
fi
app=$(realpath "$1") recorder=$(realpath "$2") out=$(realpath -m "$3") renderer=$(realpath "$4")
[ -n "${WINEPREFIX:-}" ] || { echo "win32_dock: WINEPREFIX is not set" >&2; exit 2; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes code page 936 from this locale name (glibc need not have the locale).
chinese=(env LC_ALL=zh_CN.UTF-8)

# The demo dock: 650 × 154, icons of 48 (x0 = 85), baseline B = 124, title box 2 × 14 rows.
readonly DOCK_W=650 DOCK_H=154 ICON_X0=85 ICON_M=48 BASELINE=124 TITLE_ROWS=28
readonly START_LEFT=100 START_TOP=500
# The window's pixels are premultiplied as on Linux and blended by the same compositor, so the
# comparison is the ARGB form's, exact; the title rows are left out (GDI draws the title, not the
# engine's font).

E2E_OUT=$out
rm -rf "$out"
mkdir -p "$out"
run="$out/app"
cp -r "$app" "$run"
cp "$recorder" "$run/quenlow.dll"
# A known start place, so the window's place can be checked.
sed -i "s/^\[Define\]\r\?$/[Define]\nLocationLeft=$START_LEFT\nLocationTop=$START_TOP/" "$run/quenlow.ini"

# The screen, the compositor and the window manager; everything started here is ended on the
# way out.
cleanup() {
    wineserver -k 2>/dev/null || true
    e2e_stop_all
}
trap cleanup EXIT
start_x
start_compositor -n
start_window_manager
shot background
background="$out/background.png"

# The renderer's pictures of the moments compared: at rest, hovering icon 4 and the exit icon.
hover_x=$((ICON_X0 + 4 * ICON_M + ICON_M / 2)) hover_y=$((BASELINE - ICON_M / 2))
exit_x=$((ICON_X0 + 9 * ICON_M + ICON_M / 2)) exit_y=$hover_y
printf '%s\n' "1900 shot rest" "2000 move $hover_x $hover_y" "3500 shot hover4" \
    "3600 move $exit_x $exit_y" "5000 shot hover10" >"$out/ref.script"
"$renderer" --script "$out/ref.script" --out "$out/ref" "$run" >"$out/render.log" 2>&1 ||
    fail "the renderer failed: $(cat "$out/render.log")"

dock_window() { wine_dock_window $DOCK_W $DOCK_H; }
no_dock_window() { ! dock_window; }
dock_at() { dock_window && [ "$DOCK_X,$DOCK_Y" = "$1,$2" ]; }
menu_window() { wine_menu_window $DOCK_W $DOCK_H; }
dock_matches() {
    dock_window && picture_matches argb "$background" "$out/ref/$1.png" "$2" "$DOCK_X" "$DOCK_Y" \
        --top "$3"
}
# expect_dock REFERENCE NAME MESSAGE: the dock comes to show the renderer's picture (below the
# title rows).
expect_dock() {
    if wait_for dock_matches "$1" "$2" $TITLE_ROWS; then
        pass "$3: $(cat "$out/$2-compare.txt")"
    else
        fault "$3: $(cat "$out/$2-compare.txt" 2>/dev/null)"
    fi
}
ini_value() { sed -n "s/^$1=\([-0-9]*\)\r\?$/\1/p" "$run/quenlow.ini" | head -1; }
ini_has() { [ "$(ini_value LocationLeft)" = "$1" ] && [ "$(ini_value LocationTop)" = "$2" ]; }
clicks_are() { [ -f "$run/clicks.txt" ] && [ "$(tr '\n' ' ' <"$run/clicks.txt")" = "$1" ]; }
running() { ! ended "$dock_pid"; }

# 1. The window appears at its place and size and rises into the renderer's resting picture,
# transparent where the dock draws nothing.
(cd "$run" && exec "${chinese[@]}" wine quenlow.exe >"$out/quenlow.log" 2>&1) &
dock_pid=$!
# The first start of a fresh prefix takes Wine a while.
if wait_until 120 dock_window && [ "$DOCK_X,$DOCK_Y" = "$START_LEFT,$START_TOP" ]; then
    pass "window at ($DOCK_X, $DOCK_Y), ${DOCK_W} x ${DOCK_H}"
else
    fail "no ${DOCK_W} x ${DOCK_H} window at ($START_LEFT, $START_TOP)"
fi
expect_dock rest rest "the dock rises into the renderer's resting picture"
# AlwaysOnTop=1: the window manager keeps the dock above ordinary windows.
if xprop -id "$DOCK_ID" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE; then
    pass "the window manager keeps the dock on top"
else
    fault "the dock is not on top: $(xprop -id "$DOCK_ID" _NET_WM_STATE 2>&1)"
fi

# 2. A second instance ends at once, without a window of its own.
(cd "$run" && exec "${chinese[@]}" wine quenlow.exe >"$out/second.log" 2>&1) &
second_pid=$!
if wait_for ended "$second_pid" && [ "$(wine_window_count)" -eq 1 ]; then
    pass "a second instance ends at once"
else
    fault "the second instance is still running or showed a window"
fi

# 3. Hovering icon 4 shows the magnified row of the renderer's picture below the title box;
# the title, drawn by GDI, must be there, in its box over icon 4.
xdotool mousemove $((DOCK_X + hover_x)) $((DOCK_Y + hover_y))
expect_dock hover4 hover4 "hovering icon 4 matches the renderer below the title"
convert "$out/hover4.png" -crop "162x${TITLE_ROWS}+$((DOCK_X + 220))+$DOCK_Y" +repage \
    "$out/hover4-title.png"
convert "$background" -crop "162x${TITLE_ROWS}+$((DOCK_X + 220))+$DOCK_Y" +repage \
    "$out/desktop-title.png"
title_pixels=$(compare -metric AE "$out/hover4-title.png" "$out/desktop-title.png" null: 2>&1 ||
    true)
if [[ "$title_pixels" =~ ^[0-9]+$ ]] && [ "$title_pixels" -ge 30 ]; then
    pass "the title shows in its box above icon 4 ($title_pixels pixels drawn)"
else
    fault "no title in the box above icon 4 ($title_pixels)"
fi

# 4. A click on icon 4 reaches the plug-in with the icon's number, 5.
xdotool click 1
if wait_for clicks_are "5 "; then pass "the click reached the plug-in with 5"; else
    fault "the plug-in recorded '$(cat "$run/clicks.txt" 2>/dev/null)' instead of 5"
fi
check_double_click

# 5. Out of the window and back to the very point of the hover: Wine, which sees the pointer
# only over its own windows, reports the return once the dock has told it where the pointer went.
xdotool mousemove $((DOCK_X + hover_x)) $((DOCK_Y - 200))
expect_dock rest zoomed-out "moving off the row zooms out to the resting picture"
xdotool mousemove $((DOCK_X + hover_x)) $((DOCK_Y + hover_y))
expect_dock hover4 returned "a return to the hover's very point magnifies again"

# 6. A drag by (+30, -12) on the lower panel moves the window and writes its place.
xdotool mousemove $((DOCK_X + hover_x)) $((DOCK_Y - 200))
expect_dock rest zoomed-out-again "moving off the row again zooms out to the resting picture"
grab_x=$((DOCK_X + 300)) grab_y=$((DOCK_Y + BASELINE + 10))
moved_x=$((START_LEFT + 30)) moved_y=$((START_TOP - 12))
xdotool mousemove $grab_x $grab_y mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool sleep 0.05 mousemove $((grab_x + 5 * step)) $((grab_y - 2 * step))
done
if wait_for dock_at $moved_x $moved_y; then pass "the window followed the drag"; else
    fault "the window is at ($DOCK_X, $DOCK_Y) during the drag, not ($moved_x, $moved_y)"
fi
xdotool mouseup 1
if wait_for ini_has $moved_x $moved_y; then
    pass "the drag wrote LocationLeft=$moved_x and LocationTop=$moved_y"
else
    fault "after the drag the settings hold ($(ini_value LocationLeft), $(ini_value LocationTop))"
fi

# 7. Enter and Escape do nothing: the dock, which the drag's press activated, stays. Where the X
# focus follows the pointer (PointerRoot, 1), the pointer must stay on the panel while the keys
# go. The hover after them shows that the dock has handled them.
dock_window || true
focus=$(xdotool getwindowfocus 2>&1 || true)
if [[ "$focus" != *"focused window of 1."* ]] && [ "$focus" != "$DOCK_ID" ]; then
    fault "the keyboard focus is not the dock's: $focus"
fi
xdotool key Return key Escape
xdotool mousemove $((DOCK_X + hover_x)) $((DOCK_Y + hover_y))
expect_dock hover4 hover4-moved "after the drag and the keys, hovering icon 4 still magnifies it"
if running && dock_window; then pass "Enter and Escape leave the dock open"; else
    fault "Enter or Escape closed the dock"
fi

# 8. A secondary press on the lower panel hides the dock into the tray; a left press on the
# tray icon brings it back.
xdotool mousemove $((DOCK_X + 300)) $((DOCK_Y + BASELINE + 10))
expect_dock rest before-hiding "the row zooms out before the secondary press"
press_hide_on_timeline 300 $((BASELINE + 10))
if wait_for no_dock_window && wait_for wine_tray_window; then
    pass "a secondary press on the panel hid the dock into the tray"
else
    fail "the dock did not go to the tray"
fi
shot tray
xdotool mousemove $((TRAY_X + 10)) $((TRAY_Y + 10)) click 1
if wait_for dock_window && wait_for wine_no_tray_window; then
    pass "a left press on the tray icon restored the dock"
else
    fail "the tray icon did not restore the dock"
fi

# 9. "退出" in the tray menu ends the program and leaves no tray icon behind.
expect_dock rest restored "the restored dock rises into the resting picture"
xdotool mousemove $((DOCK_X + 300)) $((DOCK_Y + BASELINE + 10)) click 3
wait_for no_dock_window && wait_for wine_tray_window || fail "the dock did not go to the tray again"
xdotool mousemove $((TRAY_X + 10)) $((TRAY_Y + 10)) click 3
if wait_for menu_window; then
    shot menu
    check_menu_beside_icon $((TRAY_X + 10)) $((TRAY_Y + 10))
    # Two items, "产品门户" above "退出".
    xdotool mousemove $((MENU_X + MENU_W / 2)) $((MENU_Y + MENU_H * 3 / 4)) click 1
    if wait_for ended "$dock_pid" && wait_for wine_no_tray_window; then
        pass "\"退出\" ended the program with no tray icon left"
    else
        fault "the program did not end cleanly from the tray menu"
    fi
else
    fault "a right press on the tray icon opened no menu"
fi

# 10. The exit icon's farewell, on the renderer's timeline.
exit_icon_on_timeline

e2e_summary
