# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=sh
# Driving the program on an X server of its own with xdotool, as a user does:
# sourced by the end-to-end tests tests/realx/realx.sh, tests/realx/atspi.sh,
# tests/wine/installed.sh (bash) and tests/package/package-test.sh, so it is
# plain POSIX sh that also holds under bash's `set -euo pipefail`.
#
# testscript.sh, sourced here, gives every script `note`, `skip` and `fail`
# with the script's own prefix, test_name (set it before sourcing this file);
# a script shows more on a failure with a `failure_details` of its own. The
# script keeps `program` set to the pid of the
# program being driven, empty while none runs; a program started with
# start_job (jobs.sh, sourced here) keeps `program_status` set to its status
# file, which `ended` reads. The functions share these
# variables with it: xserver (the X server's pid), found (what find_window
# found), main, preview and dialog (the windows), MAIN_X, MAIN_Y, MAIN_WIDTH,
# MAIN_HEIGHT, menuBar, originX and originY (the main window's client area
# below its menu bar, on the screen), layout, clientWidth and clientHeight
# (the layout table, see layout_table), placeX and placeY (see place),
# clickedNAME (see click) and optionClicks (see click_option). Optional settings: any_window (see
# program_windows), ended_log (see wait_for), dialog_pause (see save_preview),
# ZORVEL_LAYOUT_TOOL (see layout_table).

# Beside this file. A sourced file cannot tell where it is, so support_dir
# says, where the sourcing script is not in a folder beside this one (as
# the test folders are, in the source tree and in the package test's
# throwaway system).
# shellcheck source=tests/support/testscript.sh
. "${support_dir:-$(dirname "$0")/../support}/testscript.sh"
# shellcheck source=tests/support/jobs.sh
. "${support_dir:-$(dirname "$0")/../support}/jobs.sh"

# ---------------------------------------------------------------------------
# A private session for the Linux program.
# ---------------------------------------------------------------------------

# private_session DIR NAME: an empty tmpfs over /etc/xdg, in the mount
# namespace the caller made, so the program's first start seeds a private copy
# and the machine's settings are never touched; then DIR/home, config, cache
# and runtime for the user folders Qt's dialogs keep their state in. NAME, the
# test's prefix, labels the mount and the message. Never goes on unless the
# folder the program writes is the private one.
private_session() {
    mount -t tmpfs -o mode=0755,size=1m "zorvel-$2-xdg" /etc/xdg
    if ! mountpoint -q /etc/xdg || [ -n "$(ls -A /etc/xdg)" ]; then
        echo "$2: FAILED: /etc/xdg is not the private empty folder" >&2
        exit 1
    fi
    mkdir -p "$1/home" "$1/config" "$1/cache" "$1/runtime"
    chmod 700 "$1/runtime"
}

# exec_private DIR BINARY: replaces the (sub)shell by the Linux program on the
# xcb platform in Russian, with the folders of private_session as its own.
# CUPS_SERVER points at nothing, so no print queue is asked. So does the
# session bus: no desktop service is reached, and libdbus does not try to
# start a bus through the X server, a failed path that leaks a buffer of its
# own the leak checker would report.
exec_private() {
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER
    exec env QT_QPA_PLATFORM=xcb LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 \
        HOME="$1/home" XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache" \
        XDG_RUNTIME_DIR="$1/runtime" CUPS_SERVER="$1/no-cups.sock" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$1/no-bus" "$2"
}

# ---------------------------------------------------------------------------
# The X server and waiting on it.
# ---------------------------------------------------------------------------

# start_x DIR [WIDTH HEIGHT]: starts an Xvfb of its own, 1280 x 1024 unless
# told, and exports its DISPLAY; returns 1 if no display came within 10 s, for
# the caller to fail or skip. -displayfd lets the server pick a free display
# itself, so parallel tests and other servers never collide.
start_x() {
    Xvfb -displayfd 9 -screen 0 "${2:-1280}x${3:-1024}x24" -nolisten tcp -noreset \
        9>"$1/display" 2>"$1/xvfb.log" &
    xserver=$!
    wait_for_quietly 10 test -s "$1/display" || return 1
    DISPLAY=:$(cat "$1/display")
    export DISPLAY
}

# bus_launcher: at-spi2-core's accessibility bus launcher, where the
# machine's at-spi2-core keeps it; fails where there is none.
bus_launcher() {
    for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
        [ -x "$candidate" ] && echo "$candidate" && return 0
    done
    return 1
}

