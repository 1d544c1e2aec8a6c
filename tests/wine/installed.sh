#!/usr/bin/env bash
# The Windows installer and the program it installs, under Wine, driven the way
# an administrator and an expert drive them: a silent install into a fresh Wine
# prefix set to Windows 7 (a 32-bit one for the 32-bit installer), the settings
# key it creates, the installed zorvel.exe on an X server of its own taking clicks on the option and navigation buttons and typed
# numbers, Ctrl+P, the previewed page saved as PDF through the preview's own
# save dialog, the end through "Файл" → "Выход"; the PDF read back, and its
# words measured against the page the Linux build prints for the same marks.
# Between the save and the end the page is printed from the preview, to a
# cupsd of the test's own (private-cups.sh) whose cups-pdf queues are Wine's
# printers: the printed page measured against the saved one by its ink
# (ink_offsets.py), a queue refusing jobs, the service stalled and back; and
# once more, after a second start, on a queue whose printable area starts
# inside the paper. Then a silent uninstall, which leaves the key, and an upgrade, which leaves
# one entry in "Programs and Features" and the key's values as they were; the
# older version after the newer one is refused.
#
# Usage: installed.sh MSI [--linux LINUX_ZORVEL] [--newer NEWER_MSI]
#
# MSI: zorvel-VERSION-x86.msi (or -x64) from packaging/windows/build-msi.sh; LINUX_ZORVEL:
# the Linux build's program, whose page is the reference for the word
# positions; NEWER_MSI: the same build stamped with a higher version, for the
# upgrade, skipped without it, and said so. The clicks go where the Linux
# build's zorvel-layout, beside LINUX_ZORVEL or named by ZORVEL_LAYOUT_TOOL,
# says the widgets stand: without either the test fails, saying so.
# The Linux program runs in a mount namespace of its own with an empty tmpfs
# over /etc/xdg, like tests/realx, so the machine's settings are never touched;
# Wine runs in a prefix under a temporary folder, never ~/.wine.
# Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing; a failure
# instead where every test is required, ZORVEL_REQUIRE_ALL, which also fails
# the run where a part is left out: the word positions, the upgrade). What a run
# leaves (prefix, PDFs, logs, screenshots) is kept when it fails, or when
# ZORVEL_KEEP_WORK is set.
set -euo pipefail

test_name="wine-installed"
# shellcheck source-path=SCRIPTDIR source=../support/xsession.sh
. "$(dirname "$0")/../support/xsession.sh"
# shellcheck source-path=SCRIPTDIR source=private-cups.sh
. "$(dirname "$0")/private-cups.sh"

# Numbers are read and written with a point whatever the locale the run takes.
awk() { LC_ALL=C command awk "$@"; }

# part_left_out WHY: a part of the test that cannot run is left out, and said
# so; where every test is required, that fails the test.
part_left_out() {
    ! every_test_required || fail "required but left out: $*"
    note "$*"
}

# Where a word may stand off the Linux page's: 0.1 mm, in points.
tolerance=$(awk 'BEGIN { printf "%.4f", 0.1 / 25.4 * 72 }')


# ---------------------------------------------------------------------------
# Driving a program on the X server in DISPLAY (tests/support/xsession.sh),
# shared by the Windows and the Linux run. Under Wine the windows are not the
# started process's own: every visible window counts. The caller sets
# pdfTyped (what to type into the save dialog), pdfFile (where the file then
# is) and log (what the program says).
# ---------------------------------------------------------------------------
any_window=1
# Wine's save dialog takes keys a moment after it has the focus.
dialog_pause=0.5

# The session of an expert, once the main window is up: the marks, both
# numbers, Ctrl+P, the preview's save, its close, the menu's exit.
# drive_session FOLDER: screenshots, where taken, go into FOLDER.
drive_session() {
    click_marks
    look "$1" marked
    open_preview 30
    look "$1" preview
    save_preview 30 "the PDF" "$pdfTyped" "$pdfFile"
    # The Windows run prints from the preview too (print_from_preview).
    [ -z "${preview_steps-}" ] || "$preview_steps"
    close_preview
    # Then "Файл", last item "Выход", once the menu is on show.
    click_menu FileMenu
    wait_for 10 "the Файл menu" menu_open
    drive key Up Return
    wait_for 30 "the program to end" ended
}

