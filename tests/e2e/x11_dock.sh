#!/usr/bin/env bash
# End-to-end scenarios of the Linux desktop host: the real dock on a virtual X server (Xvfb),
# driven with xdotool, its screen read with ImageMagick's import, trayer as the tray manager. The
# whole scenario runs twice over a wallpaper: with xcompmgr (the ARGB window) and without a
# compositor (the shaped window, and a server without MIT-SHM). Screenshots are compared with
# quenlow-render's pictures of the same moments, composited over the same background as the X
# server blends them (screen_compare.py).
# Usage: x11_dock.sh BUILD_DIR   (a build with quenlow, quenlow-render, the launcher, the
# recording plug-in and the demo skin; scripts/test-x11 makes it and runs this)
# Everything runs in a scratch copy of the demo folder in BUILD_DIR/x11-e2e, where the
# screenshots stay.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/x11_wallpaper_e2e.sh"
source "$(dirname "$0")/x11_host_e2e.sh"

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: x11_dock.sh BUILD_DIR}" && pwd)
work="$build/x11-e2e"
stand_in="$build/tests/x11/tray_stand_in"
E2E_OUT=$work
rm -rf "$work"
mkdir -p "$work/bin"
trap e2e_stop_all EXIT

# A session bus of its own, without a StatusNotifierWatcher: hiding uses the XEmbed tray whatever
# the desktop that runs the tests has on its bus.
start_session_bus

# The dock's window and its states.
has_dock_window() { [ -n "$(x11_dock_window)" ]; }
dock_viewable() { local w; w=$(x11_dock_window); [ -n "$w" ] && viewable "$w"; }
dock_hidden() { local w; w=$(x11_dock_window); [ -n "$w" ] && unmapped "$w"; }
depth_is() { [ "$(depth_of "$(x11_dock_window)")" = "$1" ]; }
dock_at() { window_geometry "$(x11_dock_window)" && [ "$X,$Y" = "$1" ]; }
file_is() { [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]; }
ini_has() { grep -qx "$2" "$1"; }

# Sets X, Y (screen place) of the dock window.
dock_place() {
    window_geometry "$(x11_dock_window)"
}

start_trayer() {
    trayer --edge top --align right --widthtype request --height 24 --transparent false \
        --tint 0x404040 >"$work/trayer.log" 2>&1 &
    trayer_pid=$!
    track "$trayer_pid"
    wait_for sh -c 'xdotool search --classname "^panel$" | grep -q .' ||
        fail "trayer did not start"
}

# start_dock DIR: starts the dock of that folder with the stand-in opener on PATH.
start_dock() {
    PATH="$work/bin:$PATH" QL_CLICK_RECORD="$1/clicks.txt" "$1/quenlow" 2>"$1/dock.err" &
    dock_pid=$!
    track "$dock_pid"
    wait_for has_dock_window || fail "the dock window did not appear"
}

# expect_dock FORM BACKGROUND REFERENCE NAME: the dock's rectangle of the screen comes to match
# the reference.
expect_dock() {
    dock_place
    expect_picture "$@" "$X" "$Y"
}

# dock_differs FORM BACKGROUND REFERENCE NAME: the dock's rectangle does not match now.
dock_differs() {
    dock_place
    ! picture_matches "$@" "$X" "$Y"
}

# The renderer's pictures of the moments the scenario checks.
echo "== x11: reference pictures"
make_wallpapers "$work"
mkdir -p "$work/ref-skin"
cp -r "$build/demo/." "$work/ref-skin/"
cat >"$work/tour.txt" <<'SCRIPT'
1900 shot rest
2000 move 253 100
3000 shot hover4
4000 move 541 100
5000 shot hover10
SCRIPT
"$build/tools/quenlow-render" --script "$work/tour.txt" --out "$work/ref" "$work/ref-skin" \
    >/dev/null || fail "quenlow-render failed"
ref="$work/ref"

# The portal opener stand-in records its arguments. The address holds what a shell would act on.
portal_url="https://portal.example/start?from=dock&q=';touch\${IFS}pwned;'&id=\$(id)"
cat >"$work/bin/xdg-open" <<'OPENER'
#!/bin/sh
printf '%s\n' "$#" "$1" >"$QL_PORTAL_RECORD.tmp" && mv "$QL_PORTAL_RECORD.tmp" "$QL_PORTAL_RECORD"
OPENER
chmod +x "$work/bin/xdg-open"

