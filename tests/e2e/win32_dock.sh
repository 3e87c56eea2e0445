#!/usr/bin/env bash
# End-to-end scenarios of the Windows dock: the real quenlow.exe under Wine on an Xvfb screen
# with a compositing manager, driven with xdotool and looked at with screenshots.
# Usage: dock_e2e.sh APP_DIR RECORDING_PLUGIN OUT_DIR [RENDERER]
#   APP_DIR           an unpacked Windows package (quenlow.exe, quenlow.dll, quenlow.ini, skin/)
#   RECORDING_PLUGIN  the test plug-in (quenlow.dll) that writes each click into clicks.txt
#   OUT_DIR           where the run's copy of the program, its screenshots and logs go
#   RENDERER          quenlow-render of a Linux build, for the reference picture of the hover
# WINEPREFIX must name a prefix made with wineboot. Every wait polls with a time limit.
set -euo pipefail
source "$(dirname "$0")/dock_e2e_host.sh"

app=$1 recorder=$2 out=$3 renderer=${4:-}
[ -n "${WINEPREFIX:-}" ] || { echo "dock_e2e: WINEPREFIX is not set" >&2; exit 2; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes code page 936 from this locale name (glibc need not have the locale).
chinese=(env LC_ALL=zh_CN.UTF-8)

# The demo dock: 650 × 154, icons of 48 (x0 = 85), baseline B = 124, title box 2 × 14 rows.
readonly DOCK_W=650 DOCK_H=154 ICON_X0=85 ICON_M=48 BASELINE=124 TITLE_ROWS=28
readonly START_LEFT=100 START_TOP=500
# Hover comparison: a pixel differs when it is further than FUZZ from the reference; at most
# MAX_DIFF_PERMILLE of the compared pixels may differ. The compositor blends the premultiplied
# window pixels, the reference is a straight-alpha composite of the renderer's frame: measured,
# every channel within 2 of 255 (no pixel beyond 1%), so 2% leaves room for rounding elsewhere.
readonly FUZZ=2% MAX_DIFF_PERMILLE=1

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$out"
mkdir -p "$out"
run="$out/app"
cp -r "$app" "$run"
cp "$recorder" "$run/quenlow.dll"
# A known start place, so the window's place can be checked.
sed -i "s/^\[Define\]\r\?$/[Define]\nLocationLeft=$START_LEFT\nLocationTop=$START_TOP/" "$run/quenlow.ini"

# The screen and the compositor; everything started here is ended on the way out.
pids=()
cleanup() {
    wineserver -k 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
exec 3>"$out/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$out/display")"
xcompmgr -n >"$out/xcompmgr.log" 2>&1 &
pids+=($!)

# poll SECONDS COMMAND...: true as soon as the command succeeds, false after the time limit.
poll() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

# The visible dock window (the program's other windows, such as its menu, are smaller).
dock_window() {
    local id
    for id in $(xdotool search --onlyvisible --class '^quenlow\.exe$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        if [ "$WIDTH" -eq $DOCK_W ] && [ "$HEIGHT" -eq $DOCK_H ]; then
            DOCK_ID=$id DOCK_X=$X DOCK_Y=$Y
            return 0
        fi
    done
    return 1
}
no_dock_window() { ! dock_window; }
dock_count() {
    local n=0 id
    for id in $(xdotool search --onlyvisible --class '^quenlow\.exe$' 2>/dev/null); do
        n=$((n + 1))
    done
    echo $n
}
# The notification area Wine shows without a tray manager.
tray_window() {
    TRAY_ID=$(xdotool search --onlyvisible --name '^Wine System Tray$' 2>/dev/null | head -1)
    [ -n "$TRAY_ID" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$TRAY_ID")"
    TRAY_X=$X TRAY_Y=$Y
}
no_tray_window() { ! tray_window; }
menu_window() {
    local id
    for id in $(xdotool search --onlyvisible --class '^quenlow\.exe$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        if [ "$WIDTH" -ne $DOCK_W ] || [ "$HEIGHT" -ne $DOCK_H ]; then
            MENU_X=$X MENU_Y=$Y MENU_W=$WIDTH MENU_H=$HEIGHT
            return 0
        fi
    done
    return 1
}

# shot NAME: the whole screen; crop NAME: the dock window's part of the last shot.
shot() { import -window root "$out/$1.png"; }
crop_dock() {
    convert "$out/$1.png" -crop "${DOCK_W}x${DOCK_H}+$DOCK_X+$DOCK_Y" +repage "$out/$2.png"
}
pixel() { convert "$out/$1.png" -format "%[pixel:p{$2,$3}]" info:; }
# Waits until two shots of the dock a few ticks apart are the same: the animation has ended.
dock_settled() {
    shot settle-a
    crop_dock settle-a settle-a-dock
    sleep 0.3
    shot settle-b
    crop_dock settle-b settle-b-dock
    [ "$(compare -metric AE "$out/settle-a-dock.png" "$out/settle-b-dock.png" null: 2>&1)" = 0 ]
}
running() { kill -0 "$dock_pid" 2>/dev/null; }
ended() { ! running; }
ini_value() { sed -n "s/^$1=\([-0-9]*\)\r\?$/\1/p" "$run/quenlow.ini" | head -1; }
ini_has() { [ "$(ini_value LocationLeft)" = "$1" ] && [ "$(ini_value LocationTop)" = "$2" ]; }
clicks_are() { [ -f "$run/clicks.txt" ] && [ "$(tr '\n' ' ' <"$run/clicks.txt")" = "$1" ]; }

# 1. The window appears at its place and size, transparent where the dock draws nothing.
(cd "$run" && exec "${chinese[@]}" wine quenlow.exe >"$out/quenlow.log" 2>&1) &
dock_pid=$!
if poll 60 dock_window && [ "$DOCK_X" -eq $START_LEFT ] && [ "$DOCK_Y" -eq $START_TOP ]; then
    pass "window at ($DOCK_X, $DOCK_Y), ${DOCK_W} x ${DOCK_H}"
else
    fail "no ${DOCK_W} x ${DOCK_H} window at ($START_LEFT, $START_TOP)"
    exit 1
fi
poll 20 dock_settled || fail "the rising animation did not settle"
shot rest
background=$(pixel rest 1000 10)
corner=$(pixel rest $((DOCK_X + 2)) $((DOCK_Y + 2)))
icon=$(pixel rest $((DOCK_X + ICON_X0 + ICON_M / 2)) $((DOCK_Y + BASELINE - ICON_M / 2)))
if [ "$corner" = "$background" ] && [ "$icon" != "$background" ]; then
    pass "per-pixel alpha: empty corner shows the desktop, icons are drawn"
else
    fail "corner $corner, icon $icon, desktop $background"
fi

# 2. A second instance ends at once, without a window of its own.
(cd "$run" && exec "${chinese[@]}" wine quenlow.exe >"$out/second.log" 2>&1) &
second_pid=$!
second_ended() { ! kill -0 "$second_pid" 2>/dev/null; }
if poll 20 second_ended && [ "$(dock_count)" -eq 1 ]; then
    pass "a second instance ends at once"
else
    fail "the second instance is still running or showed a window"
fi

# 3. Hovering icon 4 shows the magnified row, compared below the title box with the renderer's
# picture of the same pointer position. The comparison is polled: a busy machine may still be
# drawing the zoom when the first shot is taken.
hover_x=$((ICON_X0 + 4 * ICON_M + ICON_M / 2)) hover_y=$((BASELINE - ICON_M / 2))
below_title="${DOCK_W}x$((DOCK_H - TITLE_ROWS))+0+$TITLE_ROWS"
compared=$((DOCK_W * (DOCK_H - TITLE_ROWS)))
if [ -n "$renderer" ]; then
    printf '1500 move %d %d\n3000 shot reference\n' $hover_x $hover_y >"$out/hover.script"
    "$renderer" --script "$out/hover.script" --out "$out" "$run" >"$out/render.log" 2>&1
    convert -size ${DOCK_W}x${DOCK_H} "xc:$background" "$out/reference.png" -composite \
        -crop "$below_title" +repage "$out/reference-below.png"
fi
hover_shot() {
    shot hover4
    crop_dock hover4 hover4-dock
    convert "$out/hover4-dock.png" -crop "$below_title" +repage "$out/hover4-below.png"
}
hover_matches() {
    hover_shot
    differing=$(compare -metric AE -fuzz $FUZZ "$out/hover4-below.png" \
        "$out/reference-below.png" "$out/hover4-diff.png" 2>&1 || true)
    [[ "$differing" =~ ^[0-9]+$ ]] && [ $((differing * 1000)) -le $((compared * MAX_DIFF_PERMILLE)) ]
}
# Without a renderer: the hovered icon must at least have grown above its resting top.
hover_grown() {
    hover_shot
    [ "$(pixel hover4 $((DOCK_X + hover_x)) $((DOCK_Y + BASELINE - ICON_M - 8)))" != "$background" ]
}
xdotool mousemove $((DOCK_X + hover_x)) $((DOCK_Y + hover_y))
if [ -n "$renderer" ]; then
    if poll 20 hover_matches; then
        pass "hover on icon 4 matches the renderer: $differing of $compared pixels beyond $FUZZ"
    else
        fail "hover on icon 4: $differing of $compared pixels differ beyond $FUZZ from the renderer"
    fi
elif poll 20 hover_grown; then
    pass "hover on icon 4 magnifies it (no renderer to compare with)"
else
    fail "hover on icon 4 shows no magnified icon"
fi
# The title, drawn by GDI, is not compared; it must be there, in its box over icon 4.
convert "$out/hover4-dock.png" -crop "162x${TITLE_ROWS}+220+0" +repage "$out/hover4-title.png"
convert -size "162x${TITLE_ROWS}" "xc:$background" "$out/desktop-title.png"
title_pixels=$(compare -metric AE "$out/hover4-title.png" "$out/desktop-title.png" null: 2>&1 ||
    true)
if [[ "$title_pixels" =~ ^[0-9]+$ ]] && [ "$title_pixels" -ge 30 ]; then
    pass "the title shows in its box above icon 4 ($title_pixels pixels drawn)"
else
    fail "no title in the box above icon 4 ($title_pixels)"
fi

# 4. A click on icon 4 reaches the plug-in with the icon's number, 5.
xdotool click 1
if poll 10 clicks_are "5 "; then pass "the click reached the plug-in with 5"; else
    fail "the plug-in recorded '$(cat "$run/clicks.txt" 2>/dev/null)' instead of 5"
fi
check_double_click

# 5. A drag by (+30, -12) on the lower panel moves the window and writes its place.
xdotool mousemove $((DOCK_X + hover_x)) $((DOCK_Y - 200))
poll 20 dock_settled || fail "the zoom-out did not settle"
grab_x=$((DOCK_X + 300)) grab_y=$((DOCK_Y + BASELINE + 10))
xdotool mousemove $grab_x $grab_y mousedown 1
for step in 1 2 3 4 5 6; do
    sleep 0.1
    xdotool mousemove $((grab_x + 5 * step)) $((grab_y - 2 * step))
done
sleep 0.3
xdotool mouseup 1
moved_x=$((START_LEFT + 30)) moved_y=$((START_TOP - 12))
if poll 10 ini_has $moved_x $moved_y; then
    pass "the drag wrote LocationLeft=$moved_x and LocationTop=$moved_y"
else
    fail "after the drag the settings hold ($(ini_value LocationLeft), $(ini_value LocationTop))"
fi
dock_window || true
if [ "$DOCK_X" -eq $moved_x ] && [ "$DOCK_Y" -eq $moved_y ]; then
    pass "the window followed the drag"
else
    fail "the window is at ($DOCK_X, $DOCK_Y) after the drag"
fi

# 6. Enter and Escape do nothing: the dock, which the drag's press activated, stays. Without a
# window manager the X focus follows the pointer (PointerRoot, 1), so the pointer stays on the
# panel while the keys go.
dock_window || true
focus=$(xdotool getwindowfocus 2>&1 || true)
if [[ "$focus" != *"focused window of 1."* ]] && [ "$focus" != "$DOCK_ID" ]; then
    fail "the keyboard focus is not the dock's: $focus"
fi
xdotool key Return
xdotool key Escape
sleep 1
if running && dock_window; then pass "Enter and Escape leave the dock open"; else
    fail "Enter or Escape closed the dock"
fi

# 7. A secondary press on the lower panel hides the dock into the tray; a left press on the
# tray icon brings it back.
xdotool mousemove $((DOCK_X + 300)) $((DOCK_Y + BASELINE + 10))
press_hide_on_timeline 300 $((BASELINE + 10))
if poll 20 no_dock_window && poll 10 tray_window; then
    pass "a secondary press on the panel hid the dock into the tray"
else
    fail "the dock did not go to the tray"
fi
shot tray
tray_icon_x=$((TRAY_X + 10)) tray_icon_y=$((TRAY_Y + 10))
xdotool mousemove $tray_icon_x $tray_icon_y click 1
if poll 20 dock_window && poll 10 no_tray_window; then
    pass "a left press on the tray icon restored the dock"
else
    fail "the tray icon did not restore the dock"
fi

# 8. "退出" in the tray menu ends the program and leaves no tray icon behind.
poll 20 dock_settled || fail "the restored dock did not settle"
xdotool mousemove $((DOCK_X + 300)) $((DOCK_Y + BASELINE + 10)) click 3
poll 20 no_dock_window && poll 10 tray_window || fail "the dock did not go to the tray again"
xdotool mousemove $((TRAY_X + 10)) $((TRAY_Y + 10)) click 3
if poll 10 menu_window; then
    shot menu
    check_menu_beside_icon $((TRAY_X + 10)) $((TRAY_Y + 10))
    # Two items, "产品门户" above "退出".
    xdotool mousemove $((MENU_X + MENU_W / 2)) $((MENU_Y + MENU_H * 3 / 4)) click 1
    if poll 20 ended && poll 10 no_tray_window; then
        pass "\"退出\" ended the program with no tray icon left"
    else
        fail "the program did not end cleanly from the tray menu"
    fi
else
    fail "a right press on the tray icon opened no menu"
fi

# 9. The exit icon's farewell, on the renderer's timeline.
exit_icon_on_timeline

echo "dock_e2e: $failures failed checks; screenshots in $out"
[ $failures -eq 0 ]