# What the expert sees now, kept as FOLDER/NAME.png among what the run leaves,
# for a look (ImageMagick's import, where it is installed).
look() {
    ! command -v import >/dev/null || import -window root "$1/$2.png" 2>/dev/null || true
}

# drawn WINDOW: true once WINDOW shows more than one colour: painted, not only
# mapped, so that a look at it shows the window. Without import there is no
# look, and nothing to wait for.
drawn() {
    command -v import >/dev/null || return 0
    [ "$(import -window "$1" -format '%k' info: 2>/dev/null)" -gt 1 ] 2>/dev/null
}

# Every word's box of a PDF, one line each: text xMin yMin xMax yMax, in points.
word_boxes() {
    pdftotext -bbox "$1" - | sed -n 's/.*<word xMin="\([^"]*\)" yMin="\([^"]*\)" xMax="\([^"]*\)" yMax="\([^"]*\)">\(.*\)<\/word>.*/\5 \1 \2 \3 \4/p'
}

# words_within REFERENCE PDF NAME: every word of PDF, in order, is the word of
# REFERENCE and stands where it does, each edge within the tolerance. What
# differs goes to $work/NAME.txt; the worst offset, and the mean shift in x and
# y (what a page moved whole shows), to $work/NAME.sum.
words_within() {
    word_boxes "$1" >"$work/$3.reference"
    word_boxes "$2" >"$work/$3.words"
    [ -s "$work/$3.reference" ] || fail "the reference page $(basename "$1") has no words"
    awk -v tol="$tolerance" '
        function abs(v) { return v < 0 ? -v : v }
        NR == FNR { reference[FNR] = $0; n = FNR; next }
        {
            m = FNR
            if (m > n) { print "extra word " $0; bad = 1; next }
            split(reference[m], r, " ")
            if (r[1] != $1) { print "word " m " is \"" $1 "\", on the reference \"" r[1] "\""; bad = 1; next }
            dx += $2 - r[2]; dy += $3 - r[3]; compared++
            far = 0
            for (i = 2; i <= 5; i++) {
                d = abs($i - r[i])
                if (d > worst) worst = d
                if (d > far) far = d
            }
            if (far > tol) { printf "\"%s\" stands %.3f mm off\n", $1, far * 25.4 / 72; bad = 1 }
        }
        END {
            if (FNR < n) { print "the page lacks " n - FNR " words"; bad = 1 }
            if (compared) { dx /= compared; dy /= compared }
            printf "worst offset %.4f mm over %d words, mean shift %+.3f mm x, %+.3f mm y\n",
                worst * 25.4 / 72, n, dx * 25.4 / 72, dy * 25.4 / 72 > "/dev/stderr"
            exit bad
        }' "$work/$3.reference" "$work/$3.words" >"$work/$3.txt" 2>"$work/$3.sum"
}

failure_details() {
    if [ -n "${DISPLAY-}" ] && [ -n "${work-}" ]; then
        command -v import >/dev/null && import -window root "$work/failed-screen.png" 2>/dev/null \
            && echo "wine-installed: screenshot: $work/failed-screen.png" >&2
    fi
    show_file "the program said" "${log-}" 30
}

# ---------------------------------------------------------------------------
# The Linux reference page, in a mount namespace of its own (--linux-page).
# ---------------------------------------------------------------------------
linux_page() {
    local out=$1 binary=$2
    private_session "$out" wine-installed
    log=$out/zorvel.log
    xserver=
    program=
    trap 'kill ${program:-} ${xserver:-} 2>/dev/null || true' EXIT
    layout_table "$out/layout.txt" "$binary"
    start_x "$out" || fail "timed out waiting for the X server to start"
    start_program "$out" exec_private "$out" "$binary" >"$log" 2>&1
    main_window 20 "the Linux main window"
    pdfTyped=$out/linux.pdf
    pdfFile=$out/linux.pdf
    drive_session "$out"
    local code=0
    program_ended || code=$?
    [ "$code" -eq 0 ] || fail "the Linux program's exit code is $code"
}

