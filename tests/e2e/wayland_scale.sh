#!/usr/bin/env bash
# End-to-end scenario of the Wayland dock at scale 2 on a chosen output: a sway whose two
# outputs (WL-1 and WL-2, side by side, 1600 × 1000 pixels at scale 2) are windows of a headless
# sway, so that one can be unplugged. The dock set to WL-2 appears there at twice its size,
# its screenshot equal to quenlow-render's --scale 2 picture; the pointer's layout coordinates
# hover and drag it in pixels; when WL-2 goes, the compositor closes the surface and the dock
# comes back on WL-1 at its stored place; when WL-1 goes to scale 1 it starts again at scale 1.
# Usage: wayland_scale.sh BUILD_DIR   (a build with quenlow, quenlow-render, the launcher, the
# demo skin and the virtual pointer; scripts/test-wayland-scale makes it and runs this).
# Pictures stay in BUILD_DIR/wayland-scale-e2e.
set -euo pipefail
QL_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/wayland_session.sh"

build=$(cd "${1:?usage: wayland_scale.sh BUILD_DIR}" && pwd)
work="$build/wayland-scale-e2e"
E2E_OUT=$work
rm -rf "$work"
mkdir -p "$work"
trap e2e_stop_all EXIT
unset DBUS_SESSION_BUS_ADDRESS
compare="$QL_ROOT/tests/e2e/screen_compare.py"

# on OUTPUT REFERENCE NAME LEFT TOP: the output's screenshot shows the reference at that place,
# over that output's background, within a generous time.
on() {
    local output=$1 reference=$2 name=$3
    shot_matches() {
        grim -o "$output" "$work/$name.png" &&
            python3 "$compare" argb "$work/background-$output.png" "$reference" \
                "$work/$name.png" "$4" "$5" "$work/$name-diff.png" >"$work/$name-compare.txt"
    }
    wl_poll "${QL_E2E_TIMEOUT:-30}" shot_matches "$@" ||
        fail "$name: $(cat "$work/$name-compare.txt" 2>/dev/null)"
}
ini_has() { grep -qx "$2" "$1"; }

# The references: the demo at scale 2 on a 1600 × 1000 output, centred on its bottom edge at
# (150, 692), resting and with icon 4 hovered; and at scale 1.
cat >"$work/tour.txt" <<'SCRIPT'
1900 shot rest
2000 move 506 200
3000 shot hover4
SCRIPT
"$build/tools/quenlow-render" --scale 2 --work-area 0,0,1600,1000 --script "$work/tour.txt" \
    --out "$work/ref2" "$build/demo" >/dev/null || fail "quenlow-render failed"
"$build/tools/quenlow-render" --scale 1 --out "$work/ref1" "$build/demo" >/dev/null ||
    fail "quenlow-render failed"

wl_start_compositor "$work" 3300 1100 || fail "the compositor did not start"
# The nested outputs side by side in the outer one, so that each shows (and draws) whole.
for place in "WL-1 0" "WL-2 1650"; do
    SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock) swaymsg \
        "for_window [title=\"wlroots - ${place% *}\"]" \
        "\"floating enable, move position ${place#* } 0\"" >/dev/null ||
        fail "the outer sway took no rule"
done
outputs="output WL-1 resolution 1600x1000 position 0 0 scale 2 bg #336699 solid_color
output WL-2 resolution 1600x1000 position 800 0 scale 2 bg #336699 solid_color"
wl_start_nested_compositor "$work" "$outputs" || fail "the nested compositor did not start"
swaymsg create_output >/dev/null || fail "swaymsg create_output failed"
wl_poll 20 sh -c 'swaymsg -t get_outputs | grep -q "\"WL-2\""' || fail "WL-2 did not come"
for output in WL-1 WL-2; do
    wl_poll 20 grim -o "$output" "$work/background-$output.png" ||
        fail "grim could not read $output"
done

