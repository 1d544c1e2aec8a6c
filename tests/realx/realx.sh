#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The shipped program on a real X server, driven the way a user drives it: it
# starts, seeds its settings, takes clicks on the option and navigation buttons
# and typed numbers, prints with Ctrl+P, saves the previewed page as PDF through
# the preview's own save dialog, and ends through its menu. The PDF must carry
# the counts, ДК and verdict that the marks give.
#
# Usage: realx.sh ZORVEL_BINARY
#
# The machine-wide settings folder is never touched: the program runs in a
# mount namespace of its own with an empty tmpfs over /etc/xdg, so its first
# start seeds that private copy. Where no such namespace can be made, the test
# is skipped (exit 77) rather than run against the real /etc.
set -eu

skip() {
    echo "realx: SKIPPED: $*" >&2
    exit 77
}

note() {
    echo "realx: $*"
}

# ---------------------------------------------------------------------------
# Outside the namespace: check the tools, make the namespace, and afterwards
# make sure the real settings file is as it was.
# ---------------------------------------------------------------------------
outer() {
    binary=$1
    [ -x "$binary" ] || { echo "realx: no program at '$binary'" >&2; exit 1; }
    for tool in Xvfb xdotool pdftotext unshare mount mountpoint timeout; do
        command -v "$tool" >/dev/null 2>&1 || skip "'$tool' is not installed"
    done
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

    mount -t tmpfs -o mode=0755,size=1m zorvel-realx-xdg /etc/xdg
    # Never go on unless the folder the program writes is the private one.
    if ! mountpoint -q /etc/xdg || [ -n "$(ls -A /etc/xdg)" ]; then
        echo "realx: FAILED: /etc/xdg is not the private empty folder" >&2
        exit 1
    fi

    mkdir -p "$work/home" "$work/config" "$work/cache" "$work/runtime" "$work/out"
    chmod 700 "$work/runtime"
    pdf=$work/out/appendix.pdf
    log=$work/zorvel.log
    xserver=
    program=
    trap cleanup EXIT

    # -displayfd lets the server pick a free display itself, so parallel tests
    # and other servers never collide.
    Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        9>"$work/display" 2>"$work/xvfb.log" &
    xserver=$!
    wait_for 10 "the X server to start" test -s "$work/display"
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
    note "X server on $DISPLAY"

    started=$(date +%s.%N)
    # Qt's own dialogs keep their state under the user's folders: give them
    # private ones. CUPS_SERVER points at nothing, so no print queue is asked.
    # So does the session bus: no desktop service is reached, and libdbus does
    # not try to start a bus through the X server, a failed path that leaks a
    # buffer of its own the leak checker would report.
    (
        cd "$work/out"
        unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER
        exec env QT_QPA_PLATFORM=xcb LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 \
            HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
            XDG_RUNTIME_DIR="$work/runtime" CUPS_SERVER="$work/no-cups.sock" \
            DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
            "$binary"
    ) >"$log" 2>&1 &
    program=$!

    wait_for 20 "the main window" find_window "Зорвел"
    main=$found
    eval "$(xdotool getwindowgeometry --shell --prefix MAIN_ "$main")"
    note "main window $main at $MAIN_X,$MAIN_Y, ${MAIN_WIDTH}x$MAIN_HEIGHT," \
        "shown after $(since "$started") s"
    # No window manager: the X window is the client area itself, the menu bar
    # on top of the 600 x 501 area of header, panel and result strip.
    [ "$MAIN_WIDTH" -eq 600 ] || fail "the main window is $MAIN_WIDTH px wide, not 600"
    menuBar=$((MAIN_HEIGHT - 501))
    if [ "$menuBar" -lt 10 ] || [ "$menuBar" -gt 60 ]; then
        fail "the main window is $MAIN_HEIGHT px high: no room for a menu bar above 501 px"
    fi
    originX=$MAIN_X
    originY=$((MAIN_Y + menuBar))

    [ -f /etc/xdg/Talvex/Morindal.conf ] \
        || fail "the first start did not seed /etc/xdg/Talvex/Morindal.conf"
    cp /etc/xdg/Talvex/Morindal.conf "$work/seeded.conf"

    # The marks. Each panel's rows come from ui/RowGeometry.cpp (panel
    # coordinates; the panels stand at y 65 of the client area), the header
    # buttons from ui/ZorvelMain.ui.
    # Frontal bone, shown at the start:
    click_option 144 217 16 # 0 male-type
    click_option 144 193 56 # 1 male-type
    click_option 144 193 96 # 2 male-type ...
    click_option 479 112 96 # ... then "Не учитывать" again
    click_option 344 129 208 # 39 female-type
    click_option 360 177 288 # 4 female-type, on the second line of its row
    # Parietal bone, through its bone button:
    click_header 120 32 # "Теменная кость"
    click_option 160 169 72 # 7 male-type
    # The facial section, then the sutures:
    click_header 150 0 # "Лицевой отдел"
    click_option 144 193 8 # 21 male-type
    click_option 344 129 48 # 22 female-type
    click_header 448 0 # "Швы"
    click_option 276 93 32 # 37 male-type
    # Back to the brain section, which returns to the bone last chosen (the
    # parietal one). Had it shown the frontal bone, this click would land on
    # feature 3's female-type button instead.
    click_header 0 0 # "Мозговой отдел"
    click_option 160 169 168 # 9 male-type
    # Appendix and conclusion numbers, in the result strip's two fields.
    click_at 435 479
    drive type --delay 20 12
    click_at 540 479
    drive type --delay 20 345

    # Expected: 6 male-type, 3 female-type, 31 not counted;
    # ДК = 100 * lg(6 / 3) = 30.103 (five significant digits, regional comma),
    # at least 26.553, so the verdict is "М".
    expected="Результаты: Муж: 6 Жен: 3 Неопр: 31 ДК: 30,103 ПОЛ: М"

    drive windowfocus --sync "$main"
    drive key ctrl+p
    wait_for 20 "the print preview" find_window "Зорвел" "$main"
    preview=$found
    # Maximised: with no window manager, Qt gives it the whole screen itself.
    eval "$(xdotool getwindowgeometry --shell --prefix PREVIEW_ "$preview")"
    screen=$(xdotool getdisplaygeometry | tr ' ' x)
    note "preview $preview, ${PREVIEW_WIDTH}x$PREVIEW_HEIGHT on a ${screen} screen"
    [ "${PREVIEW_WIDTH}x$PREVIEW_HEIGHT" = "$screen" ] || fail "the preview is not maximised"

    # The preview's "Сохранить…" is Ctrl+S; its dialog is Qt's own here.
    drive windowfocus --sync "$preview"
    drive key ctrl+s
    wait_for 20 "the save dialog" find_window "Сохранить страницу"
    dialog=$found
    drive windowfocus --sync "$dialog"
    # The file name field has the focus; the PDF filter is the first one, and
    # the ending says PDF anyway.
    drive type --delay 10 "$pdf"
    drive key Return
    wait_for 20 "the PDF to be saved" test -s "$pdf"
    wait_for 10 "the save dialog to close" gone "$dialog"

    # "Закрыть" is Escape in the preview; then the main window's "Файл" menu,
    # last item "Выход".
    drive windowfocus --sync "$preview"
    drive key Escape
    wait_for 10 "the preview to close" gone "$preview"
    click_at 20 $((-menuBar / 2))
    wait_for 10 "the Файл menu" menu_open
    drive key Up Return

    wait_for 20 "the program to end" ended
    exitCode=0
    wait "$program" || exitCode=$?
    program=
    note "program ended with exit code $exitCode after $(since "$started") s"
    [ "$exitCode" -eq 0 ] || fail "the program's exit code is $exitCode"

    # Words on one line of the page come out in order; spacing does not matter.
    pdftotext -layout "$pdf" "$work/appendix.txt"
    text=$(tr -s ' \t' '  ' <"$work/appendix.txt" | sed 's/^ //; s/ $//')
    expect "$expected"
    expect "Приложение № 12"
    expect "к заключению эксперта ( к акту ) № 345"
    # The first of the names the program seeded into its private settings.
    expect "Судебно-медицинский эксперт Воронцов А.В."
    expect "Медико - криминалистическое отделение * Тавринское Обл. Бюро СМЭ"
    # The chosen option's text stands in its row, then the row's mark.
    expect "Следы или отсутствует Ж"
    # Every row's mark, in page order: frontal, parietal, occipital, sphenoid,
    # temporal bone, facial section, lower jaw, sutures. A click that hit
    # the wrong row shows here even where the counts come out the same.
    marks=$(awk '$1 != "Результаты:" && ($NF == "М" || $NF == "Ж" || $NF == "Н") { printf "%s", $NF }' \
        "$work/appendix.txt")
    expectedMarks="ММННЖЖН""НМНМ""ННН""Н""ННННННН""МЖНННННН""НННННННН""МН"
    [ "$marks" = "$expectedMarks" ] \
        || fail "the rows' marks read $marks, not $expectedMarks"
    note "the printed page reads: $expected"
    note "passed in $(since "$started") s"
}