if [ "${1-}" = --linux-page ]; then
    shift
    linux_page "$@"
    exit 0
fi

# ---------------------------------------------------------------------------
# The Windows side.
# ---------------------------------------------------------------------------
usage="usage: installed.sh MSI [--linux LINUX_ZORVEL] [--newer NEWER_MSI]"
[ $# -ge 1 ] || { echo "$usage" >&2; exit 1; }
msiArgument=$1
msi=$(realpath "$1")
shift
linux=
newer=
while [ $# -gt 0 ]; do
    case $1 in
    --linux) linux=$(realpath "$2") ;;
    --newer) newer=$(realpath "$2") ;;
    *) echo "$usage" >&2; exit 1 ;;
    esac
    shift 2
done
[ -f "$msi" ] || fail "no installer at $msiArgument"

# shellcheck source-path=SCRIPTDIR source=wine-tool.sh
. "$(dirname "$0")/wine-tool.sh"
# shellcheck source-path=SCRIPTDIR source=msi-state.sh
. "$(dirname "$0")/msi-state.sh"
need_tools Xvfb xdotool xclip pdftotext pdfinfo pdftoppm python3 msiinfo localedef iconv
case $(msiinfo suminfo "$msi" | sed -n 's/^Template: //p') in
Intel\;*) prefixArch=win32 loader=wine ;;
x64\;*) prefixArch=win64 loader=wine64 ;;
*) fail "$msiArgument is neither a 32-bit nor a 64-bit installer" ;;
esac
wine=$(wine_tool "$loader") || skip "$loader is not installed (apt-get install wine32:i386 wine64)"
wineserver=$(wine_tool wineserver) || skip "wineserver is not installed"
qtMajor=$(msi_qt_major "$msi")
[ -n "$qtMajor" ] || fail "$msiArgument installs no Qt Core DLL"
[ -f /usr/share/i18n/locales/ru_RU ] || skip "the ru_RU locale source is missing (apt-get install locales)"

started=$(now)
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-wine-installed.XXXXXX")
xserver=
program=
cleanup() {
    status=$?
    [ -z "$program" ] || kill "$program" 2>/dev/null || true
    # Only this run's server: without WINEPREFIX, -k would reach ~/.wine's.
    [ "${WINEPREFIX-}" != "$work/prefix" ] || "$wineserver" -k >/dev/null 2>&1 || true
    [ -z "$xserver" ] || kill "$xserver" 2>/dev/null || true
    cups_stop
    wait 2>/dev/null || true
    leave_work "$status"
    exit "$status"
}
trap cleanup EXIT
# Where the clicks go: the Windows program has the Linux build's layout, whose
# zorvel-layout (ZORVEL_LAYOUT_TOOL, else the one beside LINUX_ZORVEL) gives it.
layout_table "$work/layout.txt" "$linux"

# The Linux page first, in the background while Wine makes its prefix.
linuxPid=
if [ -n "$linux" ]; then
    [ -x "$linux" ] || fail "no Linux program at $linux"
    if [ "$(id -u)" -eq 0 ]; then
        namespace=(unshare --mount --propagation private)
    else
        namespace=(unshare --user --map-root-user --mount --propagation private)
    fi
    if "${namespace[@]}" true 2>/dev/null && [ -d /etc/xdg ]; then
        mkdir -p "$work/linux"
        start_job "$work/linux.status" "${namespace[@]}" bash "$0" --linux-page "$work/linux" \
            "$linux" >"$work/linux/run.log" 2>&1
        linuxPid=$job_pid
    else
        part_left_out "no private mount namespace here: the word positions are not compared"
        linux=
    fi
fi

# Wine's printers are the queues of the CUPS it finds: one of the test's own,
# with two cups-pdf queues, A4 by default as on most CUPS set-ups. The second
# one's PPD says its printable area starts some millimetres in from the
# paper's edges, as a real printer's does (Wine then reports PHYSICALOFFSETX/Y).
# Made before the prefix, so that Wine never asks the machine's CUPS.
cups_start "$work/cups" \
    || skip "no private print service here (cupsd, printer-driver-cups-pdf, unshare as root)"
