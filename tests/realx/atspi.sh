#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The shipped program on a real X server with its accessibility bridge on,
# driven through AT-SPI by atspi_check.py as a screen reader or switch access
# drives it. Everything runs on a session bus and an accessibility bus of its
# own (dbus-launch, at-spi2-core's bus launcher and registry), in a mount and
# process namespace of its own with an empty tmpfs over /etc/xdg, so neither
# the machine's settings nor a desktop's buses are touched, and nothing it
# started outlives it.
#
# Usage: atspi.sh ZORVEL_BINARY
# Skipped (exit 77) where AT-SPI cannot start here: tools missing, no
# namespace, or no accessibility bus coming up; failed instead where every
# test is required (ZORVEL_REQUIRE_ALL, tests/support/testscript.sh).
set -eu

test_name=atspi
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/xsession.sh
. "$here/../support/xsession.sh"

outer() {
    binary=$1
    need_program "$binary"
    need_tools Xvfb xdotool dbus-launch pdftotext unshare mount mountpoint timeout
    launcher=$(bus_launcher) || skip "at-spi2-core's bus launcher is not installed"
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
    run_private atspi "$binary" "$launcher"
}

inner() {
    work=$1
    binary=$2
    launcher=$3

    private_session "$work" atspi
    mkdir -p "$work/out"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
        XDG_RUNTIME_DIR="$work/runtime"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS \
        AT_SPI_BUS_ADDRESS

    start_x "$work" || skip "the X server did not start"

    eval "$(dbus-launch --sh-syntax)" || skip "dbus-launch could not start a session bus"
    "$launcher" --launch-immediately >"$work/at-spi.log" 2>&1 &
    wait_for_quietly 5 accessibility_bus || skip "the accessibility bus did not come up"

    start_program "$work" in_dir "$work/out" exec env QT_QPA_PLATFORM=xcb \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 \
        CUPS_SERVER="$work/no-cups.sock" "$binary" >"$work/zorvel.log" 2>&1

    status=0
    timeout 90 /usr/bin/python3 "$here/atspi_check.py" "$work/out/appendix.pdf" "$program" \
        || status=$?
    if [ "$status" -eq 0 ]; then
        wait_for 10 "the program to end" ended
    elif [ "$status" -ne 77 ] && [ -s "$work/zorvel.log" ]; then
        echo "atspi: the program said:" >&2
        tail -n 40 "$work/zorvel.log" | sed 's/^/  | /' >&2
    fi
    exit "$status"
}

run_test "$@"
