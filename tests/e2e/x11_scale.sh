#!/usr/bin/env bash
# End-to-end scenario of the Linux dock at scale 2 on a chosen monitor: a virtual X server of two
# RandR monitors side by side (xrandr --setmonitor), Xft.dpi 192 in its resource database. The
# dock set to the right-hand monitor appears there at twice its size, its screenshot equal to
# quenlow-render's --scale 2 picture; when that monitor goes away it moves to the primary; when
# the resolution goes back to 96 dpi it starts again at scale 1.
# Usage: x11_scale.sh BUILD_DIR   (a build with quenlow, quenlow-render, the launcher and the
# demo skin; scripts/test-x11-scale makes it and runs this). Pictures stay in
# BUILD_DIR/x11-scale-e2e.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

build=$(cd "${1:?usage: x11_scale.sh BUILD_DIR}" && pwd)
work="$build/x11-scale-e2e"
E2E_OUT=$work
rm -rf "$work"
mkdir -p "$work"
trap e2e_stop_all EXIT
start_session_bus  # of its own, so that no desktop's tray is involved

# dock_is X Y WIDTH HEIGHT: the dock window's place and size on the screen.
dock_is() {
    local w
    w=$(x11_dock_window)
    [ -n "$w" ] && window_geometry "$w" && [ "$X,$Y,$WIDTH,$HEIGHT" = "$1,$2,$3,$4" ]
}
dock_geometry() { window_geometry "$(x11_dock_window)" && echo "$X,$Y ${WIDTH}x$HEIGHT"; }
has_dock_window() { [ -n "$(x11_dock_window)" ]; }

# The right-hand monitor is 1600 pixels wide: the demo dock at scale 2 (1300 x 308) fits it.
"$build/tools/quenlow-render" --scale 2 --work-area 1600,0,3200,1024 --out "$work/ref" \
    "$build/demo" >/dev/null || fail "quenlow-render failed"

start_x -screen 0 3200x1024x24
xrandr --setmonitor LEFT-1 1600/423x1024/271+0+0 none
xrandr --setmonitor HDMI-1 1600/423x1024/271+1600+0 none
echo 'Xft.dpi: 192' | xrdb -merge
shot background

dir="$work/dock"
cp -r "$build/demo" "$dir"
awk '{ print } /^\[Define\]/ { print "Monitor=HDMI-1" }' "$build/demo/quenlow.ini" >"$dir/quenlow.ini"
"$dir/quenlow" 2>"$work/dock.err" &
track $!
wait_for has_dock_window || fail "the dock window did not appear"

# Centred on the bottom edge of HDMI-1: 1600 + (1600 - 1300) / 2, 1024 - 308.
wait_for dock_is 1750 716 1300 308 || fail "the dock is at $(dock_geometry)"
pass "the dock is on the chosen monitor at twice its size"
expect_picture shape "$work/background.png" "$work/ref/rest.png" rest 1750 716
pass "its screenshot is the renderer's --scale 2 picture"

# Xvfb's monitors change without an event; naming the primary output announces the new layout
# as unplugging a real monitor does.
xrandr --delmonitor HDMI-1
xrandr --output screen --primary
wait_for dock_is 950 716 1300 308 || fail "after the monitor went: $(dock_geometry)"
pass "removing the monitor moves the dock to the primary"

echo 'Xft.dpi: 96' | xrdb -merge
# Scale 1 on the 3200-pixel primary: 650 x 154, centred.
wait_for dock_is 1275 870 650 154 || fail "at 96 dpi: $(dock_geometry)"
pass "a new resolution starts the dock again at its scale"

e2e_summary
