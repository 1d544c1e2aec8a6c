#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The shipped program on a real X server, driven the way a user drives it: it
# starts, seeds its settings, takes clicks on the option and navigation buttons
# and typed numbers, prints with Ctrl+P, saves the previewed page as PDF through
# the preview's own save dialog, and ends through its menu. The PDF must carry
# the counts, ДК and verdict that the marks give.
#
# Usage: realx.sh ZORVEL_BINARY
# The clicks go where the build's tests/support/zorvel-layout (ZORVEL_LAYOUT_TOOL,
# else the one beside ZORVEL_BINARY's build tree) says the widgets stand.
#
# The machine-wide settings folder is never touched: the program runs in a
# mount namespace of its own with an empty tmpfs over /etc/xdg, so its first
# start seeds that private copy. Where no such namespace can be made, the test
# is skipped (exit 77) rather than run against the real /etc; where every
# test is required (ZORVEL_REQUIRE_ALL), it fails instead.
set -eu

test_name=realx
# shellcheck source-path=SCRIPTDIR source=../support/xsession.sh
. "$(dirname "$0")/../support/xsession.sh"

# ---------------------------------------------------------------------------
# Outside the namespace: check the tools, make the namespace, and afterwards
# make sure the real settings file is as it was.
# ---------------------------------------------------------------------------
outer() {
    binary=$1
    need_program "$binary"
    need_tools Xvfb xdotool pdftotext unshare mount mountpoint timeout
    [ -d /etc/xdg ] || skip "/etc/xdg does not exist, so nothing can be mounted over it"

    if [ "$(id -u)" -eq 0 ]; then
        set -- unshare --mount --propagation private
    else
        # Root inside a user namespace of our own may mount there.
        set -- unshare --user --map-root-user --mount --propagation private
    fi
    "$@" true 2>/dev/null \
        || skip "cannot make a private mount namespace (not root, and no unprivileged user namespaces)"

    real=/etc/xdg/Talvex/Morindal.conf
    before=$(fingerprint "$real")

    work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-realx.XXXXXX")
    status=0
    "$@" sh "$0" --in-namespace "$work" "$binary" || status=$?

    after=$(fingerprint "$real")
    if [ "$before" != "$after" ]; then
        echo "realx: FAILED: the real $real changed: before [$before], after [$after]" >&2
        status=1
    fi
    if [ "$status" -eq 0 ]; then
        rm -rf "$work"
    else
        echo "realx: what the run left is in $work" >&2
    fi
    exit "$status"
}

fingerprint() {
    if [ -e "$1" ]; then
        # Contents and modification time: a rewrite with the same text shows too.
        echo "$(cksum <"$1") $(stat -c '%Y.%y' "$1")"
    else
        echo absent
    fi
}

# ---------------------------------------------------------------------------
# Inside the namespace.
# ---------------------------------------------------------------------------
inner() {
    work=$1
    binary=$2

    private_session "$work" realx
    mkdir -p "$work/out"
    pdf=$work/out/appendix.pdf
    log=$work/zorvel.log
    xserver=
    program=
    trap stop_x_session EXIT

    # Where the clicks go: the program's own layout, with every centre checked
    # to reach its widget, from the build's zorvel-layout.
    layout_table "$work/layout.txt" "$binary"
    start_x "$work" || fail "timed out waiting for the X server to start"
    note "X server on $DISPLAY"

    started=$(date +%s.%N)
    start_program "$work" in_dir "$work/out" exec_private "$work" "$binary" >"$log" 2>&1

    main_window 20 "the main window"
    note "main window $main at $MAIN_X,$MAIN_Y, ${MAIN_WIDTH}x$MAIN_HEIGHT," \
        "shown after $(since "$started") s"
    check_main_window

    [ -f /etc/xdg/Talvex/Morindal.conf ] \
        || fail "the first start did not seed /etc/xdg/Talvex/Morindal.conf"
    cp /etc/xdg/Talvex/Morindal.conf "$work/seeded.conf"

    click_marks
    open_preview 20
    # Maximised: with no window manager, Qt gives it the whole screen itself.
    eval "$(xdotool getwindowgeometry --shell --prefix PREVIEW_ "$preview")"
    screen=$(xdotool getdisplaygeometry | tr ' ' x)
    note "preview $preview, ${PREVIEW_WIDTH}x$PREVIEW_HEIGHT on a ${screen} screen"
    [ "${PREVIEW_WIDTH}x$PREVIEW_HEIGHT" = "$screen" ] || fail "the preview is not maximised"

    save_preview 20 "the PDF" "$pdf" "$pdf"
    close_preview
    # The main window's "Файл" menu, last item "Выход".
    click_menu FileMenu
    wait_for 10 "the Файл menu" menu_open
    drive key Up Return

    wait_for 20 "the program to end" ended
    exitCode=0
    program_ended || exitCode=$?
    note "program ended with exit code $exitCode after $(since "$started") s"
    [ "$exitCode" -eq 0 ] || fail "the program's exit code is $exitCode"

    check_page "$pdf" "$work/appendix.txt"
    note "the printed page reads: $expected"
    note "passed in $(since "$started") s"
}

since() {
    echo "$(date +%s.%N) $1" | awk '{ printf "%.1f", $1 - $2 }'
}

failure_details() {
    if [ -n "${DISPLAY-}" ] && [ -n "${work-}" ]; then
        echo "realx: windows on the screen:" >&2
        LC_ALL=C xwininfo -root -children 2>&1 | sed 's/^/  | /' >&2
        if command -v xwd >/dev/null 2>&1; then
            xwd -root -silent >"$work/screen.xwd" 2>/dev/null \
                && echo "realx: screenshot: $work/screen.xwd" >&2
        else
            echo "realx: no screenshot (xwd from x11-apps is not installed)" >&2
        fi
    fi
    show_file "the printed page" "${work-}/appendix.txt"
    show_file "the program said" "${log-}" 40
}

run_test "$@"