pdfQueue=zorvel-pdf
marginQueue=zorvel-margins
cupsPdfPpd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -f "$cupsPdfPpd" ] || skip "cups-pdf's PPD is missing (apt-get install printer-driver-cups-pdf)"
# Letter's printable area: 18 pt (6.35 mm) in from the left, 12 pt (4.23 mm)
# from the top, 9 pt from the bottom, 18 pt from the right; for ANSI A too,
# the same paper, which Wine takes for Letter first.
sed -E 's|^\*ImageableArea (Letter/US Letter\|AnsiA/ANSI A): .*|*ImageableArea \1: "18 9 594 780"|' \
    "$cupsPdfPpd" >"$work/margins.ppd"
[ "$(grep -c '^\*ImageableArea .*: "18 9 594 780"' "$work/margins.ppd")" -eq 2 ] \
    || fail "cannot make the PPD with a printable area"
cups_add_queue "$pdfQueue" "$cupsPdfPpd"
cups_add_queue "$marginQueue" "$work/margins.ppd"
cups_default "$pdfQueue"


russian_workstation
unset WAYLAND_DISPLAY
# The X server comes first: Wine's desktop process, started with the prefix
# and kept by the server, takes the display it finds then for every window.
start_x "$work" || fail "timed out waiting for the X server to start"
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No prompt for Mono or Gecko; no desktop menu entries written for the host.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# The prefix is the Windows the installer is for: a 32-bit Windows 7 for
# the 32-bit one, the oldest PC it serves; a 64-bit Windows 7 for the other.
make_prefix "$prefixArch"
note "Wine prefix made in $(since "$started") s"

# The page's face is Arial and the window's Times New Roman; Wine has neither.
# Liberation Sans and Serif have their metrics, and the Linux build uses them:
# Wine lists them under the Windows names.
cat >"$work/fonts.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
"Times New Roman"="Liberation Serif"
EOF
w regedit /S "$(to_windows "$work/fonts.reg")" >/dev/null 2>&1 \
    || fail "setting the font replacements failed"

drive_c=$WINEPREFIX/drive_c
programDir="$drive_c/Program Files/Zorvel"
# Windows puts a per-machine install's shortcut into the all-users menu; Wine's
# msiexec keeps ProgramMenuFolder the installing user's even then.
shortcuts=("$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Зорвел.lnk"
    "$drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Зорвел.lnk")
shortcut_there() { [ -f "${shortcuts[0]}" ] || [ -f "${shortcuts[1]}" ]; }
mapfile -t installedFiles < <(installed_files "$qtMajor")
version=$(msi_version "$msi")

# --- Silent install -----------------------------------------------------------
mark=$(now)
install_msi "$msi" install.log
note "installed $(basename "$msi") silently in $(since "$mark") s"
for file in "${installedFiles[@]}"; do
    [ -f "$programDir/$file" ] || fail "the install lacks Program Files/Zorvel/$file"
done
shortcut_there || fail "no Start-menu shortcut Зорвел.lnk"
settled one_entry_at "$version" || fail "one uninstall entry named Зорвел at $version was expected; $seen"
mapfile -t entries < <(zorvel_entries)
[ "$(entry_value "${entries[0]}" Publisher)" = Talvex ] || fail "the uninstall entry has no publisher Talvex"
settled key_is_expected || fail "the installer's settings key in the 32-bit view holds [$(key_values)]"
if [ "$prefixArch" = win32 ]; then
    note "key HKLM\\Software\\Talvex\\Morindal holds the five values (32-bit Windows has one view)"
elif reg_query 'HKLM\Software\Talvex\Morindal' /reg:64 | grep -q REG_SZ; then
    fail "the installer wrote the settings key into the 64-bit view"
else
    note "key HKLM\\Software\\WOW6432Node\\Talvex\\Morindal holds the five values"
fi