# Clicks the middle of a feature row's option button: x and width as in the
# table, top in panel coordinates, 25 px high.
click_option() {
    click_at $(($1 + $2 / 2)) $((65 + $3 + 12))
}

# Clicks the middle of a header navigation button (150 or 120 px wide, 25 high).
click_header() {
    if [ "$2" -eq 0 ]; then width=150; else width=120; fi
    click_at $(($1 + width / 2)) $(($2 + 12))
}

# Clicks at client-area coordinates of the main window.
click_at() {
    drive mousemove --sync $((originX + $1)) $((originY + $2)) click 1
}

# One xdotool step. A --sync step waits for the X server's answer, which
# never comes should the window be gone: bound each one.
drive() {
    timeout 10 xdotool "$@" || fail "xdotool $* did not complete"
}

# Sets found to the visible window of the program captioned $1, other than $2.
find_window() {
    for window in $(xdotool search --onlyvisible --pid "$program" 2>/dev/null); do
        [ "$window" != "${2-}" ] || continue
        if [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; then
            found=$window
            return 0
        fi
    done
    return 1
}

gone() {
    ! xdotool search --onlyvisible --pid "$program" 2>/dev/null | grep -qx "$1"
}

# With the preview gone, any other window of the program on show is the menu.
menu_open() {
    xdotool search --onlyvisible --pid "$program" 2>/dev/null | grep -qvx "$main"
}

ended() {
    ! kill -0 "$program" 2>/dev/null
}

# wait_for SECONDS WHAT COMMAND...: polls every tenth of a second.
wait_for() {
    tries=$(($1 * 10))
    what=$2
    shift 2
    while ! "$@"; do
        if [ -n "$program" ] && [ "$*" != ended ] && ended; then
            fail "the program ended while waiting for $what"
        fi
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "timed out waiting for $what"
        sleep 0.1
    done
}

since() {
    echo "$(date +%s.%N) $1" | awk '{ printf "%.1f", $1 - $2 }'
}

expect() {
    case "$text" in
    *"$1"*) ;;
    *) fail "the printed page lacks \"$1\"" ;;
    esac
}

fail() {
    echo "realx: FAILED: $*" >&2
    if [ -n "${DISPLAY-}" ]; then
        echo "realx: windows on the screen:" >&2
        LC_ALL=C xwininfo -root -children 2>&1 | sed 's/^/  | /' >&2
        if command -v xwd >/dev/null 2>&1; then
            xwd -root -silent >"$work/screen.xwd" 2>/dev/null \
                && echo "realx: screenshot: $work/screen.xwd" >&2
        else
            echo "realx: no screenshot (xwd from x11-apps is not installed)" >&2
        fi
    fi
    if [ -s "$work/appendix.txt" ]; then
        echo "realx: the printed page:" >&2
        sed 's/^/  | /' "$work/appendix.txt" >&2
    fi
    if [ -s "$log" ]; then
        echo "realx: the program said:" >&2
        tail -n 40 "$log" | sed 's/^/  | /' >&2
    fi
    exit 1
}

cleanup() {
    [ -z "$program" ] || kill "$program" 2>/dev/null || true
    [ -z "$xserver" ] || kill "$xserver" 2>/dev/null || true
    wait 2>/dev/null || true
}

if [ "${1-}" = --in-namespace ]; then
    shift
    inner "$@"
else
    outer "$@"
fi
