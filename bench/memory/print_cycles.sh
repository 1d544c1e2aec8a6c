#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The resident memory of the shipped program over a long day of printing: on
# an X server of its own, the preview opened by Ctrl+P and closed by Escape,
# COUNT times in a row (1000 unless given), the program's resident size
# printed after 1, 50, 100, 500 and 1000 cycles (those within COUNT) and the
# growth after the first 50.
#
# Usage: print_cycles.sh ZORVEL_BINARY [COUNT]
#
# The program runs in a mount namespace of its own with an empty tmpfs over
# /etc/xdg, as the end-to-end tests run it, so the machine's settings are
# never touched; it needs root or unprivileged user namespaces for that.
set -eu

support_dir=$(dirname "$0")/../../tests/support
# shellcheck source-path=SCRIPTDIR source=../../tests/support/xsession.sh
. "$support_dir/xsession.sh"

fail() {
    echo "print_cycles: FAILED: $*" >&2
    exit 1
}

outer() {
    binary=$1
    count=${2:-1000}
    [ -x "$binary" ] || fail "no program at '$binary'"
    for tool in Xvfb xdotool unshare mount; do
        command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is not installed"
    done
    if [ "$(id -u)" -eq 0 ]; then
        set -- unshare --mount --propagation private
    else
        set -- unshare --user --map-root-user --mount --propagation private
    fi
    work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-print-cycles.XXXXXX")
    status=0
    "$@" sh "$0" --in-namespace "$work" "$binary" "$count" || status=$?
    [ "$status" -ne 0 ] || rm -rf "$work"
    exit "$status"
}

resident() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$program/status"
}

# poll SECONDS COMMAND...: COMMAND true within SECONDS, polled every 10 ms:
# a cycle takes some tens of milliseconds, a tenth of a second per wait would
# measure the waits.
poll() {
    tries=$(($1 * 100))
    shift
    until "$@"; do
        ended && fail "the program ended"
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "timed out waiting for: $*"
        sleep 0.01
    done
}

preview_shown() {
    for window in $(program_windows); do
        if [ "$window" != "$main" ]; then
            preview=$window
            return 0
        fi
    done
    return 1
}

inner() {
    work=$1
    binary=$2
    count=$3
    private_session "$work" print-cycles
    xserver=
    program=
    trap stop_x_session EXIT
    start_x "$work" || fail "timed out waiting for the X server to start"
    exec_private "$work" "$binary" >"$work/zorvel.log" 2>&1 &
    program=$!
    poll 20 find_window "Зорвел"
    main=$found

    first=
    at50=
    i=0
    while [ "$i" -lt "$count" ]; do
        i=$((i + 1))
        drive windowfocus --sync "$main"
        drive key ctrl+p
        poll 20 preview_shown
        drive windowfocus --sync "$preview"
        drive key Escape
        poll 20 gone "$preview"
        case $i in
        1 | 50 | 100 | 500 | 1000)
            kib=$(resident)
            [ -n "$first" ] || first=$kib
            [ "$i" -ne 50 ] || at50=$kib
            awk -v i="$i" -v kib="$kib" \
                'BEGIN { printf "after %4d cycles: resident %6d KiB (%.1f MiB)\n", i, kib, kib / 1024 }'
            ;;
        esac
    done
    last=$(resident)
    printf 'growth over %d cycles: %+d KiB from the first; %+d KiB after the first 50\n' \
        "$count" $((last - first)) $((last - ${at50:-$first}))
}

if [ "${1-}" = --in-namespace ]; then
    shift
    inner "$@"
else
    outer "$@"
fi