# accessibility_bus: true once the session bus names the accessibility bus
# (org.a11y.Bus, which at-spi2-core's launcher serves).
accessibility_bus() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null 2>&1
}

# need_tools TOOL...: skipped (testscript.sh's `skip`) unless every tool is
# on the PATH.
need_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || skip "'$tool' is not installed"
    done
}

# need_program BINARY: fails unless BINARY, the program to drive, is there.
need_program() {
    [ -x "$1" ] || fail "no program at '$1'"
}

# run_private NAME ARGUMENT...: runs this script again as
# `$0 --in-namespace WORK ARGUMENT...` in mount and process namespaces of its
# own (as root, or as root of a user namespace of its own), WORK a new folder
# kept only when that run failed, and exits with its status; the script's
# run_test (testscript.sh) then calls its `inner` there. Skipped (`skip`) where
# /etc/xdg is missing or no such namespace can be made. The process namespace
# has a /proc of its own: with the machine's, /proc/PID names another process
# than the one a PID of the namespace is, and the sanitizer build's leak check,
# which lists its own threads there, read a process of the machine's (and
# failed outright once that one had gone).
run_private() {
    name=$1
    shift
    [ -d /etc/xdg ] || skip "/etc/xdg does not exist, so nothing can be mounted over it"
    namespace="unshare --mount --propagation private --pid --fork --mount-proc"
    [ "$(id -u)" -eq 0 ] || namespace="unshare --user --map-root-user${namespace#unshare}"
    # shellcheck disable=SC2086 # the options are words
    $namespace true 2>/dev/null || skip "cannot make a private mount and process namespace"
    work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-$name.XXXXXX")
    status=0
    # shellcheck disable=SC2086
    $namespace sh "$0" --in-namespace "$work" "$@" || status=$?
    if [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; then
        rm -rf "$work"
    else
        echo "$name: what the run left is in $work" >&2
    fi
    exit "$status"
}

# stop_x_session: the EXIT trap; ends the program and the X server if still
# there, so nothing a test started outlives it.
stop_x_session() {
    [ -z "${program-}" ] || kill "$program" 2>/dev/null || true
    [ -z "${xserver-}" ] || kill "$xserver" 2>/dev/null || true
    wait 2>/dev/null || true
}

# wait_for SECONDS WHAT COMMAND...: polls COMMAND every tenth of a second and
# fails once SECONDS have passed, or as soon as the program has ended (it will
# not show anything more); ended_log, if set, is a file shown then first.
wait_for() {
    tries=$(($1 * 10))
    what=$2
    shift 2
    while ! "$@"; do
        if [ -n "${program-}" ] && [ "$*" != ended ] && ended; then
            [ -z "${ended_log-}" ] || sed 's/^/  | /' "$ended_log" >&2
            fail "the program ended while waiting for $what"
        fi
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "timed out waiting for $what"
        sleep 0.1
    done
}

# wait_for_quietly SECONDS COMMAND...: like wait_for, but returns 1 once
# SECONDS have passed, for the caller to fail or skip as it sees fit, and
# whether or not a program runs.
wait_for_quietly() {
    quietTries=$(($1 * 10))
    shift
    until "$@"; do
        quietTries=$((quietTries - 1))
        [ "$quietTries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# ended: true once the program being driven has ended.
ended() {
    if [ -n "${program_status-}" ]; then
        job_ended "$program_status"
    else
        ! kill -0 "$program" 2>/dev/null
    fi
}

# start_program DIR COMMAND [ARG...]: start_job for the program being
# driven, its status file in DIR, with the caller's redirections; sets
# program and program_status.
start_program() {
    program_status=$1/program.status
    shift
    start_job "$program_status" "$@"
    program=$job_pid
}

# program_ended: the exit status of the program start_program started, once
# it has ended; clears program and program_status.
program_ended() {
    if job_status "$program_status"; then ended_code=0; else ended_code=$?; fi
    program=
    program_status=
    return "$ended_code"
}

# ---------------------------------------------------------------------------
# Windows and clicks.
# ---------------------------------------------------------------------------

# The program's visible windows, one id a line: those of its process, or, with
# any_window set, every visible window with a name, since under Wine the
# windows belong to Wine's processes rather than the one the test started.
program_windows() {
    if [ -n "${any_window-}" ]; then
        xdotool search --onlyvisible --name . 2>/dev/null
    else
        xdotool search --onlyvisible --pid "$program" 2>/dev/null
    fi
}

# find_window CAPTION [OTHER]: sets found to the visible window captioned
# CAPTION, other than OTHER (the preview has the main window's caption).
find_window() {
    for window in $(program_windows); do
        [ "$window" != "${2-}" ] || continue
        if [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; then
            found=$window
            return 0
        fi
    done
    return 1
}

# gone WINDOW: true once WINDOW is no longer on show.
gone() {
    ! program_windows | grep -qx "$1"
}

# One xdotool step. A --sync step waits for the X server's answer, which
# never comes should the window be gone: bound each one.
drive() {
    timeout 10 xdotool "$@" >/dev/null || fail "xdotool $* did not complete"
}

# ---------------------------------------------------------------------------
# The main window's layout, as the program's own code lays it out.
# ---------------------------------------------------------------------------

# layout_table FILE [PROGRAM]: writes into FILE where the main window's
# buttons and fields stand, made by zorvel-layout (tests/support/LayoutMain.cpp)
# from the ui library itself: "ClientArea WIDTH HEIGHT", then "NAME X Y" a
# line, each widget's centre in the client area by object name. The tool is
# ZORVEL_LAYOUT_TOOL, else the one of PROGRAM's build tree (app/zorvel beside
# tests/support/zorvel-layout). It fails, and so does this, where a click at a
# centre would not reach its widget. Then use_layout FILE.
layout_table() {
    tool=${ZORVEL_LAYOUT_TOOL-}
    [ -n "$tool" ] || [ -z "${2-}" ] || tool=$(dirname "$2")/../tests/support/zorvel-layout
    [ -n "$tool" ] || fail "no layout tool: set ZORVEL_LAYOUT_TOOL to a build's tests/support/zorvel-layout"
    [ -x "$tool" ] || fail "no layout tool at $tool (the build's target zorvel-layout)"
    if ! (unset DISPLAY WAYLAND_DISPLAY && exec "$tool") >"$1" 2>"$1.log"; then
        grep '^zorvel-layout: ' "$1.log" | sed 's/^/  | /' >&2
        fail "the main window's layout would send clicks astray ($tool, above)"
    fi
    use_layout "$1"
}

# use_layout FILE: clicks go where the table FILE (of layout_table) says, and
# the window is measured against its client area. For a stage that cannot run
# the tool, such as a chroot, the table is made before and copied in.
use_layout() {
    layout=$1
    # shellcheck disable=SC2046 # two numbers, split on purpose
    set -- $(awk '$1 == "ClientArea" { print $2, $3 }' "$layout")
    [ $# -eq 2 ] || fail "the layout table $layout has no ClientArea line"
    clientWidth=$1
    clientHeight=$2
}

# place NAME: sets placeX and placeY to the centre of the widget NAME in the
# client area, from the layout table.
place() {
    # shellcheck disable=SC2046 # two numbers, split on purpose
    set -- "$1" $(awk -v name="$1" '$1 == name { print $2, $3; exit }' "$layout")
    [ $# -eq 3 ] || fail "the layout table $layout has no widget $1"
    placeX=$2
    placeY=$3
}

# ---------------------------------------------------------------------------
# The main window and clicks into it.
# ---------------------------------------------------------------------------

# main_window SECONDS WHAT: waits for the main window "Зорвел" and sets main,
# its geometry and the origin of its client area. No window manager: the X
# window is the client area itself, the menu bar on top of the area of
# header, panel and result strip (its size from the layout table).
main_window() {
    [ -n "${layout-}" ] || fail "no layout table (layout_table or use_layout first)"
    wait_for "$1" "$2" find_window "Зорвел"
    main=$found
    eval "$(xdotool getwindowgeometry --shell --prefix MAIN_ "$main")"
    menuBar=$((MAIN_HEIGHT - clientHeight))
    originX=$MAIN_X
    originY=$((MAIN_Y + menuBar))
}

# The main window's size: as wide as the client area of the layout table, and
# room for a menu bar above it, so that clicks at client-area coordinates land
# where they should.
check_main_window() {
    [ "$MAIN_WIDTH" -eq "$clientWidth" ] \
        || fail "the main window is $MAIN_WIDTH px wide, its layout $clientWidth"
    if [ "$menuBar" -lt 10 ] || [ "$menuBar" -gt 60 ]; then
        fail "the main window is $MAIN_HEIGHT px high: no room for a menu bar above $clientHeight px"
    fi
}

# click_at X Y: clicks at client-area coordinates of the main window. A
# --sync move waits for the pointer to move, which it never does when it
# stands there already (the same field clicked twice): then only the click.
click_at() {
    set -- $((originX + $1)) $((originY + $2))
    if [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" = "x:$1 y:$2" ]; then
        drive click 1
    else
        drive mousemove --sync "$1" "$2" click 1
    fi
}

# click NAME: clicks the middle of the widget NAME (its object name in
# ui/ZorvelPolForm.ui or ui/ZorvelPolForm.cpp), where the layout table puts it, and
# keeps where in clickedNAME ("X,Y") for a message.
click() {
    place "$1"
    click_at "$placeX" "$placeY"
    eval "clicked$1=$placeX,$placeY"
}

# click_menu NAME: clicks the title of the menu NAME in the menu bar: at the
# x of the layout table, half way down the bar as this window measures it,
# since the bar's height is the platform's.
click_menu() {
    place "$1"
    click_at "$placeX" $((-menuBar / 2))
}

# menu_open: true while a menu of the main window is open. With the preview
# and the dialogs gone, any other window of the program on show is the menu.
# With any_window, windows are told by their class, not their name: Qt's menu
# on X has none (Wine's is named after the program).
menu_open() {
    if [ -n "${any_window-}" ]; then
        xdotool search --onlyvisible --class . 2>/dev/null
    else
        program_windows
    fi | grep -qvx "$main"
}

# click_option FEATURE male|female|none: clicks the option button of a
# feature row, the one whose tag is 3 x FEATURE + option, as the core numbers
# them, and notes it in optionClicks ("FEATURE TAG X Y;" each) for
# check_page to name should the page not show its effect.
click_option() {
    case $2 in
    male) tag=$(($1 * 3)) ;;
    female) tag=$(($1 * 3 + 1)) ;;
    none) tag=$(($1 * 3 + 2)) ;;
    *) fail "click_option: no option '$2'" ;;
    esac
    click "OptionButton$tag"
    optionClicks="${optionClicks-}$1 $tag $placeX $placeY;"
}

# ---------------------------------------------------------------------------
# The expert's session: the marks and what the page must then say.
# ---------------------------------------------------------------------------

# Expected: 6 male-type, 3 female-type, 31 not counted;
# ДК = 100 * lg(6 / 3) = 30.103 (five significant digits, regional comma),
# at least 26.553, so the verdict is "М".
expected="Результаты: Муж: 6 Жен: 3 Неопр: 31 ДК: 30,103 ПОЛ: М"
# Every row's mark, in page order: frontal, parietal, occipital, sphenoid,
# temporal bone, facial section, lower jaw, sutures. A click that hit the
# wrong row shows here even where the counts come out the same.
expectedMarks="ММННЖЖН""НМНМ""ННН""Н""ННННННН""МЖНННННН""НННННННН""МН"

# click_marks: once the main window is up, the marks that give the page
# `expected` and `expectedMarks`, and the appendix and conclusion numbers 12
# and 345; every widget clicked by name, where the layout table puts it.
click_marks() {
    # Frontal bone, shown at the start:
    click_option 0 male
    click_option 1 male
    click_option 2 male # ... then "Не учитывать" again:
    click_option 2 none
    click_option 39 female
    click_option 4 female # on the second line of its row
    # Parietal bone, through its bone button:
    click SpeedButton6 # "Теменная кость"
    click_option 7 male
    # The facial section, then the sutures:
    click SpeedButton2 # "Лицевой отдел"
    click_option 21 male
    click_option 22 female
    click SpeedButton4 # "Швы"
    click_option 37 male
    # Back to the brain section, which returns to the bone last chosen (the
    # parietal one). Had it shown the frontal bone, this click would land on
    # feature 3's female-type button, on the second line of its row, instead.
    click ButtonOtdel # "Мозговой отдел"
    click_option 9 male
    # Appendix and conclusion numbers, in the result strip's two fields.
    click EditPril
    drive type --delay 20 12
    click EditExpertiz
    drive type --delay 20 345
}

# check_page PDF TXT: the page click_marks gives, read back from PDF (its text
# kept in TXT). Words on one line of the page come out in order; spacing does
# not matter.
check_page() {
    pdftotext -layout "$1" "$2"
    text=$(tr -s ' \t' '  ' <"$2" | sed 's/^ //; s/ $//')
    # The rows' marks first: a click gone astray shows there, by its row.
    marks=$(awk '$1 != "Результаты:" && ($NF == "М" || $NF == "Ж" || $NF == "Н") { printf "%s", $NF }' "$2")
    [ "$marks" = "$expectedMarks" ] \
        || fail "the rows' marks read $marks, not $expectedMarks:$(missed_rows "$marks")"
    # The first of the names the program seeds; the chosen option's text
    # standing in its row, then the row's mark.
    for line in "$expected" "Приложение № 12" "к заключению эксперта ( к акту ) № 345" \
        "Судебно-медицинский эксперт Воронцов А.В." \
        "Медико - криминалистическое отделение * Тавринское Обл. Бюро СМЭ" \
        "Следы или отсутствует Ж"; do
        case "$text" in
        *"$line"*) ;;
        *) fail "the printed page lacks \"$line\"$(typed_into "$line")" ;;
        esac
    done
}

# typed_into LINE: for a line of the page that carries a number click_marks
# typed, the field it went into and where that was clicked.
typed_into() {
    case $1 in
    *"№ 12") echo ": 12 was typed into EditPril after a click at ${clickedEditPril-}" ;;
    *"№ 345") echo ": 345 was typed into EditExpertiz after a click at ${clickedEditExpertiz-}" ;;
    esac
}

