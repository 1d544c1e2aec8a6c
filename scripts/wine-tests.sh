#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Everything of the Windows program that can be tried on Debian, under Wine:
#
# 1. the Qt-free libraries (core and the settings key) cross-built alone with
#    mingw-w64, and their tests;
# 2. the Windows Qt (scripts/windows-qt.sh: built once, then found in its
#    cache), the whole program and its tests cross-built against it, the tests
#    run under Wine against the registry back end (the main window, the print
#    command, the report page, the preview and the page file, on the offscreen
#    platform);
# 3. the installer (packaging/windows/build-msi.sh) and the installed program
#    driven end to end (tests/wine/installed.sh).
#
# The unit tests share one Wine prefix, made fresh in a temporary folder while
# the compiler runs and deleted afterwards, and one ru_RU.UTF-8 locale made
# beside it where the machine has none; the end-to-end test makes its own.
# Exits non-zero when a build or any test fails.
#
#   scripts/wine-tests.sh
#
# ZORVEL_WINDOWS_PROGRAM=0: step 1 only (the default, 1, runs all three); a
# failure where every test is required (ZORVEL_REQUIRE_ALL, as .ci/run sets),
# as is the installed program's test reporting itself skipped.
#
# ZORVEL_WINDOWS_QT: the Qt of the Windows program, 5 (the default: the one
# Windows program, 32-bit, for Windows 7 SP1 to 11) or 6 (64-bit, Windows 10
# and 11 only); the architecture, the cross compiler, the toolchain file and
# Wine's loader follow from it.
# ZORVEL_WIN_BUILD: build folder of step 1 (default build-win/ in the
# repository); ZORVEL_WIN_QT_BUILD: of steps 2 and 3 (default build-win-qt/);
# ZORVEL_LINUX_PROGRAM: the Linux build's zorvel, whose printed page the
# Windows one is measured against (without it the positions are not compared);
# ZORVEL_JOBS: parallel compile jobs (default: all processors).
# Needs what scripts/setup.sh installs: g++-mingw-w64-i686-posix (for Qt 6:
# g++-mingw-w64-x86-64-posix), wine64 and wine32:i386,
# dpkg-dev, msitools, wixl, locales, xvfb, xdotool, xclip, poppler-utils,
# python3, cups, cups-client, printer-driver-cups-pdf. The installed-program
# test also takes screenshots where ImageMagick's import is there; setup.sh
# does not install it, and without it there are none.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZORVEL_WIN_BUILD:-$root/build-win}
qt_build=${ZORVEL_WIN_QT_BUILD:-$root/build-win-qt}
jobs=${ZORVEL_JOBS:-$(nproc)}
windows_qt=${ZORVEL_WINDOWS_QT:-5}
case $windows_qt in
5) triple=i686-w64-mingw32 loader=wine qt_options=(-DZORVEL_QT_MAJOR=5) ;;
6) triple=x86_64-w64-mingw32 loader=wine64
    qt_options=(-DZORVEL_QT_MAJOR=6 -DQT_HOST_PATH=/usr
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) ;;
*) printf 'wine-tests: ZORVEL_WINDOWS_QT is 5 or 6, not %s\n' "$windows_qt" >&2
    exit 2 ;;
esac
toolchain=$root/cmake/mingw-w64-${triple%%-*}.cmake

# every_test_required, as the tests have it.
# shellcheck source-path=SCRIPTDIR source=../tests/support/testscript.sh
. "$root/tests/support/testscript.sh"
say() { printf 'wine-tests: %s\n' "$*"; }
fail() {
    say "$*" >&2
    exit 1
}

# Debian's wine64 keeps its loader and server out of the PATH.
# shellcheck source-path=SCRIPTDIR source=../tests/wine/wine-tool.sh
. "$root/tests/wine/wine-tool.sh"
# shellcheck source=../tests/support/jobs.sh
. "$root/tests/support/jobs.sh"
# The tests' prefix is a 64-bit Windows, made by wine64; the programs run
# under the loader of their kind (tests/wine/wine-run.sh), the 32-bit one in
# its 32-bit part.
wine=$(wine_tool wine64) || fail "wine64 is not installed (apt-get install wine64)"
wine_tool "$loader" >/dev/null || fail "Wine's $loader is not installed (scripts/setup.sh installs it)"
wineserver=$(wine_tool wineserver) || fail "wineserver is not installed (apt-get install wine64)"
command -v "$triple-g++-posix" >/dev/null \
    || fail "the cross compiler $triple-g++-posix is not installed (scripts/setup.sh installs it)"

# Headless and quiet: no X server, no prompt to install Mono or Gecko, no menu
# entries written for the desktop, no debug chatter.
unset DISPLAY WAYLAND_DISPLAY
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-wine.XXXXXX")
export WINEPREFIX
locale_dir=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-wine-locale.XXXXXX")
mkdir -p "$build" "$qt_build"
boot_log=$build/wineboot.log
boot_time=$build/wineboot.seconds

cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX" "$locale_dir"
}
trap cleanup EXIT

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

