# Helpers of the desktop end-to-end scenarios, sourced by each driver (x11_dock.sh,
# win32_dock.sh): waiting, the processes a scenario starts, a virtual X server, a compositor and
# a session bus, screenshots and their comparison with the renderer's pictures, and window,
# tray and menu lookups for the X11 dock and the Windows dock under Wine.
#
# A driver sets E2E_OUT, the folder for its logs and pictures, before it calls anything here.

E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# ---- results ---------------------------------------------------------------------------------

E2E_PASSED=0
E2E_FAULTS=0

pass() {
    E2E_PASSED=$((E2E_PASSED + 1))
    echo "ok: $*"
}

# fail MESSAGE: the scenario cannot go on; ends the driver with status 1.
fail() {
    echo "FAIL: $*" >&2
    echo "(pictures and logs in $E2E_OUT)" >&2
    echo "$E2E_PASSED passed, $((E2E_FAULTS + 1)) failed"
    exit 1
}

# fault MESSAGE: a failed check after which the scenario goes on; e2e_summary reports it.
fault() {
    E2E_FAULTS=$((E2E_FAULTS + 1))
    echo "FAIL: $*" >&2
}

# e2e_summary: the count line; status 1 when a check failed.
e2e_summary() {
    echo "$E2E_PASSED passed, $E2E_FAULTS failed (pictures and logs in $E2E_OUT)"
    [ "$E2E_FAULTS" -eq 0 ]
}

# ---- waiting ---------------------------------------------------------------------------------

# Every wait polls its condition and returns as soon as it holds. The limit is meant for a
# machine busy with other builds, whose disk may take seconds: it only decides how long a
# failure takes to be reported, never whether a check passes.
E2E_TIMEOUT=${QL_E2E_TIMEOUT:-30}

# wait_until SECONDS COMMAND...: true as soon as the command succeeds (its output dropped),
# false once SECONDS have passed. The command runs in this shell, so variables it sets stay.
wait_until() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}

# wait_for COMMAND...: wait_until with the common limit.
wait_for() {
    wait_until "$E2E_TIMEOUT" "$@"
}

# ---- processes -------------------------------------------------------------------------------

E2E_PIDS=()

# track PID: the process is ended on the way out (e2e_stop_all), newest first.
track() {
    E2E_PIDS+=("$1")
}

# e2e_stop_all: ends every tracked process, newest first, each waited for, so that a client
# goes before the X server it runs on.
e2e_stop_all() {
    local i
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${E2E_PIDS[i]}" 2>/dev/null || true
        wait "${E2E_PIDS[i]}" 2>/dev/null || true
    done
    E2E_PIDS=()
}

# ended PID: the process has exited: gone, or a zombie until its parent waits for it.
ended() {
    [ ! -e "/proc/$1" ] || grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null
}

# ---- the X server, the compositor and the session bus ----------------------------------------

# The desktop's colour: the root window's and, through the root pixmap it names, the one a
# compositor paints, so the screen shows the same background whether or not a compositor has
# painted yet; coloured, so that blending a window's alpha over it shows in every channel.
E2E_ROOT_COLOUR="#406080"

# start_x [Xvfb options]: a 1024 × 768 screen of E2E_ROOT_COLOUR on a free display number,
# which keeps its root properties when its last client leaves. Sets DISPLAY and XVFB_PID.
start_x() {
    local displayfile="$E2E_OUT/display"
    rm -f "$displayfile"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset "$@" 3>"$displayfile" \
        >"$E2E_OUT/xvfb.log" 2>&1 &
    XVFB_PID=$!
    track "$XVFB_PID"
    wait_for test -s "$displayfile" || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$displayfile")"
    hsetroot -solid "$E2E_ROOT_COLOUR" >/dev/null 2>&1 || fail "hsetroot did not set the desktop"
}

compositor_running() {
    xwininfo -root -tree 2>/dev/null | grep -q '"xcompmgr"'
}

# start_compositor [xcompmgr options]: xcompmgr, once it owns the screen's compositing
# selection (through its window of that name). Sets XCOMPMGR_PID.
start_compositor() {
    xcompmgr "$@" >"$E2E_OUT/xcompmgr.log" 2>&1 &
    XCOMPMGR_PID=$!
    track "$XCOMPMGR_PID"
    wait_for compositor_running || fail "xcompmgr did not start"
}

# start_window_manager: a window manager on the screen (E2E_WM, default openbox), once it owns
# the screen's window-manager selection, as every desktop has one. Sets WM_PID.
window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
start_window_manager() {
    local wm=${E2E_WM:-openbox}
    "$wm" >"$E2E_OUT/$wm.log" 2>&1 &
    WM_PID=$!
    track "$WM_PID"
    wait_for window_manager_running || fail "$wm did not start"
}

# start_session_bus: a D-Bus session bus of its own, so that the scenario sees no service of
# the desktop that runs it. Sets DBUS_SESSION_BUS_ADDRESS and BUS_PID.
start_session_bus() {
    dbus-daemon --session --nofork --nosyslog --print-address=3 3>"$E2E_OUT/bus" \
        2>"$E2E_OUT/bus.log" &
    BUS_PID=$!
    track "$BUS_PID"
    wait_for test -s "$E2E_OUT/bus" || fail "dbus-daemon did not start"
    export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$E2E_OUT/bus")
}