# missed_rows MARKS: for each row whose mark differs from expectedMarks, the
# feature and the click meant for it, one a line. The page's rows come panel
# by panel, top to bottom, as the option buttons do in the layout table. (The
# marks are spelt in Latin for awk, which may count bytes, not letters.)
missed_rows() {
    latin='s/М/M/g; s/Ж/F/g; s/Н/N/g'
    awk -v got="$(printf '%s' "$1" | sed "$latin")" \
        -v want="$(printf '%s' "$expectedMarks" | sed "$latin")" \
        -v clicks="${optionClicks-}" '
        BEGIN {
            letter["M"] = "М"; letter["F"] = "Ж"; letter["N"] = "Н"
            n = split(clicks, list, ";")
            for (i = 1; i <= n; i++)
                if (split(list[i], c, " ") == 4)
                    clicked[c[1]] = "OptionButton" c[2] " at " c[3] "," c[4]
        }
        $1 ~ /^OptionButton[0-9]+$/ {
            feature = int(substr($1, 13) / 3)
            if (!(feature in seen)) { seen[feature] = 1; row[++rows] = feature }
        }
        END {
            if (length(got) != length(want)) {
                printf " the page has %d rows, not %d", length(got), length(want)
                exit
            }
            for (i = 1; i <= length(want); i++) {
                w = substr(want, i, 1); g = substr(got, i, 1)
                if (w == g) continue
                printf "\n  feature %s (row %d) is marked %s, not %s: ", row[i], i, letter[g], letter[w]
                if (row[i] in clicked) printf "the click on %s did not reach it", clicked[row[i]]
                else printf "a click meant for another row reached it"
            }
        }' "$layout"
}

