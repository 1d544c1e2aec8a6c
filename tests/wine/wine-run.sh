#!/bin/sh
# Runs one cross-built Windows program under Wine, with the loader of its own
# kind (wine for a 32-bit program, wine64 for a 64-bit one): CTest's emulator
# for the Windows builds (cmake/mingw-w64-i686.cmake and -x86_64.cmake name it).
#
#   wine-run.sh [--path FOLDER]... PROGRAM.exe [ARGUMENTS]...
#
# --path: a folder of this machine whose DLLs the program needs (the Windows
# Qt's bin/), put on the Windows PATH. The Wine prefix is $WINEPREFIX when set
# (scripts/wine-tests.sh makes one for the whole run); otherwise a fresh one in
# a temporary folder, made for this program and deleted afterwards, so that no
# test ever reaches ~/.wine: of the program's kind (WINEARCH win32 for a 32-bit
# program, unless WINEARCH says otherwise) and set to Windows 7, the oldest
# Windows the program runs on.
set -eu

# shellcheck source-path=SCRIPTDIR source=wine-tool.sh
. "$(dirname "$0")/wine-tool.sh"
wineserver=$(wine_tool wineserver) || { echo "wine-run: wineserver is not installed" >&2; exit 1; }

winepath=
while [ "${1-}" = --path ]; do
    # Drive Z: is the machine's root.
    folder=Z:$(printf '%s' "$2" | tr / '\\')
    winepath=${winepath:+$winepath;}$folder
    shift 2
done
[ $# -ge 1 ] || { echo "usage: wine-run.sh [--path FOLDER]... PROGRAM.exe [ARGUMENTS]..." >&2; exit 1; }

# The program's kind, from its PE header: the machine field after the
# signature that the offset at 0x3c points to (332, 0x14c: i386; 34404,
# 0x8664: x86-64).
pe=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
machine=$(od -An -tu2 -j$((${pe:-0} + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')
case $machine in
332) loader=wine kind=win32 ;;
34404) loader=wine64 kind=win64 ;;
*) echo "wine-run: $1 is not a Windows program" >&2; exit 1 ;;
esac
wine=$(wine_tool "$loader") || { echo "wine-run: $loader is not installed" >&2; exit 1; }
[ -z "$winepath" ] || export WINEPATH="$winepath${WINEPATH:+;$WINEPATH}"

# Wine hands no QT_ variable of this machine to a Windows program, only the
# same names with WINE in front: pass CTest's (QT_QPA_PLATFORM=offscreen ...).
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    eval "export WINE$name=\"\$$name\""
done
# A program under Wine has no console, so Qt would send its messages, and
# QtTest its whole log, to the debugger; to stderr and stdout instead.
export WINEQT_FORCE_STDERR_LOGGING=1
# The offscreen platform of the widget tests reads font files itself, from
# one folder (Qt's own by default, which has none): the Liberation faces the
# Linux build draws with instead; fonts-liberation's folder has Sans Narrow too.
if [ -z "${QT_QPA_FONTDIR-}" ]; then
    for fonts in /usr/share/fonts/truetype/liberation /usr/share/fonts/truetype/liberation2; do
        if [ -d "$fonts" ]; then
            export WINEQT_QPA_FONTDIR="Z:$fonts"
            break
        fi
    done
fi
# Wine keeps the user's locale in the prefix's registry and writes it anew
# whenever a program starts under another Unix locale: programs sharing a
# prefix at the same time would read each other's. Every one starts under the
# same locale, whatever the caller's: the Russian one of the experts' machines.
# Wine takes its file names' encoding from it too, so it must exist: where the
# machine has not generated it, it is made from the locale source (package
# locales) into a folder of its own, LOCPATH (scripts/wine-tests.sh makes one
# for the whole run).
made_locale=
if [ "$(LC_ALL=ru_RU.UTF-8 locale charmap 2>/dev/null)" != UTF-8 ]; then
    made_locale=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-wine-locale.XXXXXX")
    if ! localedef -i ru_RU -f UTF-8 "$made_locale/ru_RU.UTF-8" >/dev/null 2>&1; then
        rm -rf "$made_locale"
        echo "wine-run: cannot make the ru_RU.UTF-8 locale (apt-get install locales)" >&2
        exit 1
    fi
    export LOCPATH=$made_locale
fi
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
export WINEARCH="${WINEARCH:-$kind}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No prompt for Mono or Gecko, no menu entries written for the desktop.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"

if [ -n "${WINEPREFIX-}" ]; then
    [ -n "$made_locale" ] || exec "$wine" "$@"
    status=0
    "$wine" "$@" || status=$?
    rm -rf "$made_locale"
    exit "$status"
fi

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-wine-run.XXXXXX")
export WINEPREFIX
status=0
if "$wine" wineboot --init </dev/null >"$WINEPREFIX.log" 2>&1 \
    && "$wine" winecfg /v win7 </dev/null >>"$WINEPREFIX.log" 2>&1; then
    "$wine" "$@" || status=$?
else
    cat "$WINEPREFIX.log" >&2
    echo "wine-run: making a Wine prefix failed" >&2
    status=1
fi
"$wineserver" -k >/dev/null 2>&1 || true
"$wineserver" -w >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX" "$WINEPREFIX.log" ${made_locale:+"$made_locale"}
exit "$status"
