#!/usr/bin/env bash
# Cross-builds the Qt-free libraries (core and the settings key) and their tests
# for 64-bit Windows with mingw-w64, then runs every one of those tests under
# Wine, in a Wine prefix of its own that is made fresh and deleted afterwards.
# Exits non-zero when the build or any test fails.
#
#   scripts/wine-tests.sh
#
# ZORVEL_WIN_BUILD: build folder (default build-win/ in the repository);
# ZORVEL_JOBS: parallel compile jobs (default 8).
# Needs: g++-mingw-w64-x86-64-posix, wine64, cmake (ninja-build if present).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZORVEL_WIN_BUILD:-$root/build-win}
jobs=${ZORVEL_JOBS:-8}

say() { printf 'wine-tests: %s\n' "$*"; }
fail() {
    say "$*" >&2
    exit 1
}

# Debian's wine64 keeps its loader and server out of the PATH.
wine_tool() {
    command -v "$1" 2>/dev/null && return
    [ -x "/usr/lib/wine/$1" ] && echo "/usr/lib/wine/$1"
}
wine=$(wine_tool wine64) || fail "wine64 is not installed (apt-get install wine64)"
wineserver=$(wine_tool wineserver) || fail "wineserver is not installed (apt-get install wine64)"
command -v x86_64-w64-mingw32-g++-posix >/dev/null \
    || fail "the cross compiler is not installed (apt-get install g++-mingw-w64-x86-64-posix)"

# Headless and quiet: no X server, no prompt to install Mono or Gecko, no menu
# entries written for the desktop, no debug chatter.
unset DISPLAY WAYLAND_DISPLAY
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-wine.XXXXXX")
export WINEPREFIX
mkdir -p "$build"
boot_log=$build/wineboot.log
boot_time=$build/wineboot.seconds

cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

# One server for the whole run, kept alive between test programs, so each test
# does not pay for starting it again. The prefix is made while the compiler runs.
"$wineserver" -p
(
    started=$(now)
    "$wine" wineboot --init </dev/null >"$boot_log" 2>&1
    since "$started" >"$boot_time"
) &
boot=$!

started=$(now)
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" \
    -DZORVEL_WITH_QT=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >"$build/configure.log" 2>&1 \
    || { cat "$build/configure.log" >&2; fail "configuring the cross build failed"; }
cmake --build "$build" -j "$jobs"
build_seconds=$(since "$started")

wait "$boot" || { cat "$boot_log" >&2; fail "making the Wine prefix failed"; }
[ -d "$WINEPREFIX/drive_c/windows/system32" ] || { cat "$boot_log" >&2; fail "the Wine prefix is incomplete"; }

# CTest's own summary closes the output, with the time the tests took.
say "cross build ${build_seconds} s, Wine prefix $(cat "$boot_time") s (made during the build)"
ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 300 </dev/null
