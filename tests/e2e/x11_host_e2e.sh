# The X11 host's pointer and menu behaviours: end-to-end scenarios sourced by x11_dock.sh,
# which provides the server with its tray, the helpers and the reference pictures.

# geometry WINDOW: sets GX, GY, GW, GH (root place and size).
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1" | sed 's/^/G/')"
    GX=$GX GY=$GY GW=$GWIDTH GH=$GHEIGHT
}

# run_host_behaviours: in the shape form's session (trayer at the top right).
run_host_behaviours() {
    local dir="$work/host/dock" bg="$work/shape/background.png"
    echo "== x11: double-click and menu placement"
    mkdir -p "$dir"
    cp -r "$work/shape/dock/." "$dir/"
    rm -f "$dir/clicks.txt"
    start_dock "$dir"
    expect_dock shape "$bg" "$ref/rest.png" host-rest
    xdotool mousemove --window "$(x11_dock_window)" 253 100
    expect_dock shape "$bg" "$ref/hover4.png" host-hover4

    # A quick double-click launches once; two clicks further apart than the double-click time
    # launch twice. Three launches in all, exactly.
    xdotool click --repeat 2 --delay 100 1
    wait_for file_is "$dir/clicks.txt" 4 || fail "the double-click launched nothing"
    xdotool click 1 sleep 0.7 click 1
    wait_for file_is "$dir/clicks.txt" "$(printf '4\n4\n4')" ||
        fail "a double-click and two slow clicks launched: $(tr '\n' ' ' <"$dir/clicks.txt")"
    pass "a double-click on an icon launches it once, two slow clicks twice"

    # The tray sits at the top: the menu opens below the icon, inside the screen.
    xdotool mousemove --window "$(x11_dock_window)" 300 140
    expect_dock shape "$bg" "$ref/rest.png" host-rest-again  # the secondary press needs rest
    xdotool click 3
    wait_for x11_has_tray_icon || fail "the dock did not hide into the tray"
    local icon
    icon=$(x11_tray_icon)
    xdotool mousemove --window "$icon" 5 5 click 3
    wait_for x11_has_menu || fail "the tray menu did not open"
    geometry "$icon"
    local icon_bottom=$((GY + GH)) icon_top=$GY
    geometry "$(x11_menu_window)"
    [ "$GY" -ge "$icon_bottom" ] || [ $((GY + GH)) -le "$icon_top" ] ||
        fail "the menu ($GX,$GY ${GW}x$GH) overlaps the tray icon (rows $icon_top..$icon_bottom)"
    [ "$GX" -ge 0 ] && [ "$GY" -ge 0 ] && [ $((GX + GW)) -le 1024 ] && [ $((GY + GH)) -le 768 ] ||
        fail "the menu ($GX,$GY ${GW}x$GH) reaches beyond the screen"
    xdotool key Escape
    wait_for x11_no_menu || fail "Escape did not close the menu"
    pass "the tray menu opens beside the tray icon, inside the screen"

    kill -TERM "$dock_pid"
    wait "$dock_pid" || fail "host: SIGTERM ended the dock with status $?"
}
