#!/usr/bin/env bash
# End-to-end scenario of the Windows dock at 192 dpi: the real quenlow.exe under Wine, whose
# display DPI is set to 192 in the prefix's registry (HKCU\Control Panel\Desktop LogPixels, which
# every process Wine starts reads), on an Xvfb screen wide enough for the dock at scale 2, with a
# compositing manager and a window manager. The window is twice the demo's size, and at rest and
# hovering icon 4 it shows the Linux renderer's --scale 2 picture below the title box, exactly,
# as the scale-1 scenarios do (win32_dock.sh). The registry value is removed on the way out.
# Usage: win32_scale.sh APP_DIR OUT_DIR RENDERER
#   APP_DIR   an unpacked Windows package (quenlow.exe, quenlow.dll, quenlow.ini, skin/)
#   OUT_DIR   where the run's copy of the program, its screenshots and logs go
#   RENDERER  quenlow-render of a Linux build, for the reference pictures
# WINEPREFIX must name a prefix made with wineboot. scripts/test-windows runs this.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

if [ $# -ne 3 ]; then
    echo "usage: win32_scale.sh APP_DIR OUT_DIR RENDERER" >&2
    exit 2
fi
app=$(realpath "$1") out=$(realpath -m "$2") renderer=$(realpath "$3")
[ -n "${WINEPREFIX:-}" ] || { echo "win32_scale: WINEPREFIX is not set" >&2; exit 2; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# The demo dock at scale 2: 1300 × 308, icons of 96 from x0 = 170, baseline 248, title box
# 2 × 28 rows. The screen and the renderer's work area are 1600 × 1024, so that it fits.
readonly DOCK_W=1300 DOCK_H=308 ICON_X0=170 ICON_M=96 BASELINE=248 TITLE_ROWS=56
readonly START_LEFT=150 START_TOP=600 SCREEN_W=1600 SCREEN_H=1024

desktop_key='HKCU\Control Panel\Desktop'
set_dpi() { wine reg add "$desktop_key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }
reset_dpi() { wine reg delete "$desktop_key" /v LogPixels /f >/dev/null 2>&1 || true; }

E2E_OUT=$out
rm -rf "$out"
mkdir -p "$out"
run="$out/app"
cp -r "$app" "$run"
sed -i "s/^\[Define\]\r\?$/[Define]\nLocationLeft=$START_LEFT\nLocationTop=$START_TOP/" "$run/quenlow.ini"

# Every Wine process here runs on this screen: the first one a Wine server starts brings up the
# desktop process that later windows are shown through.
cleanup() {
    wineserver -k 2>/dev/null || true
    reset_dpi
    wineserver -k 2>/dev/null || true
    e2e_stop_all
}
trap cleanup EXIT
start_x -screen 0 ${SCREEN_W}x${SCREEN_H}x24
set_dpi 192 || fail "the display DPI could not be set in the prefix's registry"
start_compositor -n
start_window_manager
shot background
background="$out/background.png"

hover_x=$((ICON_X0 + 4 * ICON_M + ICON_M / 2)) hover_y=$((BASELINE - ICON_M / 2))
printf '%s\n' "1900 shot rest" "2000 move $hover_x $hover_y" "3500 shot hover4" >"$out/ref.script"
"$renderer" --scale 2 --work-area 0,0,$SCREEN_W,$SCREEN_H --script "$out/ref.script" \
    --out "$out/ref" "$run" >"$out/render.log" 2>&1 ||
    fail "the renderer failed: $(cat "$out/render.log")"

dock_window() { wine_dock_window $DOCK_W $DOCK_H; }
dock_matches() {
    dock_window && picture_matches argb "$background" "$out/ref/$1.png" "$1" "$DOCK_X" "$DOCK_Y" \
        --top $TITLE_ROWS
}
expect_dock() {
    if wait_for dock_matches "$1"; then
        pass "$2: $(cat "$out/$1-compare.txt")"
    else
        fault "$2: $(cat "$out/$1-compare.txt" 2>/dev/null)"
    fi
}

(cd "$run" && exec env LC_ALL=zh_CN.UTF-8 wine quenlow.exe >"$out/quenlow.log" 2>&1) &
if wait_until 120 dock_window && [ "$DOCK_X,$DOCK_Y" = "$START_LEFT,$START_TOP" ]; then
    pass "at 192 dpi the window is twice the demo's size: ${DOCK_W} x ${DOCK_H} at ($DOCK_X, $DOCK_Y)"
else
    fail "no ${DOCK_W} x ${DOCK_H} window at ($START_LEFT, $START_TOP)"
fi
expect_dock rest "the dock rises into the renderer's --scale 2 resting picture"
xdotool mousemove $((DOCK_X + hover_x)) $((DOCK_Y + hover_y))
expect_dock hover4 "hovering icon 4 matches the renderer's --scale 2 picture below the title"
# GDI draws the title at the scaled font size: its drawn pixels span about twice the box they
# take at scale 1 (30 x 19 pixels there).
title_box=$(convert "$out/hover4.png" "$background" -compose difference -composite \
    -crop "${DOCK_W}x$TITLE_ROWS+$DOCK_X+$DOCK_Y" +repage -threshold 0 -trim -format '%w %h' info:)
read -r title_w title_h <<<"$title_box"
if [ "$title_w" -ge 45 ] && [ "$title_h" -ge 25 ]; then
    pass "the title is drawn at the scaled size (${title_w} x $title_h pixels)"
else
    fault "the title over icon 4 spans ${title_w} x $title_h pixels, not about twice its scale-1 size"
fi

e2e_summary