# --- Printing from the preview, through the private CUPS ----------------------
# message_window: sets found to a window captioned "Зорвел" that is neither the
# main window nor the preview: a message box of the preview's.
message_window() {
    for window in $(program_windows); do
        [ "$window" != "$main" ] && [ "$window" != "$preview" ] || continue
        if [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "Зорвел" ]; then
            found=$window
            return 0
        fi
    done
    return 1
}

clipboard_has() {
    case "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" in
    *"$1"*) return 0 ;;
    esac
    return 1
}

# read_message WINDOW WORDS WHAT: the message box WINDOW must say WORDS (what
# it says: WHAT). A message box on Windows puts its text on the clipboard on
# Ctrl+C, which Wine hands to the X server's. Closed then; message holds the
# text, on one line.
read_message() {
    drive windowfocus --sync "$1"
    drive key ctrl+c
    if ! wait_for_quietly 10 clipboard_has "---"; then
        fail "$3: a message box that cannot be read"
    fi
    message=$(timeout 5 xclip -o -selection clipboard | tr -d '\r' \
        | grep -v -e '^---' -e '^Зорвел$' -e '^OK *$' | tr '\n' ' ' | sed 's/ *$//')
    case $message in
    *"$2"*) ;;
    *) fail "$3: the message says \"$message\"" ;;
    esac
    drive key Return
    wait_for 10 "the message box to close" gone "$1"
}

# print_in_preview: "Печать" (Ctrl+P) in the preview.
print_in_preview() {
    drive windowfocus --sync "$preview"
    drive key ctrl+p
}

# print_from_preview: in the preview of the expert's session, once its page is
# saved. The page printed on the default queue (an A4 one) is kept as
# printed.pdf; the queue refusing jobs must be told; with the service stalled
# the window must go on answering, "Отменить" must give the print up, and the
# limit must end a print the service never takes.
print_from_preview() {
    local before
    before=$(cups_pdf_count)
    print_in_preview
    wait_for 60 "the page printed through CUPS" cups_pdf_after "$before"
    cp "$(cups_newest_pdf)" "$work/printed.pdf"
    if message_window; then
        read_message "$found" "" "printing to $pdfQueue"
        fail "printing to $pdfQueue said \"$message\""
    fi
    # The job's name as CUPS has it, and the title in Wine's PostScript.
    local queue job name title
    IFS='|' read -r queue job name _ <<<"$(cups_last_job)"
    title=$(grep -a -m 1 '^%%Title: ' "$(cups_document "$job")" | sed 's/^%%Title: //' | tr -d '\r')
    note "printed through CUPS on $queue: job name \"$name\", PostScript title \"$title\""

    cups_reject "$pdfQueue"
    before=$(cups_pdf_count)
    print_in_preview
    wait_for 30 "the message that $pdfQueue refused the page" message_window
    read_message "$found" "не отправлена" "the queue refusing jobs"
    refusedMessage=$message
    [ "$(cups_pdf_count)" -eq "$before" ] || fail "the refused page printed"
    cups_accept "$pdfQueue"
    note "the queue refusing jobs: \"$refusedMessage\""

    cups_pause
    local first second answered elapsed
    print_in_preview
    first=$(now)
    # The window answers meanwhile: its save dialog opens, and closes again.
    drive key ctrl+s
    wait_for 20 "the save dialog while the print service is stalled" find_window "Сохранить страницу"
    answered=$(since "$first")
    dialog=$found
    drive windowfocus --sync "$dialog"
    drive key Escape
    wait_for 10 "the save dialog to close" gone "$dialog"
    # "Отменить", beside "Отправка на печать…", is the one control of the
    # window besides the page that takes the focus, and shows only while a
    # print is on its way. This first print is with Wine's spooler already,
    # which waits on CUPS inside EndDoc: it cannot be withdrawn there, and
    # comes out once CUPS answers. Had it not been cancelled, the next
    # "Печать" would do nothing, and the limit's message would be this
    # print's, which says the page may still print.
    drive windowfocus --sync "$preview"
    drive key Tab space
    # Печать again: a print begins only once the one before has ended, so
    # the limit's message comes 30 s after this one, not after the first.
    # This one waits for its turn at the spooler, so it is never begun.
    print_in_preview
    second=$(now)
    wait_for 60 "the limit's message" message_window
    elapsed=$(since "$second")
    read_message "$found" "не отправлена" "the print service stalled"
    limitMessage=$message
    awk -v e="$elapsed" 'BEGIN { exit !(e >= 29.5) }' \
        || fail "the limit came $elapsed s after the second print: the first was not cancelled"
    note "the print service stalled: the window answered within $answered s, \"Отменить\" gave the print up, the limit came after $elapsed s: \"$limitMessage\""

    # The service back: the page handed over before it stalled comes out,
    # the one given up before its turn never does, and the next print
    # reaches the queue.
    before=$(cups_pdf_count)
    cups_resume
    wait_for 60 "the page handed over before the stall to come out" cups_pdf_after "$before"
    before=$(cups_pdf_count)
    print_in_preview
    wait_for 60 "the page printed once the service is back" cups_pdf_after "$before"
    if message_window; then
        read_message "$found" "" "printing once the service is back"
        fail "printing once the service is back said \"$message\""
    fi
    # Jobs go to CUPS one at a time, so a page given up would have come out
    # before this one: the queue has printed the first page, the one handed
    # over and this one, and nothing else.
    local printed
    printed=$(grep -c "^\"$pdfQueue|" "$cups_dir/log/page_log")
    [ "$printed" -eq 3 ] || fail "$pdfQueue printed $printed pages, not 3: a page given up came out"
    note "the service back: the page handed over came out, the one given up did not, the next print reached $pdfQueue"
}