# run_form FORM: the whole scenario in one form.
run_form() {
    local form=$1 dir="$work/$1/dock" bg="$work/$1/background.png"
    echo "== x11: $form form"
    mkdir -p "$dir"
    cp -r "$build/demo/." "$dir/"
    cp "$build/plugins/recording/quenlow.so" "$dir/quenlow.so"
    awk -v line="PortalUrl=$portal_url" '{ print } /^\[Define\]/ { print line }' \
        "$build/demo/quenlow.ini" >"$dir/quenlow.ini"
    cp "$dir/quenlow.ini" "$work/$form/settings-before.ini"
    export QL_PORTAL_RECORD="$work/$form/portal.txt"

    # The ARGB run presents through shared memory, the shape run through plain XPutImage.
    if [ "$form" = argb ]; then start_x; else start_x -extension MIT-SHM; fi
    set_wallpaper "$work/wallpaper1.png"
    shot "$form/background-plain"
    start_trayer
    if [ "$form" = argb ]; then start_compositor; fi
    shot "$form/background"

    start_dock "$dir"
    dock_place
    [ "$X,$Y" = "187,614" ] || fail "$form: window at $X,$Y, not centred on the bottom edge"
    local props
    props=$(xprop -id "$(x11_dock_window)")
    for want in "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DOCK" \
        "_NET_WM_STATE(ATOM) = _NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER, _NET_WM_STATE_STICKY, _NET_WM_STATE_ABOVE" \
        "_NET_WM_PID(CARDINAL) = $dock_pid" 'WM_CLASS(STRING) = "quenlow", "QuenLow"' \
        '_NET_WM_NAME(UTF8_STRING) = "QuenLow"' "Client accepts input or input focus: False"; do
        grep -qF "$want" <<<"$props" || fail "$form: the window lacks $want"
    done
    pass "$form: a dock-type window above the others that never takes the focus"
    if [ "$form" = argb ]; then depth_is 32 || fail "argb: the window is not 32-bit"; fi
    if [ "$form" = shape ]; then depth_is 24 || fail "shape: the window is not 24-bit"; fi
    expect_dock "$form" "$bg" "$ref/rest.png" "$form-rest"
    pass "$form: the dock rises into the renderer's resting picture"

    timeout "$E2E_TIMEOUT" "$dir/quenlow" || fail "$form: a second instance did not end with 0"
    [ "$(xdotool search --name '^QuenLow$' | wc -l)" -eq 1 ] || fail "$form: two dock windows"
    pass "$form: a second instance ends at once with 0"

    local w
    w=$(x11_dock_window)
    xdotool mousemove --window "$w" 253 100
    expect_dock "$form" "$bg" "$ref/hover4.png" "$form-hover4"
    pass "$form: hovering icon 4 matches the renderer's picture exactly"

    xdotool click 1
    wait_for file_is "$dir/clicks.txt" 4 || fail "$form: the click did not reach the plug-in"
    pass "$form: a click hands icon number 4 to the plug-in"

    xdotool mousemove --window "$w" 300 140
    expect_dock "$form" "$bg" "$ref/rest.png" "$form-rest-again"
    xdotool click 3
    wait_for dock_hidden || fail "$form: the secondary press did not hide the dock"
    wait_for x11_has_tray_icon || fail "$form: no tray icon"
    pass "$form: a secondary press on the lower panel hides the dock into the tray"

    local t
    t=$(x11_tray_icon)
    xdotool mousemove --window "$t" 5 5
    wait_for x11_tooltip_shown || fail "$form: no tooltip over the tray icon"
    pass "$form: the tray icon shows its tooltip"

    xdotool click 3
    wait_for x11_has_menu || fail "$form: the tray menu did not open"
    xdotool mousemove --window "$(x11_menu_window)" 30 14 click 1
    wait_for file_is "$QL_PORTAL_RECORD" "$(printf '1\n%s' "$portal_url")" ||
        fail "$form: the portal was not opened with the address as one argument"
    [ ! -e pwned ] && [ ! -e "$dir/pwned" ] || fail "$form: the portal address reached a shell"
    ! x11_has_menu && dock_hidden && x11_has_tray_icon || fail "$form: the portal changed the dock"
    pass "$form: the menu's portal item opens the address, the dock stays in the tray"

    xdotool mousemove --window "$t" 5 5 click 1
    wait_for x11_no_tray_icon || fail "$form: the left press left the tray icon"
    wait_for dock_viewable || fail "$form: the left press did not show the dock"
    expect_dock "$form" "$bg" "$ref/rest.png" "$form-restored"
    pass "$form: a left press on the tray icon brings the dock back and it rises again"

    w=$(x11_dock_window)
    xdotool mousemove --window "$w" 300 140 mousedown 1
    sleep 0.1
    xdotool mousemove_relative -- 30 -12
    wait_for dock_at 217,602 ||
        fail "$form: the drag did not move the window by (30, -12)"
    xdotool mouseup 1
    wait_for ini_has "$dir/quenlow.ini" "LocationLeft=217" &&
        ini_has "$dir/quenlow.ini" "LocationTop=602" ||
        fail "$form: the drag did not write the new position"
    diff <(grep -v '^Location' "$dir/quenlow.ini") "$work/$form/settings-before.ini" >/dev/null ||
        fail "$form: the settings changed beyond the position"
    pass "$form: a drag moves the window and writes only its new position"

    if [ "$form" = argb ]; then
        kill "$XCOMPMGR_PID"
        wait_for depth_is 24 || fail "argb: no shaped window after the compositor stopped"
        expect_dock shape "$work/$form/background-plain.png" "$ref/rest.png" argb-to-shape
        start_compositor
        wait_for depth_is 32 || fail "argb: no ARGB window after the compositor started"
        expect_dock argb "$bg" "$ref/rest.png" shape-to-argb
        pass "argb: the window changes form when the compositor stops and starts"
    fi

    xdotool mousemove --window "$(x11_dock_window)" 300 140 click 3
    wait_for x11_has_tray_icon || fail "$form: the dock did not hide again"
    t=$(x11_tray_icon)
    xdotool mousemove --window "$t" 5 5 click 3
    wait_for x11_has_menu || fail "$form: the tray menu did not open"
    xdotool key Escape
    wait_for x11_no_menu || fail "$form: Escape did not close the menu"
    xdotool mousemove --window "$t" 5 5 click 3
    wait_for x11_has_menu || fail "$form: the tray menu did not open again"
    xdotool mousemove 500 300 click 1
    wait_for x11_no_menu || fail "$form: a click outside did not close the menu"
    dock_hidden && x11_has_tray_icon || fail "$form: closing the menu changed the dock"
    pass "$form: Escape or a click outside closes the menu and changes nothing else"

    xdotool mousemove --window "$t" 5 5 click 3
    wait_for x11_has_menu || fail "$form: the tray menu did not open"
    xdotool mousemove --window "$(x11_menu_window)" 30 40 click 1
    wait_for ended "$dock_pid" || fail "$form: the menu's exit did not end the dock"
    wait "$dock_pid" || fail "$form: the menu's exit ended with status $?"
    x11_no_tray_icon && ! has_dock_window || fail "$form: a window was left behind"
    [ ! -s "$dir/dock.err" ] || fail "$form: the dock wrote: $(cat "$dir/dock.err")"
    pass "$form: the menu's exit ends the dock with 0 and no tray icon left"
}

