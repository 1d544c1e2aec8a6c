# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=sh
# What the window-manager tests (keyboard.sh, orca.sh, preview_place.sh) add
# to tests/support/xsession.sh: an X server of a given size, openbox, the
# session and accessibility buses, Orca with its speech logged, and waits on
# the window manager's view of a window. Sourced after xsession.sh, whose
# variables (xserver, program, found, ...), waits and `fail` it uses.

# start_openbox DIR: openbox on $DISPLAY, with a configuration of its own
# from DIR's home; returns once it manages windows, or 1 after 10 s. Openbox
# names itself on the screen before its start is over, and a window mapped
# in between is never managed (about one start in two, four starting at
# once): the command it runs once started says when it is.
start_openbox() {
    openbox_ready=$1/openbox.ready
    rm -f "$openbox_ready"
    openbox --startup "touch '$openbox_ready'" >"$1/openbox.log" 2>&1 &
    windowManager=$!
    wait_for_quietly 10 openbox_started || true
    [ -e "$openbox_ready" ] && managed_screen
}

# managed_screen: true once a window manager says it manages the screen.
managed_screen() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# openbox_started: true once openbox has started and manages the screen, or
# has ended, after which it never will.
openbox_started() {
    { [ -e "$openbox_ready" ] && managed_screen; } || ! kill -0 "$windowManager" 2>/dev/null
}

# start_buses DIR LAUNCHER: a session bus and an accessibility bus of their
# own; returns 1 if the accessibility bus does not answer within 5 s.
start_buses() {
    eval "$(dbus-launch --sh-syntax)" || return 1
    "$2" --launch-immediately >"$1/at-spi.log" 2>&1 &
    echo $! >"$1/at-spi.pid"
    wait_for_quietly 5 accessibility_bus
}

# active WINDOW: true while WINDOW has the keyboard's focus.
active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# net_state WINDOW: the window manager's _NET_WM_STATE of WINDOW.
net_state() {
    xprop -id "$1" _NET_WM_STATE 2>/dev/null
}

# maximised WINDOW: true once the window manager holds WINDOW maximised both ways.
maximised() {
    case "$(net_state "$1")" in
    *_NET_WM_STATE_MAXIMIZED_VERT*_NET_WM_STATE_MAXIMIZED_HORZ* | \
        *_NET_WM_STATE_MAXIMIZED_HORZ*_NET_WM_STATE_MAXIMIZED_VERT*) return 0 ;;
    *) return 1 ;;
    esac
}

# whole_on_screen WINDOW: true when WINDOW and its frame (the title bar
# included) lie within the screen. Sets FRAME_X, FRAME_Y, FRAME_WIDTH and
# FRAME_HEIGHT.
whole_on_screen() {
    # xwininfo's absolute place: xdotool counts a frame's offset in twice.
    info=$(LC_ALL=C xwininfo -id "$1" 2>/dev/null)
    WIN_X=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    WIN_Y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
    WIN_WIDTH=$(echo "$info" | sed -n 's/^ *Width: *//p')
    WIN_HEIGHT=$(echo "$info" | sed -n 's/^ *Height: *//p')
    [ -n "$WIN_X" ] && [ -n "$WIN_HEIGHT" ] || return 1
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    [ -n "$extents" ] || extents=0,0,0,0
    left=${extents%%,*}
    rest=${extents#*,}
    right=${rest%%,*}
    rest=${rest#*,}
    top=${rest%%,*}
    bottom=${rest#*,}
    FRAME_X=$((WIN_X - left))
    FRAME_Y=$((WIN_Y - top))
    FRAME_WIDTH=$((WIN_WIDTH + left + right))
    FRAME_HEIGHT=$((WIN_HEIGHT + top + bottom))
    # shellcheck disable=SC2046 # two numbers, width and height
    set -- $(xdotool getdisplaygeometry)
    [ "$FRAME_X" -ge 0 ] && [ "$FRAME_Y" -ge 0 ] && [ $((FRAME_X + FRAME_WIDTH)) -le "$1" ] \
        && [ $((FRAME_Y + FRAME_HEIGHT)) -le "$2" ]
}
