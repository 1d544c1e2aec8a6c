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

wine_tool() {
    command -v "$1" 2>/dev/null && return
    [ -x "/usr/lib/wine/$1" ] && echo "/usr/lib/wine/$1"
}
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
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No prompt for Mono or Gecko, no menu entries written for the desktop.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"

if [ -n "${WINEPREFIX-}" ]; then
    exec "$wine" "$@"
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
rm -rf "$WINEPREFIX" "$WINEPREFIX.log"
exit "$status"