# The Russian locale every test program starts under (tests/wine/wine-run.sh),
# made once for the run where the machine has not generated it.
if [ "$(LC_ALL=ru_RU.UTF-8 locale charmap 2>/dev/null)" != UTF-8 ]; then
    localedef -i ru_RU -f UTF-8 "$locale_dir/ru_RU.UTF-8" >"$locale_dir/localedef.log" 2>&1 \
        || { cat "$locale_dir/localedef.log" >&2; fail "cannot make the ru_RU.UTF-8 locale (apt-get install locales)"; }
    export LOCPATH=$locale_dir
fi

# One server for the whole run, kept alive between test programs, so each test
# does not pay for starting it again. The prefix is made while the compiler runs,
# under the tests' locale: the prefix keeps the user's number and date formats
# from the locale it was made under, and test programs starting together under
# another one would read those before the first of them had rewritten them.
"$wineserver" -p
make_prefix() {
    local started
    started=$(now)
    LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 "$wine" wineboot --init </dev/null >"$boot_log" 2>&1 \
        || return
    # Windows 7, the oldest the program runs on, whatever Wine's own default.
    "$wine" winecfg /v win7 </dev/null >>"$boot_log" 2>&1 || return
    since "$started" >"$boot_time"
}
start_job "$build/wineboot.status" make_prefix

# configure FOLDER OPTIONS...: Ninja where there is one, the toolchain file.
configure() {
    local folder=$1 generator=()
    shift
    if [ ! -f "$folder/CMakeCache.txt" ] && command -v ninja >/dev/null; then
        generator=(-G Ninja)
    fi
    cmake -S "$root" -B "$folder" "${generator[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" "$@" >"$folder/configure.log" 2>&1 \
        || { cat "$folder/configure.log" >&2; fail "configuring the cross build in $folder failed"; }
}

status=0

# --- 1. The Qt-free libraries -------------------------------------------------
started=$(now)
configure "$build" -DZORVEL_WITH_QT=OFF
cmake --build "$build" -j "$jobs"
build_seconds=$(since "$started")

job_status "$build/wineboot.status" || { cat "$boot_log" >&2; fail "making the Wine prefix failed"; }
[ -d "$WINEPREFIX/drive_c/windows/system32" ] || { cat "$boot_log" >&2; fail "the Wine prefix is incomplete"; }

say "Qt-free cross build ${build_seconds} s, Wine prefix $(cat "$boot_time") s (made during the build)"
ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 300 -j "$jobs" </dev/null \
    || status=1

if [ "${ZORVEL_WINDOWS_PROGRAM:-1}" = 0 ]; then
    if every_test_required; then
        say "FAILED: required but skipped: the whole program for Windows (ZORVEL_WINDOWS_PROGRAM=0)" >&2
        exit 1
    fi
    say "the whole program for Windows is not tried (ZORVEL_WINDOWS_PROGRAM=0)"
    exit "$status"
fi

# --- 2. The Windows Qt, the whole program and its tests ------------------------
started=$(now)
qt=$("$root/scripts/windows-qt.sh" --qt "$windows_qt" | tail -n 1)
say "Windows Qt $windows_qt ready in $(since "$started") s: $qt"

started=$(now)
linux_program=()
if [ -n "${ZORVEL_LINUX_PROGRAM-}" ]; then
    linux_program=(-DZORVEL_LINUX_PROGRAM="$(realpath "$ZORVEL_LINUX_PROGRAM")")
fi
configure "$qt_build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$qt" \
    "${qt_options[@]}" "${linux_program[@]}"
cmake --build "$qt_build" -j "$jobs"
say "whole cross build $(since "$started") s"

# --- 3. The installer and the installed program ---------------------------------
# Registered in CTest (tests/wine/CMakeLists.txt), they run with the rest;
# otherwise here, after it.
ctest --test-dir "$qt_build" --output-on-failure --no-tests=error --timeout 300 -j "$jobs" </dev/null \
    || status=1
# (Read whole first: grep -q would stop ctest with SIGPIPE, failing the pipe.)
# The listing names the test's fixture (msi) too, so look for the test itself.
registered=$(ctest --test-dir "$qt_build" -N -R '^wine_installed$')
if ! grep -Eq '^ *Test +#[0-9]+: wine_installed$' <<<"$registered"; then
    started=$(now)
    version=$(sed -n 's/^project(Zorvel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
    IFS=. read -r major minor patch <<<"$version"
    next=$major.$minor.$((patch + 1))
    msi_dir=$qt_build/msi
    cmake --install "$qt_build" --prefix "$msi_dir/tree" >/dev/null
    msi=$("$root/packaging/windows/build-msi.sh" "$msi_dir/tree" "$qt" "$version" "$msi_dir" | tail -n 1)
    newer=$("$root/packaging/windows/build-msi.sh" "$msi_dir/tree" "$qt" "$next" "$msi_dir" | tail -n 1)
    reference=()
    [ -z "${ZORVEL_LINUX_PROGRAM-}" ] || reference=(--linux "$ZORVEL_LINUX_PROGRAM")
    e2e=0
    "$root/tests/wine/installed.sh" "$msi" "${reference[@]}" --newer "$newer" </dev/null || e2e=$?
    case $e2e in
    0) say "installer and installed program: passed in $(since "$started") s" ;;
    77) say "installer and installed program: skipped (see above)"
        ! every_test_required || status=1 ;;
    *) status=1 ;;
    esac
fi
exit "$status"