# Endings and failures, in the shape form's session.
run_endings() {
    local dir="$work/shape/dock" bg="$work/shape/background.png"
    echo "== x11: endings"

    # The README's run command shows the demo dock on this display; Ctrl+C ends it. It runs in a
    # process group of its own, which gets the SIGINT as a terminal's Ctrl+C sends it.
    QL_PORTAL_RECORD="$work/run-portal.txt" PATH="$work/bin:$PATH" QL_BUILD_DIR="$build" \
        setsid "$root/scripts/run" >"$work/run.log" 2>&1 &
    dock_pid=$!
    track "$dock_pid"
    wait_until 300 has_dock_window || fail "the run command showed no dock: $(cat "$work/run.log")"
    expect_dock shape "$bg" "$ref/rest.png" run-command
    local up="QuenLow, the demo dock, is up on display $DISPLAY. To quit: \"退出\" in its tray"
    up+=" menu, its exit icon, or Ctrl+C here."
    wait_for grep -qxF "$up" "$work/run.log" ||
        fail "the run command did not say that the dock is up: $(cat "$work/run.log")"
    pass "the run command shows the demo dock and says how to quit it"

    local status=0
    QL_BUILD_DIR="$build" timeout 300 "$root/scripts/run" >"$work/run-second.log" 2>&1 || status=$?
    local already="A QuenLow dock already runs on display $DISPLAY, so this one ended"
    already+=" (one dock a display)."
    [ "$status" -eq 0 ] && [ "$(tail -n 1 "$work/run-second.log")" = "$already" ] ||
        fail "a second run command did not say that one runs (status $status):" \
            "$(cat "$work/run-second.log")"
    ! grep -q "is up on display" "$work/run-second.log" ||
        fail "the second run command said it is up"
    pass "a second run command says that a dock already runs on this display"

    # The demo settings name no portal: the menu's entry is there but opens nothing.
    xdotool mousemove --window "$(x11_dock_window)" 300 140 click 3
    wait_for x11_has_tray_icon || fail "the demo dock did not hide"
    xdotool mousemove --window "$(x11_tray_icon)" 5 5 click 3
    wait_for x11_has_menu || fail "the demo dock's tray menu did not open"
    xdotool mousemove --window "$(x11_menu_window)" 30 14 click 1
    x11_has_menu || fail "the disabled portal entry closed the menu"
    xdotool key Escape
    xdotool mousemove --window "$(x11_tray_icon)" 5 5 click 1
    wait_for dock_viewable || fail "the demo dock did not come back"
    # The dock handled the entry's click before these, so an opener it started has run by now.
    [ ! -e "$work/run-portal.txt" ] || fail "the disabled portal entry opened the portal"
    pass "without a portal address the menu's entry is disabled"

    kill -INT -- "-$dock_pid"
    wait_for ended "$dock_pid" || fail "Ctrl+C did not end the run command's dock"
    wait "$dock_pid" || fail "Ctrl+C ended the run command's dock with status $?"
    ! has_dock_window || fail "Ctrl+C left the run command's window"
    pass "Ctrl+C ends the run command's dock with 0"
    status=0
    env -u DISPLAY "$root/scripts/run" >"$work/run-nodisplay.log" 2>&1 || status=$?
    [ "$status" -ne 0 ] && grep -q "no X display" "$work/run-nodisplay.log" &&
        grep -q "scripts/render-tour" "$work/run-nodisplay.log" ||
        fail "without a display the run command did not say so: $(cat "$work/run-nodisplay.log")"
    pass "without a display the run command says so and names the tour command"

    start_dock "$dir"
    kill -TERM "$dock_pid"
    wait_for ended "$dock_pid" || fail "SIGTERM did not end the dock"
    wait "$dock_pid" || fail "SIGTERM ended the dock with status $?"
    ! has_dock_window || fail "SIGTERM left the window"
    pass "SIGTERM ends the dock with 0"

    start_dock "$dir"
    expect_dock shape "$bg" "$ref/rest.png" endings-rest
    xdotool mousemove --window "$(x11_dock_window)" 541 100
    expect_dock shape "$bg" "$ref/hover10.png" endings-hover10
    xdotool click 1
    wait_for ended "$dock_pid" || fail "the exit icon did not end the dock"
    wait "$dock_pid" || fail "the exit icon ended the dock with status $?"
    pass "the exit icon's farewell ends the dock with 0"

    start_dock "$dir"
    expect_dock shape "$bg" "$ref/rest.png" tray-lost-rest
    xdotool mousemove --window "$(x11_dock_window)" 300 140 click 3
    wait_for dock_hidden || fail "the dock did not hide into the tray"
    wait_for x11_has_tray_icon || fail "no tray icon"
    local t shape
    t=$(x11_tray_icon)
    shape=$(xwininfo -shape -id "$t" | grep 'Window shape extents')
    "$stand_in" configure "$t" 1 1
    # The pointer's arrival comes after the sent configure event, so once the tooltip shows the
    # dock has handled that event too.
    xdotool mousemove --window "$t" 5 5
    wait_for x11_tooltip_shown || fail "no tooltip over the tray icon"
    [ "$(xwininfo -shape -id "$t" | grep 'Window shape extents')" = "$shape" ] ||
        fail "a configure event sent by another client resized the tray icon"
    pass "the tray icon trusts no configure event that another client sent"
    xdotool mousemove 500 300 windowclose "$t"
    wait_for dock_viewable || fail "the dock stayed hidden after its tray icon was destroyed"
    expect_dock shape "$bg" "$ref/rest.png" icon-destroyed-rest
    pass "when another client destroys the tray icon the dock comes back and rises"

    xdotool mousemove --window "$(x11_dock_window)" 300 140 click 3
    wait_for dock_hidden || fail "the dock did not hide into the tray"
    kill "$trayer_pid"
    wait_for dock_viewable || fail "the dock stayed hidden after its tray went away"
    expect_dock shape "$bg" "$ref/rest.png" no-tray-rest
    pass "when the tray goes away the hidden dock comes back and rises"

    xdotool mousemove --window "$(x11_dock_window)" 300 140 click 3
    # The icons sink, the hiding fails, and they rise again in the window that stayed shown.
    wait_for dock_differs shape "$bg" "$ref/rest.png" no-tray-sinking ||
        fail "without a tray manager the secondary press did nothing"
    expect_dock shape "$bg" "$ref/rest.png" no-tray-back
    dock_viewable && x11_no_tray_icon || fail "without a tray manager the dock was hidden"
    pass "without a tray manager the dock stays shown and its icons come back"

    # A tray manager that never embeds the icon: the dock comes back after a few seconds.
    "$stand_in" own >"$work/stand-in.log" 2>&1 &
    local stand_in_pid=$!
    track "$stand_in_pid"
    wait_for grep -q ready "$work/stand-in.log" || fail "the stand-in tray did not start"
    xdotool mousemove --window "$(x11_dock_window)" 300 140 click 3
    wait_for dock_hidden || fail "the dock did not hide into the stand-in tray"
    wait_for dock_viewable || fail "the dock stayed hidden in a tray that never embeds"
    expect_dock shape "$bg" "$ref/rest.png" never-embedded-rest
    kill "$stand_in_pid"
    pass "a tray that never embeds the icon gives the dock back within seconds"

    # The window manager's work area of the current desktop places a dock without a stored place.
    local fresh="$work/workarea"
    mkdir -p "$fresh"
    cp -r "$build/demo/." "$fresh/"
    kill -TERM "$dock_pid"
    wait "$dock_pid" || true
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 1024, 768, 100, 50, 800, 650"
    xprop -root -f _NET_CURRENT_DESKTOP 32c -set _NET_CURRENT_DESKTOP 1
    start_dock "$fresh"
    dock_place
    [ "$X,$Y" = "175,546" ] || fail "the dock sits at $X,$Y, not centred on the work area's bottom"
    pass "the dock is centred on the bottom of the current desktop's work area"

    # A work area smaller than the dock, then one beyond the screen: the dock stays on it.
    local area place
    for area in "10, 10, 1, 1:0,0" "5000, 5000, 100, 100:187,614"; do
        kill -TERM "$dock_pid"
        wait "$dock_pid" || true
        xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 1024, 768, ${area%:*}"
        start_dock "$fresh"
        place=${area#*:}
        dock_place
        [ "$X,$Y" = "$place" ] || fail "with the work area ${area%:*} the dock sits at $X,$Y"
    done
    pass "a work area smaller than the dock or off the screen leaves the dock on the screen"

    kill "$XVFB_PID"
    wait_for ended "$dock_pid" || fail "the dock outlived its X server"
    status=0
    wait "$dock_pid" || status=$?
    [ "$status" -ne 0 ] || fail "a lost X connection ended with status 0"
    [ "$(wc -l <"$fresh/dock.err")" -eq 1 ] && grep -q "lost the connection" "$fresh/dock.err" ||
        fail "a lost X connection did not say so in one line: $(cat "$fresh/dock.err")"
    pass "a lost X connection ends the dock with a one-line message and status $status"
}

run_form argb
e2e_stop_all
run_form shape
run_wallpaper
run_host_behaviours
run_endings

e2e_summary
