# The dock without a compositor over a wallpaper: end-to-end scenarios sourced by x11_dock.sh,
# which provides the server, the helpers (start_dock, expect_dock, wait_for, pass, fail ...)
# and the reference pictures.

# make_wallpapers DIR: two screen-sized pictures of fine detail, so that a crop taken from the
# wrong place cannot match.
make_wallpapers() {
    convert -size 1024x768 -seed 7 plasma:steelblue-orange "$1/wallpaper1.png"
    convert -size 1024x768 -seed 9 plasma:darkgreen-pink "$1/wallpaper2.png"
}

# set_wallpaper FILE: a wallpaper setter's pixmap on the root, named by _XROOTPMAP_ID and
# ESETROOT_PMAP_ID.
set_wallpaper() {
    hsetroot -full "$1" >/dev/null || fail "hsetroot could not set $1"
}

# run_wallpaper: in the shape form's session (trayer running, no compositor, the first wallpaper
# on the root), after run_form argb and run_form shape.
run_wallpaper() {
    local dir="$work/wallpaper/dock" bg="$work/shape/background.png"
    local bg2="$work/wallpaper/background2.png"
    echo "== x11: wallpaper"
    mkdir -p "$dir"
    cp -r "$work/shape/dock/." "$dir/"

    # Both forms were shot over the same wallpaper at the same place.
    local form
    for form in argb shape; do
        convert "$work/$form-hover4.png" -crop 650x154+187+614 +repage "$work/wallpaper/$form-hover4.png"
    done
    [ "$(compare -metric AE "$work/wallpaper/argb-hover4.png" "$work/wallpaper/shape-hover4.png" \
        null: 2>&1)" = 0 ] || fail "the shape form's hover differs from the ARGB form's"
    pass "over the same wallpaper the shape form shows exactly what the ARGB form shows"

    set_wallpaper "$work/wallpaper2.png"
    import -window root "$bg2"
    set_wallpaper "$work/wallpaper1.png"
    start_dock "$dir"
    expect_dock shape "$bg" "$ref/rest.png" wallpaper-rest
    set_wallpaper "$work/wallpaper2.png"
    expect_dock shape "$bg2" "$ref/rest.png" wallpaper-changed
    pass "a new wallpaper while the dock runs: the dock is blended over it"

    local w
    w=$(x11_dock_window)
    dock_place
    local want="$((X - 150)),$((Y - 300))"
    xdotool mousemove --window "$w" 300 140 mousedown 1
    sleep 0.1
    xdotool mousemove_relative -- -150 -300
    wait_for dock_at "$want" ||
        fail "wallpaper: the drag did not move the window to $want"
    xdotool mouseup 1
    expect_dock shape "$bg2" "$ref/rest.png" wallpaper-dragged
    pass "a dragged dock is blended over the wallpaper at its new place"

    # Without the properties nothing names the wallpaper: partly transparent pixels over black.
    xprop -root -remove _XROOTPMAP_ID
    xprop -root -remove ESETROOT_PMAP_ID
    expect_dock black "$bg2" "$ref/rest.png" wallpaper-none
    pass "without a wallpaper the partly transparent pixels show over black"

    kill -TERM "$dock_pid"
    wait "$dock_pid" || fail "wallpaper: SIGTERM ended the dock with status $?"
    set_wallpaper "$work/wallpaper1.png"  # as the later scenarios' background shows it
}
