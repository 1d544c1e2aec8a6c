#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole task with the keyboard only, on a real X server under a window
# manager (openbox), as a user who cannot use a mouse does it: the expert
# picked from the list, both numbers typed, every one of the eight panels
# reached by Ctrl+PgDown and a feature marked on each with F6, the arrows and
# Space, then Ctrl+P, the preview's Ctrl+S and its save dialog, Escape and
# Alt+F4. No pointer event is sent. The saved page must carry the marks, the
# counts, ДК and the verdict the keys gave, and the preview must have come up
# maximised and whole.
#
# Usage: keyboard.sh ZORVEL_BINARY
# Skipped (exit 77) where a tool is missing or no private namespace can be
# made; failed instead where every test is required (ZORVEL_REQUIRE_ALL).
set -eu

test_name=keyboard
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/xsession.sh
. "$here/../support/xsession.sh"
# shellcheck source-path=SCRIPTDIR source=wmsession.sh
. "$here/wmsession.sh"

failure_details() {
    show_file "the printed page" "${work-}/appendix.txt"
    show_file "the program said" "${log-}" 40
}

outer() {
    binary=$1
    need_program "$binary"
    need_tools Xvfb xdotool xprop openbox pdftotext unshare mount mountpoint timeout
    run_private keyboard "$binary"
}

# key KEY...: keys to the window with the focus, one at a time, as typed.
key() {
    drive key --delay 40 "$@"
}

# repeat N KEY: KEY N times.
repeat() {
    count=$1
    while [ "$count" -gt 0 ]; do
        key "$2"
        count=$((count - 1))
    done
}

# mark ROW OPTION: from the first row of the panel on show, where Ctrl+PgDown
# and F6 leave the focus on the chosen option, "Не учитывать" in a row not yet
# marked: down ROW rows, left to the option (0 male-type, 1 female-type),
# Space.
mark() {
    repeat "$1" Down
    repeat $((2 - $2)) Left
    key space
}

inner() {
    work=$1
    binary=$2

    private_session "$work" keyboard
    mkdir -p "$work/out"
    pdf=$work/out/keys.pdf
    log=$work/zorvel.log
    xserver=
    program=
    windowManager=
    trap 'kill "$windowManager" 2>/dev/null || true; stop_x_session' EXIT
    export HOME="$work/home"

    start_x "$work" || fail "timed out waiting for the X server to start"
    start_openbox "$work" || skip "openbox did not start"
    note "X server on $DISPLAY with openbox"

    start_program "$work" in_dir "$work/out" exec_private "$work" "$binary" >"$log" 2>&1
    wait_for 20 "the main window" find_window "Зорвел"
    main=$found
    # A new window gets the focus from the window manager, on the expert's field.
    wait_for 10 "the main window to have the focus" active "$main"

    # The second expert of the list, both numbers.
    key Down Tab
    drive type --delay 40 12
    key Tab
    drive type --delay 40 345
    # Into the frontal bone's panel, then panel after panel: 6 male-type,
    # 2 female-type marks.
    key F6
    mark 1 0 # 1 "Лобные бугры"
    key ctrl+Next
    mark 0 0 # 6, the parietal bone's first row
    key ctrl+Next
    mark 2 0 # 12 "Яремные отростки"
    key ctrl+Next
    mark 0 0 # 13, the sphenoid bone's only row
    key ctrl+Next
    mark 6 1 # 20, the temporal bone's last row
    key ctrl+Next
    mark 3 0 # 24, the facial section
    key ctrl+Next
    mark 7 0 # 36, the lower jaw's last row
    key ctrl+Next
    mark 1 1 # 38, the sutures
    # Round once more to the frontal bone and back out to the fields: the
    # page must not change for it.
    key ctrl+Next F6

    key ctrl+p
    wait_for 20 "the print preview" find_window "Зорвел" "$main"
    preview=$found
    wait_for 10 "the preview to have the focus" active "$preview"
    wait_for 10 "the preview to be maximised" maximised "$preview"
    whole_on_screen "$preview" \
        || fail "the preview's frame ${FRAME_WIDTH}x$FRAME_HEIGHT at $FRAME_X,$FRAME_Y runs off the screen"
    note "preview maximised, ${FRAME_WIDTH}x$FRAME_HEIGHT at $FRAME_X,$FRAME_Y with its frame"

    key ctrl+s
    wait_for 20 "the save dialog" find_window "Сохранить страницу"
    dialog=$found
    wait_for 10 "the save dialog to have the focus" active "$dialog"
    drive type --delay 20 "$pdf"
    key Return
    wait_for 20 "the page to be saved" test -s "$pdf"
    wait_for 10 "the save dialog to close" gone "$dialog"
    wait_for 10 "the preview to have the focus again" active "$preview"
    key Escape
    wait_for 10 "the preview to close" gone "$preview"
    wait_for 10 "the main window to have the focus again" active "$main"
    key alt+F4
    wait_for 20 "the program to end" ended
    exitCode=0
    program_ended || exitCode=$?
    [ "$exitCode" -eq 0 ] || fail "the program's exit code is $exitCode"

    pdftotext -layout "$pdf" "$work/appendix.txt"
    text=$(tr -s ' \t' '  ' <"$work/appendix.txt" | sed 's/^ //; s/ $//')
    # ДК = 100 * lg(6 / 2) = 47.712, past 26.553: "М".
    for line in "Результаты: Муж: 6 Жен: 2 Неопр: 32 ДК: 47,712 ПОЛ: М" \
        "Приложение № 12" "к заключению эксперта ( к акту ) № 345" \
        "Судебно-медицинский эксперт Белова Н.С."; do
        case "$text" in
        *"$line"*) ;;
        *) fail "the printed page lacks \"$line\"" ;;
        esac
    done
    marks=$(awk '$1 != "Результаты:" && ($NF == "М" || $NF == "Ж" || $NF == "Н") { printf "%s", $NF }' \
        "$work/appendix.txt")
    expectedMarks="НМННННН""МННН""ННМ""М""ННННННЖ""НННМНННН""НННННННМ""НЖ"
    [ "$marks" = "$expectedMarks" ] || fail "the rows' marks read $marks, not $expectedMarks"
    note "the printed page reads: Результаты: Муж: 6 Жен: 2 Неопр: 32 ДК: 47,712 ПОЛ: М"
    note "passed"
}

run_test "$@"