# ---- pictures --------------------------------------------------------------------------------

# shot NAME: the whole screen as it is shown, into $E2E_OUT/NAME.png.
shot() {
    import -window root "$E2E_OUT/$1.png"
}

# picture_matches FORM BACKGROUND REFERENCE NAME LEFT TOP [screen_compare.py options]: a shot of
# the screen now, NAME.png, shows the renderer's REFERENCE at (LEFT, TOP) as the X server
# blends it over BACKGROUND (see screen_compare.py). The comparison's report goes into
# NAME-compare.txt, its differing pixels into NAME-diff.png.
picture_matches() {
    local form=$1 background=$2 reference=$3 name=$4 left=$5 top=$6
    shift 6
    shot "$name"
    python3 "$E2E_LIB_DIR/screen_compare.py" "$@" "$form" "$background" "$reference" \
        "$E2E_OUT/$name.png" "$left" "$top" "$E2E_OUT/$name-diff.png" \
        >"$E2E_OUT/$name-compare.txt" 2>&1
}

# expect_picture FORM BACKGROUND REFERENCE NAME LEFT TOP [options]: picture_matches within the
# common limit, else fail with the comparison's report.
expect_picture() {
    wait_for picture_matches "$@" || fail "$4: $(cat "$E2E_OUT/$4-compare.txt")"
}

# ---- windows ---------------------------------------------------------------------------------

# window_geometry ID: sets X, Y, WIDTH and HEIGHT of the window (its place on the screen). Taken
# from xwininfo's absolute corner: xdotool adds a window manager's frame offset a second time.
window_geometry() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    eval "$(awk -F: '
        /Absolute upper-left X/ { print "X=" $2 + 0 } /Absolute upper-left Y/ { print "Y=" $2 + 0 }
        /^ *Width/ { print "WIDTH=" $2 + 0 } /^ *Height/ { print "HEIGHT=" $2 + 0 }' <<<"$info")"
}

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
unmapped() { xwininfo -id "$1" 2>/dev/null | grep -q IsUnMapped; }
depth_of() { xwininfo -id "$1" 2>/dev/null | sed -n 's/^ *Depth: //p'; }

# The X11 dock: its window, its tray icon (embedded by the tray manager) and its menu.
x11_dock_window() { xdotool search --name '^QuenLow$' 2>/dev/null | head -1; }
x11_tray_icon() { xdotool search --classname '^quenlow-tray$' 2>/dev/null | head -1; }
x11_menu_window() { xdotool search --name '^功能菜单$' 2>/dev/null | head -1; }
x11_has_menu() { [ -n "$(x11_menu_window)" ]; }
x11_no_menu() { [ -z "$(x11_menu_window)" ]; }
x11_has_tray_icon() { [ -n "$(x11_tray_icon)" ]; }
x11_no_tray_icon() { [ -z "$(x11_tray_icon)" ]; }
x11_tooltip_shown() {
    [ "$(xdotool search --onlyvisible --name '^桌面导航$' 2>/dev/null | wc -l)" -ge 2 ]
}

# The Windows dock under Wine. wine_dock_window WIDTH HEIGHT: the visible window of that size
# (the program's other windows, such as its menu, differ); sets DOCK_ID, DOCK_X and DOCK_Y.
wine_dock_window() {
    local id
    for id in $(xdotool search --onlyvisible --class '^quenlow\.exe$' 2>/dev/null); do
        window_geometry "$id"
        if [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ]; then
            DOCK_ID=$id DOCK_X=$X DOCK_Y=$Y
            return 0
        fi
    done
    return 1
}

# wine_window_count: the program's visible windows.
wine_window_count() {
    xdotool search --onlyvisible --class '^quenlow\.exe$' 2>/dev/null | wc -l
}

# wine_menu_window WIDTH HEIGHT: the program's visible window of another size than the dock's;
# sets MENU_X, MENU_Y, MENU_W and MENU_H.
wine_menu_window() {
    local id
    for id in $(xdotool search --onlyvisible --class '^quenlow\.exe$' 2>/dev/null); do
        window_geometry "$id"
        if [ "$WIDTH" -ne "$1" ] || [ "$HEIGHT" -ne "$2" ]; then
            MENU_X=$X MENU_Y=$Y MENU_W=$WIDTH MENU_H=$HEIGHT
            return 0
        fi
    done
    return 1
}

# wine_tray_window: the notification area Wine shows without a tray manager; sets TRAY_X and
# TRAY_Y (its icon sits about 10 pixels in).
wine_tray_window() {
    local id
    id=$(xdotool search --onlyvisible --name '^Wine System Tray$' 2>/dev/null | head -1)
    [ -n "$id" ] || return 1
    window_geometry "$id"
    TRAY_X=$X TRAY_Y=$Y
}
wine_no_tray_window() { ! wine_tray_window; }
