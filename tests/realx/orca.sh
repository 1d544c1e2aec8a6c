#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The program with a real screen reader: Debian's Orca, headless, in a
# private session (its own HOME and preferences, session and accessibility
# buses, openbox, speech-dispatcher speaking through libao's null driver), and
# what it says read from its debug log's "SPEECH OUTPUT:" lines. Driven by
# keys only; after each key the words the user must hear are waited for:
# the fields' names on the first Tab into them, the numbers typed into them
# read whole, no "Текст не выделен" on leaving a selected field, the
# panel's name, the feature once as the focus comes into its row and then the
# options alone, the feature again where asked where the focus is, the new
# ПОЛ, ДК and counts after Space,
# the whole result on F12, the menu by F10 with each command's shortcut, the
# keys' list on F1, the panel's name after Ctrl+PgDown from a panel and from
# a field, the preview told apart from the main window, the page's heading
# and a row when Orca's flat review reads the previewed page, the preview's
# menu, a print's outcome, the page sent to a print service of the run's own
# (cupsd with a cups-pdf queue, tests/wine/private-cups.sh), the preview's
# save dialog (the name offered, the focus back on the page after a save, the
# questions before a file is replaced) and the printer its print set-up names.
#
# Usage: orca.sh ZORVEL_BINARY
# Skipped (exit 77) where Orca cannot start here: tools missing, no private
# namespace, no accessibility bus, or Orca saying nothing; failed instead
# where every test is required (ZORVEL_REQUIRE_ALL). Without root or cupsd
# the print is left out, unless every test is required.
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

# said_command N NAME SHORTCUT [SHORTCUT48]: true once a menu command NAME
# has been said with its SHORTCUT after the first N lines: in one line, as
# Orca 43 says them ("Печать Ctrl+P."), or the shortcut alone in the line
# right after the name's, as Orca 48 says them ("Печать." "Ctrl+P."): it
# speaks a command's shortcut in its system voice, apart from the name in the
# default one, and with Shift before Ctrl (SHORTCUT48, where that differs).
said_command() {
    grep -a 'SPEECH OUTPUT:' "$speech" 2>/dev/null | tail -n +$(($1 + 1)) \
        | awk -v name="$2" -v key="$3" -v key48="${4:-$3}" '
            index($0, name " " key) { found = 1 }
            named && index($0, "\047" key48 ".\047") { found = 1 }
            { named = index($0, "\047" name "\047") || index($0, "\047" name ".\047") }
            END { exit !found }'
}

# press_command KEY NAME SHORTCUT [SHORTCUT48]: presses KEY, then waits for
# the command NAME to be said with its SHORTCUT.
press_command() {
    before=$(spoken)
    drive key "$1"
    wait_for 20 "Orca to say \"$2\" with \"$3\" after $1" said_command "$before" "$2" "$3" "${4-}"
    grep -a 'SPEECH OUTPUT:' "$speech" | tail -n +$((before + 1)) \
        | sed "s/.*SPEECH OUTPUT: //; s/{'established.*//; s/^/orca:   $1: /"
}

