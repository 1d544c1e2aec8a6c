#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The program with a real screen reader: Debian's Orca, headless, in a
# private session (its own HOME and preferences, session and accessibility
# buses, openbox, speech-dispatcher speaking through libao's null driver), and
# what it says read from its debug log's "SPEECH OUTPUT:" lines. Driven by
# keys only; after each key the words the user must hear are waited for:
# the fields' names on the first Tab into them, the numbers typed into them
# read whole, no "Текст не выделен" on leaving a selected field, the
# panel's name, the feature once as the focus comes into its
# row and then the options alone, the new ПОЛ, ДК and counts after Space,
# the whole result on F12, the menu by F10 with each command's shortcut, the
# keys' list on F1, the panel's name after Ctrl+PgDown from a panel and from
# a field, the preview told apart from the main window, the page's heading
# and a row when Orca's flat review reads the previewed page, and the
# preview's menu.
#
# Usage: orca.sh ZORVEL_BINARY
# Skipped (exit 77) where Orca cannot start here: tools missing, no private
# namespace, no accessibility bus, or Orca saying nothing; failed instead
# where every test is required (ZORVEL_REQUIRE_ALL).
set -eu

test_name=orca
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/xsession.sh
. "$here/../support/xsession.sh"
# shellcheck source-path=SCRIPTDIR source=wmsession.sh
. "$here/wmsession.sh"

failure_details() {
    if [ -s "${speech-}" ]; then
        echo "$test_name: Orca said, last:" >&2
        grep -a 'SPEECH OUTPUT:' "$speech" | tail -n 25 | sed 's/^/  | /' >&2
    fi
    show_file "the program said" "${log-}" 20
}

outer() {
    binary=$1
    need_program "$binary"
    need_tools Xvfb xdotool xprop openbox orca speech-dispatcher dbus-launch dbus-send unshare \
        mount mountpoint timeout localedef
    launcher=$(bus_launcher) || skip "at-spi2-core's bus launcher is not installed"
    run_private orca "$binary" "$launcher"
}

# press KEY TEXT...: presses KEY, then waits for Orca to say each TEXT, in
# any order, in what it says from then on. Prints what it said.
press() {
    before=$(spoken)
    drive key "$1"
    keyName=$1
    shift
    for text in "$@"; do
        wait_for 20 "Orca to say \"$text\" after $keyName" said_since "$before" "$text"
    done
    # What was heard, for the note: the lines since the key.
    grep -a 'SPEECH OUTPUT:' "$speech" | tail -n +$((before + 1)) \
        | sed "s/.*SPEECH OUTPUT: //; s/{'established.*//; s/^/orca:   $keyName: /"
}

# said_times N TEXT COUNT WHEN: fails unless COUNT of the lines Orca has said
# after its first N hold TEXT, a moment after the last of them (what Orca
# says for one event comes at once).
said_times() {
    sleep 0.5
    times=$(grep -a 'SPEECH OUTPUT:' "$speech" | tail -n +$(($1 + 1)) | grep -cF -- "$2") || true
    [ "$times" -eq "$3" ] || fail "Orca said \"$2\" $times times $4, not $3"
}

# echoed N CHARACTER: true once Orca has echoed CHARACTER, alone, after the
# first N lines it said; Orca 43 logs the echo with a space ('2 '), Orca 48
# without ('2').
echoed() {
    said_since "$1" "'$2 '" || said_since "$1" "'$2'"
}

# type_in TEXT: types TEXT into the field with the focus, then waits for
# Orca to echo its last character.
type_in() {
    before=$(spoken)
    drive type --delay 40 "$1"
    last=$(printf '%s' "$1" | tail -c 1)
    wait_for 20 "Orca to echo \"$last\" of $1" echoed "$before" "$last"
}

# The EXIT trap: Orca and openbox go first, then what xsession.sh started.
stop_all() {
    stop_orca_session "$work"
    stop_x_session
}