# --- The installed program, driven -------------------------------------------
mkdir -p "$drive_c/zorvel-out"
pdfTyped='C:\zorvel-out\appendix.pdf'
pdfFile=$drive_c/zorvel-out/appendix.pdf
log=$work/zorvel.log
mark=$(now)
start_program "$work" in_dir "$programDir" exec "$wine" 'C:\Program Files\Zorvel\zorvel.exe' >"$log" 2>&1
# No window manager: Wine's X window is the client area, as on Linux.
main_window 60 "the main window"
note "main window at $MAIN_X,$MAIN_Y, ${MAIN_WIDTH}x$MAIN_HEIGHT, shown after $(since "$mark") s"
check_main_window
wait_for 10 "the main window to be drawn" drawn "$main"
look "$work" started
preview_steps=print_from_preview
drive_session "$work"
preview_steps=
code=0
program_ended || code=$?
note "program ended with exit code $code after $(since "$mark") s"
[ "$code" -eq 0 ] || fail "the program's exit code is $code"
[ "$(key_values)" = "$(sorted_expected_key)" ] || fail "the program's start changed the settings key"

check_page "$pdfFile" "$work/appendix.txt"
note "the printed page reads: $expected"

# --- The page CUPS printed where the saved page stands --------------------------
# printed_like_saved NAME SAVED PRINTED WHAT: PRINTED, the page a queue printed,
# is Letter, holds the words of SAVED, the page the preview saved, and each
# word's ink stands within 0.1 mm of where it stands on SAVED (the two makers'
# fonts give a word boxes of different heights, so the ink is measured:
# tests/wine/ink_offsets.py). The worst offset goes to $work/NAME.sum.
printed_like_saved() {
    local size
    size=$(pdfinfo "$3" | sed -n 's/^Page size: *//p')
    case $size in
    "612 x 792 pts"*) ;;
    *) fail "the page $4 printed is not Letter but $size" ;;
    esac
    word_boxes "$2" | cut -d' ' -f1 | sort >"$work/$1.saved-words"
    word_boxes "$3" | cut -d' ' -f1 | sort >"$work/$1.words"
    [ -s "$work/$1.saved-words" ] || fail "the saved page has no words"
    if [ "$qtMajor" = 5 ]; then
        # Qt 5's program prints its text as outlines: every word is then
        # found by its ink alone, below.
        [ ! -s "$work/$1.words" ] || fail "the page $4 printed has text, not outlines"
    else
        cmp -s "$work/$1.saved-words" "$work/$1.words" \
            || fail "the page $4 printed has other words than the saved page: $(diff "$work/$1.saved-words" "$work/$1.words" | head -n 5 | tr '\n' ' ')"
    fi
    python3 "$(dirname "$0")/ink_offsets.py" "$2" "$3" 0.1 >"$work/$1.txt" 2>"$work/$1.sum" \
        || { head -n 20 "$work/$1.txt" >&2; fail "the page $4 printed stands off the saved page: $(cat "$work/$1.sum")"; }
}
printed_like_saved printed "$pdfFile" "$work/printed.pdf" "$pdfQueue (A4 by default)"
note "the page CUPS printed on $pdfQueue (A4 by default) is Letter with every word within 0.1 mm of the saved page: $(cat "$work/printed.sum")"

