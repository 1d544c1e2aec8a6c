# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=sh
# What the window-manager tests (keyboard.sh, orca.sh, preview_place.sh) and
# the speech benchmark (bench/speech) add to tests/support/xsession.sh: an X
# server of a given size, openbox, the session and accessibility buses, Orca
# in Russian with its speech logged, and waits on the window manager's view
# of a window. Sourced after xsession.sh, whose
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

# orca_environment DIR: what Orca's session needs before its X server and
# buses start, in DIR: the user's folders of private_session as HOME and
# XDG's, the ru_RU.UTF-8 locale compiled into DIR/locale (LOCPATH), and
# speech-dispatcher's espeak-ng speaking to nowhere. Sets speech, the file
# Orca's debug log goes to.
orca_environment() {
    mkdir -p "$1/prefs" "$1/locale"
    # Russian as a blind expert's machine has it: without the locale in the C
    # library, Orca speaks its role words in English and asks for an English
    # voice, which spells Cyrillic letter by letter. Compiled for this run
    # alone, never into the machine's locales.
    localedef -i ru_RU -f UTF-8 "$1/locale/ru_RU.UTF-8" >"$1/localedef.log" 2>&1 \
        || skip "the ru_RU.UTF-8 locale cannot be compiled (localedef; Debian's locales)"
    export LOCPATH="$1/locale"
    speech=$1/orca-debug.log
    export HOME="$1/home" XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache" \
        XDG_RUNTIME_DIR="$1/runtime"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS \
        AT_SPI_BUS_ADDRESS
    # Speech to nowhere: speech-dispatcher's espeak-ng through libao's null driver.
    printf 'default_driver=null\n' >"$HOME/.libao"
    mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher"
    printf '%s\n' 'AudioOutputMethod "libao"' 'DefaultModule espeak-ng' \
        'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"' \
        >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
}

# start_orca DIR: speech-dispatcher and Orca, in Russian, on the display and
# buses already started; returns once Orca has said something, and skips
# where it does not. Sets orca to its pid.
start_orca() {
    # Started here, with the configuration above, before Orca would spawn it,
    # in a locale every C library has: it gives up where setlocale fails, as
    # for ru_RU.UTF-8 where that locale is not generated. The voice follows
    # what Orca asks for. Orca's own start is checked below.
    env -u LC_ALL LANG=C.UTF-8 speech-dispatcher -d -t 0 \
        </dev/null >"$1/speech-dispatcher.log" 2>&1 || true
    # Orca that finds no socket yet spawns a server of its own, in its own
    # locale, which may be one the C library lacks.
    wait_for_quietly 10 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" \
        || skip "speech-dispatcher did not start"
    # Orca writes its debug file through a buffer that fills only after many
    # events, so that what it said last may not be there yet. On a terminal
    # Python writes a line at a time: Orca runs on one of script(1)'s, with
    # the terminal as its debug file, and script writes each line out at once.
    LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 script --quiet --flush --command \
        "exec orca -u '$1/prefs' --debug-file /dev/tty" "$speech" \
        </dev/null >"$1/orca.log" 2>&1 &
    orca=$!
    wait_for_quietly 20 orca_started || true
    [ "$(spoken)" -gt 0 ] || skip "Orca did not start speaking"
}

# orca_session DIR LAUNCHER: the X server, the session and accessibility
# buses, openbox and Orca (after orca_environment); skips where one of them
# does not start.
orca_session() {
    start_x "$1" || skip "the X server did not start"
    start_buses "$1" "$2" || skip "the accessibility bus did not come up"
    start_openbox "$1" || skip "openbox did not start"
    start_orca "$1"
}

# start_under_orca DIR BINARY CUPS_SERVER LOG: the program in Russian with
# its accessibility bridge on, printing to CUPS_SERVER, its output into LOG;
# returns once Orca has named the expert's field, where a new window has the
# focus. Sets main to the main window.
start_under_orca() {
    before=$(spoken)
    start_program "$1" in_dir "$1/out" exec env QT_QPA_PLATFORM=xcb \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 \
        CUPS_SERVER="$3" "$2" >"$4" 2>&1
    wait_for 20 "the main window" find_window "Зорвел"
    # shellcheck disable=SC2154 # found: find_window's (xsession.sh)
    main=$found
    wait_for 10 "the main window to have the focus" active "$main"
    wait_for 20 "Orca to name the expert's field" said_since "$before" "Эксперт:"
}

# stop_orca_session DIR: Orca, openbox and the accessibility bus, for an EXIT
# trap before stop_x_session. Everything else of the session (the buses,
# speech-dispatcher) ends with the process namespace.
stop_orca_session() {
    [ -z "${orca-}" ] || kill "$orca" 2>/dev/null || true
    [ -z "${windowManager-}" ] || kill "$windowManager" 2>/dev/null || true
    kill "$(cat "$1/at-spi.pid" 2>/dev/null)" 2>/dev/null || true
}

# spoken: the number of speech lines Orca has logged so far.
spoken() {
    count=$(grep -ac 'SPEECH OUTPUT:' "$speech" 2>/dev/null) || true
    echo "${count:-0}"
}

# orca_started: true once Orca has said something, or has ended, after
# which it never will.
orca_started() {
    [ "$(spoken)" -gt 0 ] || ! kill -0 "$orca" 2>/dev/null
}

# said_since N TEXT: true once a speech line after the first N holds TEXT.
said_since() {
    grep -a 'SPEECH OUTPUT:' "$speech" 2>/dev/null | tail -n +$(($1 + 1)) | grep -qF -- "$2"
}
