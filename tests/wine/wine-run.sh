#!/bin/sh
# Runs one cross-built Windows program under wine64: CTest's emulator for the
# Windows build (cmake/mingw-w64-x86_64.cmake names it).
#
#   wine-run.sh [--path FOLDER]... PROGRAM.exe [ARGUMENTS]...
#
# --path: a folder of this machine whose DLLs the program needs (the Windows
# Qt's bin/), put on the Windows PATH. The Wine prefix is $WINEPREFIX when set
# (scripts/wine-tests.sh makes one for the whole run); otherwise a fresh one in
# a temporary folder, made for this program and deleted afterwards, so that no
# test ever reaches ~/.wine.
set -eu

# shellcheck source-path=SCRIPTDIR source=wine-tool.sh
. "$(dirname "$0")/wine-tool.sh"
wine=$(wine_tool wine64) || { echo "wine-run: wine64 is not installed" >&2; exit 1; }
wineserver=$(wine_tool wineserver) || { echo "wine-run: wineserver is not installed" >&2; exit 1; }

winepath=
while [ "${1-}" = --path ]; do
    # Drive Z: is the machine's root.
    folder=Z:$(printf '%s' "$2" | tr / '\\')
    winepath=${winepath:+$winepath;}$folder
    shift 2
done
[ $# -ge 1 ] || { echo "usage: wine-run.sh [--path FOLDER]... PROGRAM.exe [ARGUMENTS]..." >&2; exit 1; }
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
export WINEARCH=win64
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
if "$wine" wineboot --init </dev/null >"$WINEPREFIX.log" 2>&1; then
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
