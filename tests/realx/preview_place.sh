#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The print preview under a window manager (openbox) on the screens and at the
# scales the experts use: it must come up maximised, and whole, its title bar
# and frame within the screen. At 150 % on 2560 x 1440 the logical screen is
# 1706.67 pixels wide, which Qt rounds, and the window manager once took the
# preview's fit of that rounding for a resize that ended its maximising.
#
# Usage: preview_place.sh ZORVEL_BINARY
# Skipped (exit 77) where a tool is missing or no private namespace can be
# made; failed instead where every test is required (ZORVEL_REQUIRE_ALL).
set -eu

test_name=preview_place
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/xsession.sh
. "$here/../support/xsession.sh"
# shellcheck source-path=SCRIPTDIR source=wmsession.sh
. "$here/wmsession.sh"

failure_details() {
    [ -z "${screen-}" ] || echo "$test_name: on the screen $screen" >&2
    if [ -n "${preview-}" ]; then
        echo "$test_name: the preview's state: $(net_state "$preview")" >&2
    fi
    show_file "the program said" "${log-}" 20
}

outer() {
    binary=$1
    need_program "$binary"
    need_tools Xvfb xdotool xprop xwininfo openbox unshare mount mountpoint timeout
    run_private preview_place "$binary"
}

# on_screen WIDTH HEIGHT SCALE: the program on an X server of that size under
# openbox at that scale; Ctrl+P; the preview maximised and whole; both closed.
on_screen() {
    screen="$1x$2 at $3"
    run=$work/$1x$2-$3
    mkdir -p "$run"
    start_x "$run" "$1" "$2" || fail "the X server did not start"
    start_openbox "$run" || fail "openbox did not start"
    log=$run/zorvel.log
    QT_SCALE_FACTOR=$3 start_program "$run" in_dir "$work/out" exec_private "$work" "$binary" \
        >"$log" 2>&1
    wait_for 20 "the main window" find_window "Зорвел"
    main=$found
    wait_for 10 "the main window to have the focus" active "$main"
    drive key ctrl+p
    wait_for 20 "the print preview" find_window "Зорвел" "$main"
    preview=$found
    wait_for 10 "the preview to be maximised" maximised "$preview"
    # Maximised once is not enough: the fit that broke it came a moment later.
    wait_for 10 "the preview to have the focus" active "$preview"
    maximised "$preview" || fail "the preview was maximised, then not"
    whole_on_screen "$preview" \
        || fail "the preview's frame ${FRAME_WIDTH}x$FRAME_HEIGHT at $FRAME_X,$FRAME_Y runs off the screen"
    note "$screen: preview maximised, ${FRAME_WIDTH}x$FRAME_HEIGHT at $FRAME_X,$FRAME_Y with its frame"
    drive key Escape
    wait_for 10 "the preview to close" gone "$preview"
    preview=
    wait_for 10 "the main window to have the focus again" active "$main"
    drive key alt+F4
    wait_for 20 "the program to end" ended
    program_ended || true
    kill "$windowManager" 2>/dev/null || true
    kill "$xserver" 2>/dev/null || true
    wait 2>/dev/null || true
    windowManager=
    xserver=
}

inner() {
    work=$1
    binary=$2

    private_session "$work" preview_place
    mkdir -p "$work/out"
    xserver=
    program=
    windowManager=
    preview=
    trap 'kill "$windowManager" 2>/dev/null || true; stop_x_session' EXIT
    export HOME="$work/home"

    for setting in "1280 1024 1" "1280 1024 1.5" "1280 1024 2" "1920 1080 1" "1920 1080 1.5" \
        "1920 1080 2" "2560 1440 1.5" "2560 1440 2"; do
        # shellcheck disable=SC2086
        on_screen $setting
    done
    note "passed"
}

run_test "$@"