# ---------------------------------------------------------------------------
# Printing into a PDF through the preview.
# ---------------------------------------------------------------------------

# open_preview SECONDS: Ctrl+P in the main window; sets preview once it shows.
open_preview() {
    drive windowfocus --sync "$main"
    drive key ctrl+p
    wait_for "$1" "the print preview" find_window "Зорвел" "$main"
    preview=$found
}

# save_preview SECONDS WHAT TYPED FILE: the preview's "Сохранить…" (Ctrl+S);
# TYPED goes into its file name field, which has the focus (the PDF filter is
# the first one, and the ending says PDF anyway), over the name the dialog
# offers: Qt's dialog selects that name, Wine's leaves the caret before it,
# so the field's line is selected first (Home, Shift+End).
# Waits for FILE, called WHAT in the message, and the dialog's close.
# dialog_pause, if set, is a wait before typing, for a dialog slow to take keys.
save_preview() {
    drive windowfocus --sync "$preview"
    drive key ctrl+s
    wait_for "$1" "the save dialog" find_window "Сохранить страницу"
    dialog=$found
    drive windowfocus --sync "$dialog"
    [ -z "${dialog_pause-}" ] || sleep "$dialog_pause"
    drive key Home shift+End
    drive type --delay 10 "$3"
    drive key Return
    wait_for "$1" "$2 to be saved" test -s "$4"
    wait_for 10 "the save dialog to close" gone "$dialog"
}

# close_preview: "Закрыть" is Escape in the preview.
close_preview() {
    drive windowfocus --sync "$preview"
    drive key Escape
    wait_for 10 "the preview to close" gone "$preview"
}
