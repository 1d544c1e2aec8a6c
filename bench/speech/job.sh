#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole job of a blind expert, by keys alone, under Orca in Russian: the
# second expert of the list, both numbers typed, a feature marked on each of
# the eight panels, the result asked for, the preview opened and read line by
# line by Orca's flat review, printed to a print service of the run's own
# (cups-pdf), saved as a PDF, the About box, Alt+F4. 77 key presses, each
# typed character counted. After each key the run waits until Orca has been
# quiet for a second, so every key's words are its own.
#
# What Orca said is summed by bench/speech/speech.py: each SPEECH OUTPUT line
# spoken by espeak-ng (-v ru) into a WAV file, and the lengths added up; the
# time from a key to the line naming its outcome (the panel's name after
# Ctrl+PgDown, ПОЛ after Space, ...); and the program's lines on stderr from
# Qt's AT-SPI bridge (keyEventError).
#
# Usage: [ZORVEL_ORCA_SETTINGS=FILE] bench/speech/job.sh ZORVEL_BINARY RESULT_DIR [job|panels]
# "panels" presses only F6 and then Ctrl+PgDown round all panels twice: the
# time to each panel's name on its first showing, when its rows are built,
# and on its second. ZORVEL_ORCA_SETTINGS gives Orca settings of its own
# (bench/speech/brief-orca.conf: brief verbosity, no key echo). RESULT_DIR receives Orca's log, the keys with their times, the program's
# output and the summary (summary.txt). Needs root (private namespaces and the
# print service), Orca, speech-dispatcher, espeak-ng, cupsd and cups-pdf.
# Never run by the tests.
set -eu
[ -n "${BASH_VERSION-}" ] || exec bash "$0" "$@"

# shellcheck disable=SC2034 # testscript.sh's prefix
test_name=speech
here=$(cd "$(dirname "$0")" && pwd)
tests=$here/../../tests
support_dir=$tests/support
# shellcheck source-path=SCRIPTDIR source=../../tests/support/xsession.sh
. "$tests/support/xsession.sh"
# shellcheck source-path=SCRIPTDIR source=../../tests/realx/wmsession.sh
. "$tests/realx/wmsession.sh"
# shellcheck source-path=SCRIPTDIR source=../../tests/wine/private-cups.sh
. "$tests/wine/private-cups.sh"

failure_details() {
    show_file "the program said" "${log-}" 20
}

outer() {
    binary=$(realpath "$1")
    results=$(mkdir -p "$2" && realpath "$2")
    scenario=${3:-job}
    need_program "$binary"
    need_tools Xvfb xdotool xprop openbox orca speech-dispatcher dbus-launch unshare mount \
        mountpoint timeout localedef espeak-ng python3 setxkbmap
    launcher=$(bus_launcher) || skip "at-spi2-core's bus launcher is not installed"
    run_private speech "$binary" "$launcher" "$results" "$scenario"
}

# quiet: true once Orca has said nothing for a second.
quiet() {
    [ "$(spoken)" -eq "$heard" ] || {
        heard=$(spoken)
        quietSince=$(date +%s%N)
        return 1
    }
    [ $(($(date +%s%N) - quietSince)) -ge 1000000000 ]
}

# settle: waits until Orca is quiet (at most 20 s).
settle() {
    heard=$(spoken)
    quietSince=$(date +%s%N)
    wait_for 20 "Orca to be quiet" quiet
}

# step KEY [TEXT]: presses KEY and waits for Orca to be quiet; TEXT, when
# given, is the outcome whose line the key's time is measured to.
step() {
    printf '%s\t%s\t%s\t%s\n' "$(spoken)" "$(date +%s.%N)" "$1" "${2-}" >>"$keys"
    drive key "$1"
    settle
}

# typed TEXT: types TEXT, a key press a character.
typed() {
    printf '%s\t%s\t%s\t\n' "$(spoken)" "$(date +%s.%N)" "type:$1" >>"$keys"
    drive type --delay 40 "$1"
    settle
}

# new_window: sets found to a window of the program's other than the main
# window and the preview (the About box's caption differs between builds).
new_window() {
    for window in $(program_windows); do
        if [ "$window" != "$main" ] && [ "$window" != "${preview-}" ]; then
            found=$window
            return 0
        fi
    done
    return 1
}

# steps KEY...: each KEY in turn.
steps() {
    for key in "$@"; do
        step "$key"
    done
}

