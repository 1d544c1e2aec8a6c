#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The start-up comparison for the Windows build, under Wine: the bare window,
# the one-label window and the program's start-up run, cross-built with the
# same flags as zorvel.exe against the same Windows Qt, started in turn in one
# Wine prefix on an X server of the script's own. A report, not a check: the
# Windows programs' clocks are not this machine's, so only the whole process
# (start to exit after the first paint), CPU time and resident memory are
# compared, and Wine's own start is most of every figure.
#
#   bench/startup/wine_compare.sh [RUNS]      (15 by default)
#
# ZORVEL_WINDOWS_QT picks the Windows program as scripts/wine-tests.sh does:
# 5 (the default, the 32-bit program) or 6 (64-bit).
# Needs what scripts/wine-tests.sh needs (wine64 and 32-bit Wine, the mingw-w64
# compiler, the Windows Qt it builds once) and the native build-bench/
# folder's driver (bench/README.md).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${1:-15}
build=${ZORVEL_WIN_BENCH_BUILD:-$root/build-win-bench}
driver=${ZORVEL_STARTUP_COMPARE:-$root/build-bench/bench/startup/startup_compare}

say() { printf 'wine_compare: %s\n' "$*"; }
fail() {
    say "$*" >&2
    exit 1
}
# shellcheck source-path=SCRIPTDIR source=../../tests/wine/wine-tool.sh
. "$root/tests/wine/wine-tool.sh"
windows_qt=${ZORVEL_WINDOWS_QT:-5}
case $windows_qt in
5) toolchain=mingw-w64-i686.cmake loader=wine qt_options=(-DZORVEL_QT_MAJOR=5) ;;
6) toolchain=mingw-w64-x86_64.cmake loader=wine64
    qt_options=(-DZORVEL_QT_MAJOR=6 -DQT_HOST_PATH=/usr
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) ;;
*) fail "ZORVEL_WINDOWS_QT is 5 or 6, not $windows_qt" ;;
esac
# The prefix is a 64-bit Windows, made by wine64; the programs start under the
# loader of their own kind.
wine64=$(wine_tool wine64) || fail "wine64 is not installed (apt-get install wine64)"
wine=$(wine_tool "$loader") || fail "Wine's $loader is not installed (scripts/setup.sh installs it)"
wineserver=$(wine_tool wineserver) || fail "wineserver is not installed (apt-get install wine64)"
[ -x "$driver" ] || fail "no driver at $driver: build build-bench first (bench/README.md)"
command -v Xvfb >/dev/null || fail "Xvfb is not installed (apt-get install xvfb)"

qt=$("$root/scripts/windows-qt.sh" --qt "$windows_qt" | tail -n 1)
mkdir -p "$build"
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
# Release, as the installer's zorvel.exe is built (scripts/wine-tests.sh).
cmake -S "$root" -B "$build" "${generator[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$qt" "${qt_options[@]}" \
    -DZORVEL_BUILD_TESTS=OFF -DZORVEL_BUILD_BENCH=ON >"$build/configure.log" 2>&1 \
    || { cat "$build/configure.log" >&2; fail "configuring $build failed"; }
cmake --build "$build" --target startup_minimal startup_zorvel >/dev/null \
    || fail "building the Windows start-up programs failed"

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-wine-bench.XXXXXX")
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The Windows Qt's DLLs, found as the installer's copies next to zorvel.exe are.
export WINEPATH="Z:$(printf '%s' "$qt/bin" | tr / '\\')"
xvfb=
locale_dir=
cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$WINEPREFIX" ${locale_dir:+"$locale_dir"}
}
trap cleanup EXIT

# The experts' locale; made for the run where the machine has not generated it.
if [ "$(LC_ALL=ru_RU.UTF-8 locale charmap 2>/dev/null)" != UTF-8 ]; then
    locale_dir=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-wine-locale.XXXXXX")
    localedef -i ru_RU -f UTF-8 "$locale_dir/ru_RU.UTF-8" >/dev/null 2>&1 \
        || fail "cannot make the ru_RU.UTF-8 locale (apt-get install locales)"
    export LOCPATH=$locale_dir
fi
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 2>/dev/null

display=
for number in $(seq 140 199); do
    if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
        display=:$number
        break
    fi
done
[ -n "$display" ] || fail "no free X display number"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
export DISPLAY=$display

# One server for the whole run, as the experts' session keeps Windows running.
"$wineserver" -p
{ "$wine64" wineboot --init && "$wine64" winecfg /v win7; } </dev/null >"$WINEPREFIX.boot.log" 2>&1 \
    || { cat "$WINEPREFIX.boot.log" >&2; fail "making the Wine prefix failed"; }
rm -f "$WINEPREFIX.boot.log"

say "Windows Qt $qt; $runs runs each; load $(cut -d' ' -f1-3 /proc/loadavg)"
"$driver" --runs "$runs" --bus none --wrapper "$wine" \
    --minimal "$build/startup_minimal.exe" --zorvel "$build/startup_zorvel.exe"