WAYLAND_DISPLAY=$outer_display grim "$work/outer.png"  # the two outputs, as windows
dir="$work/dock"
cp -r "$build/demo" "$dir"
cp "$build/plugins/recording/quenlow.so" "$dir/quenlow.so"  # a click starts nothing
awk '{ print } /^\[Define\]/ { print "Monitor=WL-2" }' "$build/demo/quenlow.ini" >"$dir/quenlow.ini"
QL_CLICK_RECORD="$dir/clicks.txt" "$dir/quenlow" 2>"$work/dock.err" 5>&- 6<&- &
dock_pid=$!
track "$dock_pid"
on WL-2 "$work/ref2/rest.png" rest 150 692
pass "the dock is on the chosen output at twice its size, as the renderer's --scale 2 picture"

# The layout is 1600 × 500 (two outputs of 800 × 500 at scale 2); WL-2's dock at (75, 346).
wl_start_pointer "$build/tests/wayland/virtual_pointer" "$work" 1600 500
wl_point move $((800 + 75 + 253)) $((346 + 100)) || fail "the virtual pointer did not run"
on WL-2 "$work/ref2/hover4.png" hover4 150 692
pass "the pointer's layout place hovers icon 4 as the renderer's pixels do"

# Away from the dock, then on a layout pixel whose four pixels are transparent between the
# resting icons: the input region leaves it out, so the pointer neither magnifies nor clicks.
python3 - "$work/ref2/rest.png" <<'CHECK' || fail "the reference's pixels (174, 154) are not transparent"
import subprocess, sys
data = subprocess.run(["convert", sys.argv[1], "-depth", "8", "rgba:-"], check=True,
                      capture_output=True).stdout
sys.exit(any(data[(y * 1300 + x) * 4 + 3] for x in (174, 175) for y in (154, 155)))
CHECK
wl_point move 10 10 wait 300 move $((800 + 75 + 87)) $((346 + 77)) wait 500 down left up left \
    wait 500 || fail "the virtual pointer did not run"
on WL-2 "$work/ref2/rest.png" transparent 150 692
[ ! -e "$dir/clicks.txt" ] || fail "a click on a transparent pixel reached the dock"
pass "on a transparent layout pixel the pointer neither magnifies nor clicks"

# From the lower panel: (600, 280) pixels of the window, (300, 140) layout pixels, once the
# row has come to rest.
wl_point move $((800 + 75 + 300)) $((346 + 140)) wait 500 down left wait 100 \
    move $((800 + 75 + 300 + 8)) $((346 + 140 - 3)) wait 50 \
    move $((800 + 75 + 300 + 15)) $((346 + 140 - 6)) wait 200 up left ||
    fail "the virtual pointer did not run"
wl_stop_pointer || fail "the virtual pointer failed"
wait_for ini_has "$dir/quenlow.ini" "LocationLeft=180" ||
    fail "the drag wrote $(grep Location "$dir/quenlow.ini")"
ini_has "$dir/quenlow.ini" "LocationTop=680" ||
    fail "the drag wrote $(grep Location "$dir/quenlow.ini")"
on WL-2 "$work/ref2/rest.png" dragged 180 680
pass "a drag by (15, -6) layout pixels moves the dock by (30, -12) pixels and stores that"

SWAYSOCK=$outer_sock swaymsg '[title="wlroots - WL-2"] kill' >/dev/null ||
    fail "WL-2's window could not be closed"
wl_poll 20 sh -c '! swaymsg -t get_outputs | grep -q "\"WL-2\""' || fail "WL-2 did not go"
on WL-1 "$work/ref2/rest.png" moved 180 680
pass "when its output goes, the dock comes back on the remaining one at its stored place"

swaymsg output WL-1 scale 1 >/dev/null || fail "swaymsg could not set the scale"
on WL-1 "$work/ref1/rest.png" scale1 180 680
pass "a new output scale starts the dock again at that scale, in place"

kill -TERM "$dock_pid"
wait_for ended "$dock_pid" || fail "SIGTERM did not end the dock"
wait "$dock_pid" || fail "SIGTERM ended the dock with status $?"
[ ! -s "$work/dock.err" ] || fail "the dock wrote: $(cat "$work/dock.err")"
pass "SIGTERM ends the started-again dock with 0, silently"

e2e_summary