# --- A printer whose printable area starts inside the paper ---------------------
# The second queue's PPD keeps 6.35 mm at the left and 4.23 mm at the top
# unprintable, which Wine's printer reports as PHYSICALOFFSETX/Y, as a real
# printer's driver does. Printed from a fresh start's preview, whose page (no
# marks) is saved first.
cups_default "$marginQueue"
marginsTyped='C:\zorvel-out\margins.pdf'
marginsFile=$drive_c/zorvel-out/margins.pdf
log=$work/zorvel-margins.log
start_program "$work" in_dir "$programDir" exec "$wine" 'C:\Program Files\Zorvel\zorvel.exe' >"$log" 2>&1
main_window 60 "the main window, started again"
open_preview 30
save_preview 30 "the second PDF" "$marginsTyped" "$marginsFile"
before=$(cups_pdf_count)
print_in_preview
wait_for 60 "the page printed on $marginQueue" cups_pdf_after "$before"
cp "$(cups_newest_pdf)" "$work/printed-margins.pdf"
if message_window; then
    read_message "$found" "" "printing to $marginQueue"
    fail "printing to $marginQueue said \"$message\""
fi
close_preview
# "Файл", "Выход" as before; the pointer is still where that click left it,
# and a move there would never complete.
drive mousemove --sync $((originX + 300)) $((originY + 250))
click_at 20 $((-menuBar / 2))
wait_for 10 "the Файл menu" menu_open
drive key Up Return
wait_for 30 "the program to end" ended
code=0
program_ended || code=$?
[ "$code" -eq 0 ] || fail "the program's exit code is $code after printing on $marginQueue"
IFS='|' read -r queue job _ <<<"$(cups_last_job)"
[ "$queue" = "$marginQueue" ] || fail "the second print went to $queue, not $marginQueue"
# Wine's driver writes the printable area it placed the page in (in whole
# points, rounded through its 300 dpi).
grep -Eaq '^%%BoundingBox: 18 [89] 594 780' "$(cups_document "$job")" \
    || fail "Wine's PostScript for $marginQueue does not place the page in its printable area"
printed_like_saved margins "$marginsFile" "$work/printed-margins.pdf" "$marginQueue"
note "the page printed on $marginQueue, printable from 6.35 mm left and 4.23 mm top, is Letter with every word within 0.1 mm of the saved page: $(cat "$work/margins.sum")"

# --- The words where the Linux build puts them --------------------------------
if [ -n "$linux" ]; then
    job_status "$work/linux.status" || { cat "$work/linux/run.log" >&2; fail "the Linux reference run failed"; }
    linuxPid=
    words_within "$work/linux/linux.pdf" "$pdfFile" positions \
        || { head -n 20 "$work/positions.txt" >&2; fail "words stand off the Linux page's places"; }
    note "every word within 0.1 mm of the Linux page: $(cat "$work/positions.sum")"
else
    part_left_out "no Linux program given: the word positions are not compared"
fi

# --- Windows at 150 %: 144 dpi --------------------------------------------------
# The expert's screen set to 150 % (LogPixels 144, as Windows' display
# settings write it): the window and everything in it is one and a half times
# its size at 96 dpi, drawn whole, on the same client area's proportions.
w reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null \
    || fail "cannot set 144 dpi"