# job: the whole job, 77 key presses.
job() {
    # The fields: 14 keys.
    step Down
    step Tab
    typed 12
    step Tab
    typed 345/2027
    step F6 "Лобная кость"
    # A feature on each panel: 34 keys. Left once is the female-type option
    # of a row not yet marked, twice the male-type one.
    steps Down Left Left
    step space "ПОЛ:"
    step ctrl+Next "Теменная кость"
    steps Left Left
    step space "ПОЛ:"
    step ctrl+Next "Затылочная кость"
    steps Down Left Left
    step space "ПОЛ:"
    step ctrl+Next "Основная кость"
    steps Left Left
    step space "ПОЛ:"
    step ctrl+Next "Височная кость"
    steps Down Left
    step space "ПОЛ:"
    step ctrl+Next "Лицевой отдел"
    steps Left Left
    step space "ПОЛ:"
    step ctrl+Next "Нижняя челюсть"
    steps Down Down Left Left
    step space "ПОЛ:"
    step ctrl+Next "Швы"
    step Left
    step space "ПОЛ:"
    # The result: 1 key.
    step F12
    # The preview, read by flat review line by line: 16 keys.
    step ctrl+p "Предварительный просмотр"
    wait_for 20 "the print preview" find_window "Зорвел" "$main"
    preview=$found
    step KP_Up
    for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14; do
        step KP_Prior
    done
    # Printed: 1 key.
    pdfs=$(cups_pdf_count)
    step ctrl+p
    wait_for 60 "the page to be printed" cups_pdf_after "$pdfs"
    settle
    # Saved: 6 keys.
    step ctrl+s
    wait_for 20 "the save dialog" new_window
    dialog=$found
    step ctrl+a
    typed job
    step Return
    wait_for 10 "the save dialog to close" gone "$dialog"
    settle
    # The preview closed, the About box, the end by Alt+F4: 5 keys.
    step Escape
    wait_for 10 "the preview to close" gone "$preview"
    # The Russian layout for the Cyrillic mnemonics: a keysym that is not in
    # the keyboard's map xdotool maps to a spare key for the moment of the
    # press, and the program now and then read that key by the old map.
    setxkbmap ru || fail "setxkbmap cannot set the Russian layout"
    sleep 1
    step alt+Cyrillic_pe
    step Cyrillic_o
    wait_for 10 "the About box" new_window
    step Return
    printf '%s\t%s\t%s\t%s\n' "$(spoken)" "$(date +%s.%N)" alt+F4 "" >>"$keys"
    drive key alt+F4
    wait_for 20 "the program to end" ended
    program=
    sleep 1
    [ -n "$(find "$work" -name 'job*.pdf')" ] || note "no saved page found"
}

# panels: F6 into the frontal bone, then Ctrl+PgDown round every panel twice.
panels() {
    step F6 "Лобная кость"
    for _ in 1 2; do
        for name in "Теменная кость" "Затылочная кость" "Основная кость" "Височная кость" \
            "Лицевой отдел" "Нижняя челюсть" "Швы" "Лобная кость"; do
            step ctrl+Next "$name"
        done
    done
    drive key alt+F4
    wait_for 20 "the program to end" ended
    program=
}

stop_all() {
    stop_orca_session "$work"
    cups_stop
    stop_x_session
}

inner() {
    work=$1
    binary=$2
    launcher=$3
    results=$4
    scenario=$5

    private_session "$work" speech
    mkdir -p "$work/out"
    orca_environment "$work"
    log=$work/zorvel.log
    keys=$work/keys.tsv
    : >"$keys"
    xserver=
    program=
    windowManager=
    orca=
    trap stop_all EXIT

    # Orca's own settings where asked for (ZORVEL_ORCA_SETTINGS, a
    # user-settings.conf such as brief-orca.conf); its defaults otherwise.
    [ -z "${ZORVEL_ORCA_SETTINGS-}" ] || cp "$ZORVEL_ORCA_SETTINGS" "$work/prefs/user-settings.conf"
    cups_start "$work/cups" || skip "no private print service here (cupsd, cups-pdf, root)"
    cups_add_queue zorvel-pdf /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
    cups_default zorvel-pdf
    orca_session "$work" "$launcher"
    start_under_orca "$work" "$binary" "$CUPS_SERVER" "$log"
    settle
    printf '%s\t%s\t%s\t%s\n' "$(spoken)" "$(date +%s.%N)" "start" "" >>"$keys"

    if [ "$scenario" = panels ]; then
        panels
    else
        job
    fi

    cp "$speech" "$keys" "$log" "$results/"
    python3 "$here/speech.py" "$results/orca-debug.log" "$results/keys.tsv" "$results/zorvel.log" \
        | tee "$results/summary.txt"
}

run_test "$@"