inner() {
    work=$1
    binary=$2
    launcher=$3

    private_session "$work" orca
    mkdir -p "$work/out"
    orca_environment "$work"
    log=$work/zorvel.log
    xserver=
    program=
    windowManager=
    orca=
    trap stop_all EXIT

    orca_session "$work" "$launcher"
    note "Orca runs on $DISPLAY"
    start_under_orca "$work" "$binary" "$work/no-cups.sock" "$log"

    # Named on the first Tab into each; then each number typed is read whole
    # as the focus comes back, selected by Shift+Tab and Tab, and with the
    # caret at its end by F6 from the panel. Orca read a field run by run of
    # its text's attributes, and said "1" of 12 and "345/202" of 345/2027.
    press Tab "Прил.№:"
    type_in 12
    press Tab "Эксп.№:"
    type_in 345/2027
    press shift+Tab "Прил.№:" "12 выделен"
    # Out of a field whose text Tab selected, no word of the selection's
    # end: Orca said "Текст не выделен." at every such Tab.
    leaving=$(spoken)
    press Tab "Эксп.№:" "345/2027 выделен"
    said_times "$leaving" "Текст не выделен" 0 "on Tab out of the selected 12"
    press F6 "Лобная кость" "Продольное уплощение чешуи:" "Не учитывать"
    press F6 "Эксп.№:" "345/2027."
    # Into the panel: its name, the first row's feature and option.
    press F6 "Лобная кость" "Продольное уплощение чешуи:" "Не учитывать"
    # Each feature once, as the focus comes into its row, then the options
    # alone along the row. Orca said the feature with every option, and
    # again after it, from the option's description.
    row=$(spoken)
    press Down "Лобные бугры:" "Не учитывать" "выбрано радио-кнопка"
    said_times "$row" "Лобные бугры" 1 "on Down into its row"
    along=$(spoken)
    press Left "Выражены" "не выбрано радио-кнопка"
    press Left "Не выражены" "не выбрано радио-кнопка"
    said_times "$along" "Лобные бугры" 0 "on Left along its row"
    press space "ПОЛ: М, ДК=100, Муж: 1, Жен: 0, Неопр: 39"
    # The whole result on demand, the rows marked among it.
    press F12 "ПОЛ: М, ДК=100, Муж: 1, Жен: 0, Неопр: 39, отмечено признаков: 1 из 40"
    # The menu by F10, each command with its shortcut (Orca said "Печать."
    # alone), and back to the option by Escape.
    press F10 "Печать Ctrl+P"
    press Escape "Файл"
    press Escape "Не выражены"
    # The keys' list, read line by line from its first.
    press F1 "Клавиши" "F1: этот список клавиш"
    press Down "F10: меню"
    press Escape "Не выражены"
    # The next panel from within a panel, and from a field.
    press ctrl+Next "Теменная кость" "Уплощение переднего отдела контура свода:" "Не учитывать"
    press Tab "Эксперт:"
    press ctrl+Next "Затылочная кость"

    # The preview: its description, and its page, which has the focus.
    press ctrl+p "Предварительный просмотр" "Медико - криминалистическое отделение"
    # Flat review, line by line, down to the marked row. The keypad's keys go
    # by their names with Num Lock off (8 is KP_Up, 9 KP_Prior): for KP_8,
    # xdotool presses Num Lock, and Orca 48 then reads the keypad as digits.
    press KP_Up "Медико - криминалистическое отделение"
    press KP_Prior "ОПРЕДЕЛЕНИЕ ПОЛА"
    for line in "Приложение №" "к заключению эксперта" "Мозговой отдел:" "Лобная кость:" \
        "Продольное уплощение чешуи: Н"; do
        press KP_Prior "$line" >/dev/null
    done
    press KP_Prior "Лобные бугры: Не выражены М"
    # The preview's menu by F10 too, its commands with their shortcuts.
    press F10 "Печать Ctrl+P"
    press Down "Настройка печати… Ctrl+Shift+P"
    press Escape "Файл"
    press Escape "Страница"
    drive key Escape
    wait_for 10 "the main window to have the focus again" active "$main"
    drive key alt+F4
    wait_for 20 "the program to end" ended
    program=
    note "passed"
}

run_test "$@"
