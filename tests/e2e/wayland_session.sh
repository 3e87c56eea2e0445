# A headless Wayland desktop for the scripts that drive the dock on it (sourced): sway with the
# headless backend and the pixman renderer (no GPU), one output of a solid colour, no XWayland,
# and a cursor of one transparent pixel, so that screenshots hold only what clients drew. sway
# refuses to run as root, so it runs as the unprivileged user nobody with a runtime folder of
# its own; the dock and the tools connect to it from the calling shell. A virtual pointer of
# our own (tests/wayland/virtual_pointer) gives the seat its pointer.
# The processes started here are tracked (lib.sh's track) where the caller uses lib.sh, else
# added to its `pids` array; the caller ends them.

wl_user=65534  # nobody

wl_track() {
    if declare -F track >/dev/null; then track "$1"; else pids+=("$1"); fi
}

# wl_poll SECONDS COMMAND...: polls the command every 50 ms until it succeeds.
wl_poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}

# wl_start_compositor DIR WIDTH HEIGHT: sway in DIR (its config, logs and runtime folder);
# exports XDG_RUNTIME_DIR and WAYLAND_DISPLAY for it, unsets DISPLAY, sets sway_pid.
wl_start_compositor() {
    local dir=$1 width=$2 height=$3
    local runtime="$dir/runtime"
    mkdir -p "$runtime" "$dir/sway"
    chown "$wl_user:$wl_user" "$runtime"
    chmod 700 "$runtime"
    python3 "$QL_ROOT/tests/e2e/blank_cursor.py" "$dir/sway/icons/quenlow-blank"
    cat >"$dir/sway/config" <<CONFIG
output HEADLESS-1 resolution ${width}x${height} position 0 0 bg #336699 solid_color
seat seat0 xcursor_theme quenlow-blank 24
xwayland disable
CONFIG
    chmod -R a+rX "$dir/sway"
    setpriv --reuid="$wl_user" --regid="$wl_user" --clear-groups \
        env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" XCURSOR_PATH="$dir/sway/icons" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$dir/sway/config" >"$dir/sway.log" 2>&1 &
    sway_pid=$!
    wl_track "$sway_pid"
    if ! wl_poll 20 sh -c "ls '$runtime' | grep -qx 'wayland-[0-9]*'"; then
        echo "sway did not start: $(tail -3 "$dir/sway.log")" >&2
        return 1
    fi
    export XDG_RUNTIME_DIR="$runtime"
    WAYLAND_DISPLAY=$(ls "$runtime" | grep -x 'wayland-[0-9]*' | head -1)
    export WAYLAND_DISPLAY
    unset DISPLAY
}

# wl_start_pointer TOOL DIR WIDTH HEIGHT: a virtual pointer that takes commands from wl_point
# until wl_stop_pointer; sets pointer_pid.
wl_start_pointer() {
    local tool=$1 dir=$2
    rm -f "$dir/pointer.in" "$dir/pointer.out"
    mkfifo "$dir/pointer.in" "$dir/pointer.out"
    "$tool" "$3" "$4" <"$dir/pointer.in" >"$dir/pointer.out" 2>>"$dir/pointer.log" &
    pointer_pid=$!
    wl_track "$pointer_pid"
    exec 5>"$dir/pointer.in" 6<"$dir/pointer.out"
}

# wl_point COMMAND...: one line of commands (move X Y, down|up left|right, wait MS); returns
# once the compositor has seen them, 1 when the pointer did not run them.
wl_point() {
    local reply=""
    echo "$*" >&5
    read -r -t 60 reply <&6 && [ "$reply" = done ]
}

# wl_stop_pointer: the pointer goes, and the seat loses it; 1 when the tool had failed.
wl_stop_pointer() {
    exec 5>&- 6<&-
    wait "$pointer_pid"
}


# wl_start_nested_compositor DIR CONFIG_LINES: a second sway on the first (its wayland backend:
# each of its outputs is a window of the first, so that closing that window unplugs the
# output, which a headless output cannot do), with CONFIG_LINES and the blank cursor. Needs
# wl_start_compositor's environment; the first one floats its windows at the outputs' sizes.
# Exports WAYLAND_DISPLAY and SWAYSOCK for the nested one; sets outer_display, outer_sock.
wl_start_nested_compositor() {
    local dir=$1 config=$2
    outer_display=$WAYLAND_DISPLAY
    outer_sock=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)
    SWAYSOCK=$outer_sock swaymsg 'for_window [app_id="wlroots"] floating enable' >/dev/null
    mkdir -p "$dir/nested"
    printf '%s\nseat seat0 xcursor_theme quenlow-blank 24\nxwayland disable\n' "$config" \
        >"$dir/nested/config"
    chmod -R a+rX "$dir/nested"
    setpriv --reuid="$wl_user" --regid="$wl_user" --clear-groups \
        env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
        WAYLAND_DISPLAY="$outer_display" XCURSOR_PATH="$dir/sway/icons" \
        WLR_BACKENDS=wayland WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$dir/nested/config" >"$dir/nested.log" 2>&1 &
    nested_pid=$!
    wl_track "$nested_pid"
    if ! wl_poll 20 sh -c "ls '$XDG_RUNTIME_DIR' | grep -v -x '$outer_display' |
            grep -qx 'wayland-[0-9]*'"; then
        echo "the nested sway did not start: $(tail -3 "$dir/nested.log")" >&2
        return 1
    fi
    WAYLAND_DISPLAY=$(ls "$XDG_RUNTIME_DIR" | grep -x 'wayland-[0-9]*' |
        grep -v -x "$outer_display" | head -1)
    export WAYLAND_DISPLAY
    wl_poll 20 sh -c "ls '$XDG_RUNTIME_DIR'/sway-ipc.*.sock | grep -v -x '$outer_sock'" ||
        return 1
    SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | grep -v -x "$outer_sock" | head -1)
    export SWAYSOCK
    wl_poll 20 swaymsg -t get_outputs
}
