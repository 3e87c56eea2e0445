# Scenarios of the Windows host's timing and pointer handling, sourced by win32_dock.sh, which
# provides the running dock, its helpers (dock_window, dock_matches, clicks_are; lib.sh's waits
# and shots), the background and the renderer.

# How far behind the renderer's timeline the screen may fall: a shot takes a tenth of a second
# or more on a busy machine. The screen has a window manager, as a desktop has: without one,
# Wine keeps a hidden or ended window on the screen for about 2 s, waiting for a window manager
# to take it (measured: hiding 2.6 s and the farewell 3.7 s after the press, against 0.52 s and
# 1.60 s; with one, 0.54-0.72 s and 1.63-1.85 s).
readonly TIMELINE_MARGIN_MS=1000

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# renderer_ms SCRIPT_LINES...: runs the renderer on the dock's folder; prints the time of the last
# frame presented, or of the program's end when the script ends it.
renderer_ms() {
    local dir="$out/timeline-$RANDOM"
    mkdir -p "$dir"
    printf '%s\n' "$@" >"$dir/script.txt"
    "$renderer" --script "$dir/script.txt" --frames "$dir/frames" --plugin-log "$dir/log" \
        --out "$dir" "$run" >"$dir/out.txt" 2>&1 || return 1
    local ended
    ended=$(sed -n 's/.*the program ended at \([0-9]*\) ms.*/\1/p' "$dir/out.txt")
    if [ -n "$ended" ]; then echo "$ended"; else tail -1 "$dir/frames/frames.txt" | cut -d' ' -f2; fi
}

# dock_blank: the dock's rectangle shows only the desktop.
dock_blank() {
    local rect="${DOCK_W}x${DOCK_H}+$DOCK_X+$DOCK_Y"
    shot blank-poll
    convert "$out/blank-poll.png" -crop "$rect" +repage "$out/blank-poll-dock.png"
    convert "$background" -crop "$rect" +repage "$out/blank-desktop.png"
    [ "$(compare -metric AE "$out/blank-poll-dock.png" "$out/blank-desktop.png" null: 2>&1)" = 0 ]
}

# blank_after START_MS: polls until the dock's rectangle is blank; BLANK_MS is the time from
# START_MS to the start of the shot that saw it.
blank_after() {
    local start=$1 t
    while :; do
        t=$(now_ms)
        if dock_blank; then
            BLANK_MS=$((t - start))
            return 0
        fi
        [ $((t - start)) -lt $((E2E_TIMEOUT * 1000)) ] || return 1
    done
}

# on_timeline WHAT MEASURED_MS RENDERER_MS
on_timeline() {
    local margin=$TIMELINE_MARGIN_MS
    if [ "$2" -le $(($3 + margin)) ]; then
        pass "$1 after $2 ms (renderer $3 ms, margin $margin ms)"
    else
        fault "$1 after $2 ms, the renderer's timeline says $3 ms (margin $margin ms)"
    fi
}

# After the single click on icon 4 (one launch recorded): a quick double-click launches once,
# two clicks further apart than the double-click time twice.
check_double_click() {
    sleep 0.6  # the single click's own double-click time has passed
    xdotool click --repeat 2 --delay 100 1
    sleep 0.6
    xdotool click 1 sleep 0.7 click 1
    if wait_for clicks_are "5 5 5 5 "; then
        pass "a double-click launched once, two slow clicks twice"
    else
        fault "after a double-click and two slow clicks the plug-in recorded:" \
            "$(tr '\n' ' ' <"$run/clicks.txt")"
    fi
}

# The secondary press on the lower panel hides the dock on the renderer's timeline.
# Call with the pointer on the panel and the dock at rest; it presses.
press_hide_on_timeline() {
    local x=$1 y=$2 start
    local expected=""
    if [ -n "$renderer" ]; then
        expected=$(renderer_ms "1500 move $x $y" "2000 rdown $x $y" "4000 shot hidden")
        expected=$((expected + 40 - 2000))  # the hide follows the last frame's step
    fi
    start=$(now_ms)
    xdotool click 3
    if ! blank_after "$start"; then
        fault "the dock did not vanish after the secondary press"
    elif [ -n "$expected" ]; then
        on_timeline "the hidden dock vanished" "$BLANK_MS" "$expected"
    fi
}

# A fresh start of the dock, the exit icon clicked: the farewell ends on the renderer's timeline.
exit_icon_on_timeline() {
    (cd "$run" && exec "${chinese[@]}" wine quenlow.exe >"$out/quenlow-exit.log" 2>&1) &
    dock_pid=$!
    wait_until 120 dock_window || { fault "the dock did not start again"; return; }
    wait_for dock_matches rest exit-rest $TITLE_ROWS || fault "the dock did not come to rest"
    xdotool mousemove $((DOCK_X + exit_x)) $((DOCK_Y + exit_y))
    wait_for dock_matches hover10 exit-hover10 $TITLE_ROWS ||
        fault "the row did not magnify at the exit icon"
    local expected="" start ended_ms=""
    if [ -n "$renderer" ]; then
        expected=$(renderer_ms "1500 move $exit_x $exit_y" "3000 down $exit_x $exit_y" \
            "3000 up $exit_x $exit_y" "9000 shot never")
        expected=$((expected - 3000))
    fi
    start=$(now_ms)
    xdotool click 1
    if ! blank_after "$start"; then
        fault "the farewell did not end"
        return
    fi
    [ -z "$expected" ] || on_timeline "the farewell's last frame went" "$BLANK_MS" "$expected"
    if wait_for ended "$dock_pid"; then
        ended_ms=$(($(now_ms) - start))
        echo "note: the program ended ${ended_ms} ms after the click"
    else
        fault "the program did not end after its farewell"
    fi
}

# With the menu open from the tray icon at (X, Y): the menu lies beside the icon (none of its
# rows meets the icon's row) and inside the 1024 × 768 screen.
check_menu_beside_icon() {
    local x=$1 y=$2
    if { [ "$MENU_Y" -gt "$y" ] || [ $((MENU_Y + MENU_H)) -le "$y" ]; } &&
        [ "$MENU_X" -ge 0 ] && [ "$MENU_Y" -ge 0 ] && [ $((MENU_X + MENU_W)) -le 1024 ] &&
        [ $((MENU_Y + MENU_H)) -le 768 ]; then
        pass "the tray menu opens beside its icon, inside the screen"
    else
        fault "the tray menu ($MENU_X,$MENU_Y ${MENU_W}x$MENU_H) covers the icon at ($x, $y)" \
            "or leaves the screen"
    fi
}