# page_printed: true once the print service's queue has written a PDF whole
# (ghostscript writes it in place: whole once its end is there).
page_printed() {
    for pdf in "$work/cups/out"/*.pdf; do
        [ -f "$pdf" ] && tail -c 64 "$pdf" | grep -q '%%EOF' && return 0
    done
    return 1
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
    [ ! -s "$work/cups/cupsd.status.pid" ] || kill "$(cat "$work/cups/cupsd.status.pid")" 2>/dev/null || true
    stop_x_session
}

# save_and_set_up: the preview's save dialog and print set-up, in the
# preview with its page focused.
save_and_set_up() {
    # The name offered, and no pop-up list of the names that begin as the
    # typed one does ("623.pdf" for 62): Return while one showed saved, and
    # then Orca lost the focus and said nothing of the next window until
    # Escape.
    : >"$work/out/623.pdf"
    press ctrl+s "Сохранить страницу" "Имя файла:" "Приложение 12 к заключению 345-2027.pdf"
    drive key Home shift+End
    type_in 62
    # The moment a user takes before Return, in which the list came up.
    sleep 1
    press Return "Страница сохранена в файл «62.pdf»." "Медико - криминалистическое отделение"
    # Over that file, typed without ".pdf": the question, read; "Нет" (the
    # default) keeps the file as it was, "Да" replaces it, and the save is
    # told.
    printf 'the old appendix\n' >"$work/out/62.pdf"
    press ctrl+s "Сохранить страницу" "Имя файла:"
    drive key Home shift+End
    type_in 62
    press Return "62.pdf уже существует" "Нет"
    press Return "Имя файла:"
    press Escape "Страница"
    [ "$(cat "$work/out/62.pdf")" = "the old appendix" ] \
        || fail "the old 62.pdf was replaced though the answer was No"
    press ctrl+s "Сохранить страницу" "Имя файла:"
    drive key Home shift+End
    type_in 62
    press Return "62.pdf уже существует"
    press shift+Tab "Да"
    press space "Страница сохранена в файл «62.pdf»." "Медико - криминалистическое отделение"
    head -c 5 "$work/out/62.pdf" | grep -q '^%PDF-' || fail "62.pdf was not replaced by the page"
    # A name whose dot Qt's dialog takes for an ending: the program adds
    # ".pdf" after the dialog and asks itself, and "Нет" keeps the file.
    printf 'the old appendix\n' >"$work/out/Pril. 12.pdf"
    press ctrl+s "Сохранить страницу" "Имя файла:"
    drive key Home shift+End
    type_in "Pril. 12"
    press Return "Файл «Pril. 12.pdf» уже существует. Заменить его?" "Нет"
    press Return "Страница"
    [ "$(cat "$work/out/Pril. 12.pdf")" = "the old appendix" ] \
        || fail "the old 'Pril. 12.pdf' was replaced though the answer was No"

    # The print set-up names the printer chosen, not only its list's label
    # ("Название:").
    # Without a print service of the run's own (noted above) the program
    # opens no print set-up.
    [ "$printService" != "$work/no-cups.sock" ] || return 0
    press ctrl+shift+p "Настройка печати" "Название:" "$printer"
    press Escape "Страница"
}

inner() {
    work=$1
    binary=$2
    launcher=$3

    private_session "$work" orca
    printer=Zorvel-PDF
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
    # A print service of the run's own, its default queue a cups-pdf one that
    # writes into the run's folder: a print from the preview is sent, and its
    # outcome told; the print set-up names that queue. (private-cups.sh is
    # bash's; cupsd stays behind it.)
    printService=$work/no-cups.sock
    if bash -c '. "$1/../support/jobs.sh"
        fail() { echo "$*" >&2; exit 1; }
        . "$1/../wine/private-cups.sh"
        cups_start "$2" || exit 77
        cups_add_queue "$3" /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
        cups_default "$3"' sh "$here" "$work/cups" "$printer" >"$work/cups.log" 2>&1; then
        printService=$work/cups/cups.sock
    elif [ -n "${ZORVEL_REQUIRE_ALL-}" ]; then
        show_file "the print service said" "$work/cups.log" 20
        fail "no print service of the run's own (needs root, cupsd, printer-driver-cups-pdf)"
    else
        note "no print service of the run's own: the print and the print set-up are left out"
    fi

    start_under_orca "$work" "$binary" "$printService" "$log"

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
    # Asked where the focus is, Orca names the feature with the option: its
    # detailed answer (KP_Enter twice) holds it in both Orca 43 and Orca 48,
    # whose first, short answer names the option alone ("1 в 3").
    before=$(spoken)
    drive key --delay 80 KP_Enter KP_Enter
    for text in "Лобные бугры:" "Не выражены"; do
        wait_for 20 "Orca to say \"$text\" after KP_Enter twice" said_since "$before" "$text"
    done
    press space "ПОЛ: М, ДК 100, Муж 1, Жен 0, Неопр 39"
    # The whole result on demand, the rows marked among it.
    press F12 "ПОЛ: М, ДК 100, Муж 1, Жен 0, Неопр 39, отмечено признаков 1 из 40"
    # The menu by F10, each command with its shortcut (Orca said "Печать."
    # alone), and back to the option by Escape.
    press_command F10 "Печать" "Ctrl+P"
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
    press_command F10 "Печать" "Ctrl+P"
    press_command Down "Настройка печати…" "Ctrl+Shift+P" "Shift+Ctrl+P"
    press Escape "Файл"
    press Escape "Страница"
    # The page printed, its outcome heard, and the page out of the queue.
    if [ "$printService" != "$work/no-cups.sock" ]; then
        press ctrl+p "Страница отправлена на печать."
        wait_for 60 "the print service's queue to write the page" page_printed
    fi

    # The save dialog, and the print set-up, from the preview.
    save_and_set_up
    drive key Escape
    wait_for 10 "the main window to have the focus again" active "$main"
    drive key alt+F4
    wait_for 20 "the program to end" ended
    program=
    note "passed"
}

run_test "$@"