mark=$(now)
start_program "$work" in_dir "$programDir" exec "$wine" 'C:\Program Files\Zorvel\zorvel.exe' >"$log" 2>&1
wait_for 60 "the main window at 144 dpi" find_window "Зорвел"
scaled=$found
wait_for 10 "the main window at 144 dpi to be drawn" drawn "$scaled"
eval "$(xdotool getwindowgeometry --shell --prefix DPI_ "$scaled")"
look "$work" dpi144
wantWidth=$((clientWidth * 3 / 2))
[ "$DPI_WIDTH" -ge $((wantWidth - 2)) ] && [ "$DPI_WIDTH" -le $((wantWidth + 2)) ] \
    || fail "at 144 dpi the main window is $DPI_WIDTH px wide, not 1.5 x $clientWidth = $wantWidth"
[ "$DPI_HEIGHT" -ge $((clientHeight * 3 / 2)) ] \
    || fail "at 144 dpi the main window is $DPI_HEIGHT px high, less than 1.5 x its client area's $clientHeight"
drive key --window "$scaled" alt+F4
wait_for 30 "the program to end at 144 dpi" ended
code=0
program_ended || code=$?
[ "$code" -eq 0 ] || fail "the program's exit code at 144 dpi is $code"
w reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null \
    || fail "cannot set 96 dpi again"
note "at 144 dpi the main window is ${DPI_WIDTH}x$DPI_HEIGHT px (${MAIN_WIDTH}x$MAIN_HEIGHT at 96 dpi), shown after $(since "$mark") s"

# --- Silent uninstall ---------------------------------------------------------
mark=$(now)
w msiexec /x "$(to_windows "$msi")" /qn /l*v "$(to_windows "$work/uninstall.log")" \
    || fail "msiexec /x failed (log: $work/uninstall.log)"
for file in "${installedFiles[@]}"; do
    [ ! -e "$programDir/$file" ] || fail "the uninstall left Program Files/Zorvel/$file"
done
! shortcut_there || fail "the uninstall left the Start-menu shortcut"
[ -z "$(zorvel_entries)" ] || fail "the uninstall left the entry in Programs and Features"
[ "$(key_values)" = "$(sorted_expected_key)" ] || fail "the uninstall did not leave the settings key as it was"
note "uninstalled silently in $(since "$mark") s: files, shortcut and entry gone, key left"

# --- An existing key is never touched; a newer version replaces an older one ---
# The bureau's own key: a name changed, one deleted. Installing must leave both so.
w reg add 'HKLM\Software\Talvex\Morindal' /v Name1 /t REG_SZ /d 'Соколов П.Р.' /reg:32 /f >/dev/null \
    || fail "cannot change Name1"
w reg delete 'HKLM\Software\Talvex\Morindal' /v Name4 /reg:32 /f >/dev/null || fail "cannot delete Name4"
bureauKey=$(key_values)
install_msi "$msi" reinstall.log
[ "$(key_values)" = "$bureauKey" ] || fail "installing over an existing key changed it: [$(key_values)]"
note "an existing key is left as the bureau has it"
if [ -n "$newer" ]; then
    newVersion=$(msi_version "$newer")
    install_msi "$newer" upgrade.log
    settled one_entry_at "$newVersion" \
        || fail "after the upgrade one entry named Зорвел at $newVersion was expected; $seen"
    for file in "${installedFiles[@]}"; do
        [ -f "$programDir/$file" ] || fail "the upgrade lost Program Files/Zorvel/$file"
    done
    [ "$(key_values)" = "$bureauKey" ] || fail "the upgrade changed the settings key"
    note "$version then $newVersion: one entry, version $newVersion, key untouched"
    # The older one again is refused, and leaves the newer one as it was.
    if w msiexec /i "$(to_windows "$msi")" /qn /l*v "$(to_windows "$work/downgrade.log")"; then
        fail "installing $version over $newVersion was not refused"
    fi
    settled one_entry_at "$newVersion" \
        || fail "the refused downgrade changed what is installed: $seen (log: $work/downgrade.log)"
    note "installing $version over $newVersion is refused"
else
    part_left_out "no newer installer given: the upgrade is not tried"
fi
note "passed in $(since "$started") s"
