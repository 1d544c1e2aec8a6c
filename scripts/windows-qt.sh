#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Qt that the Windows program is built against: the qt6-base source
# package of the host's own Qt version, fetched from the Debian archive this
# machine already uses, cross-built with cmake/mingw-w64-x86_64.cmake, and
# installed into a cache folder outside the repository. A second run with the
# same version and options finds it there and builds nothing.
#
#   scripts/windows-qt.sh                 # prints the install folder on its last line
#   scripts/windows-qt.sh --print-prefix  # only prints where it is or would be
#
# Only what the program and its tests need is built: Core, Gui, Widgets,
# PrintSupport and Test, the platform plug-ins qwindows (the program) and
# qoffscreen (tests), the style qwindowsvistastyle. Qt's Russian translation
# qtbase_ru.qm is copied from the host (the .qm format is the same everywhere).
# The host's Qt tools (moc, rcc, uic) serve the cross build.
#
# ZORVEL_QT_CACHE: cache folder (default /var/cache/zorvel);
# ZORVEL_JOBS: parallel compile jobs (default: all processors).
# Needs: dpkg-dev, cmake, ninja-build, g++-mingw-w64-x86-64-posix,
# qt6-base-dev, qt6-base-dev-tools, qt6-translations-l10n.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${ZORVEL_QT_CACHE:-/var/cache/zorvel}
jobs=${ZORVEL_JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64-x86_64.cmake

say() { printf 'windows-qt: %s\n' "$*" >&2; }
fail() {
    say "$*"
    exit 1
}
now() { date +%s; }

for tool in cmake ninja dpkg-source x86_64-w64-mingw32-g++-posix; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null) \
    || fail "qt6-base-dev-tools is not installed: its version is the one to build"
[ -d /usr/lib/x86_64-linux-gnu/cmake/Qt6CoreTools ] \
    || fail "the host's Qt CMake packages are missing (apt-get install qt6-base-dev)"
host_qm=/usr/share/qt6/translations/qtbase_ru.qm
[ -f "$host_qm" ] || fail "$host_qm is missing (apt-get install qt6-translations-l10n)"

# Everything that decides what gets built. Its hash names the install folder,
# so a change here, in the compiler or in the toolchain's settings builds
# afresh beside the old one.
options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DQT_BUILD_MANUAL_TESTS=OFF
    # Not used by the program.
    -DFEATURE_network=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    # Debian's repacked source has no wintab, which tablet events need.
    -DFEATURE_tabletevent=OFF
    # OpenGL stays on: the Windows platform plug-in of 6.4 does not compile
    # without it, and it comes out as dynamic OpenGL, which needs nothing at
    # run time. Image format plug-ins are left out: the program's pictures are
    # BMP and PNG, which QtGui reads itself. (direct2d stays on: without it
    # 6.4's Windows plug-in fails to link, wanting the DirectWrite font
    # database that Gui then leaves out.)
    -DFEATURE_jpeg=OFF
    -DFEATURE_gif=OFF
    -DFEATURE_ico=OFF
    # Bundled third-party code, never anything of the cross tree or the host.
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
)
# The toolchain counts by what reaches the compiler and the linker, not by its
# comments or its test emulator.
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
key=$( {
    printf '%s\n' "$version" "$compiler" "${options[@]}"
    grep -E '^[[:space:]]*(set|list)\(CMAKE_(SYSTEM_|C_COMPILER|CXX_COMPILER|RC_COMPILER|[A-Z]+_LINKER_FLAGS|FIND_ROOT)' "$toolchain"
} | sha256sum | cut -c1-12)
prefix=$cache/qt-$version-$key
if [ "${1-}" = --print-prefix ]; then
    echo "$prefix"
    exit 0
fi

if [ -f "$prefix/.zorvel-complete" ]; then
    say "cached: Qt $version for Windows in $prefix"
    echo "$prefix"
    exit 0
fi
say "Qt $version for Windows is not in $cache; building it into $prefix"
started=$(now)
mkdir -p "$cache"
work=$cache/work-$version-$key
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/archives/partial" "$work/apt/parts"

# Stage 1: the source. A deb-src copy of this machine's own Debian source list,
# read through an apt state folder of its own, so the machine's apt is left as
# it was. apt-get source checks every file against the signed Sources index.
say "stage 1/4: fetching the source package qt6-base $version"
found=0
shopt -s nullglob
for list in /etc/apt/sources.list.d/*.sources; do
    # deb822 entries: the same URIs, suites and keys, for source packages.
    sed -E 's/^Types:.*/Types: deb-src/' "$list" >"$work/apt/parts/$(basename "$list")"
    found=1
done
: >"$work/apt/sources.list"
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    if grep -Eq '^[[:space:]]*deb[[:space:]]' "$list"; then
        sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$list" >>"$work/apt/sources.list"
        found=1
    fi
done
shopt -u nullglob
[ "$found" = 1 ] || fail "this machine has no Debian source list to derive deb-src entries from"
apt_private=(
    -o Dir::Etc::SourceList="$work/apt/sources.list"
    -o Dir::Etc::SourceParts="$work/apt/parts"
    -o Dir::State::Lists="$work/apt/lists"
    -o Dir::State::Status=/var/lib/dpkg/status
    -o Dir::Cache="$work/apt"
    -o Dir::Cache::pkgcache=
    -o Dir::Cache::srcpkgcache=
    -o APT::Sandbox::User=root
)
if ! apt-get "${apt_private[@]}" -q --error-on=any update >"$work/apt-update.log" 2>&1; then
    cat "$work/apt-update.log" >&2
    fail "cannot read the source indexes of this machine's Debian archive (is it reachable?)"
fi
mkdir -p "$work/src"
if ! (cd "$work/src" && apt-get "${apt_private[@]}" -q source "qt6-base=$version") \
    >"$work/apt-source.log" 2>&1; then
    cat "$work/apt-source.log" >&2
    fail "cannot fetch or unpack the source package qt6-base $version from this machine's Debian archive"
fi
source_dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
[ -n "$source_dir" ] && [ -f "$source_dir/CMakeLists.txt" ] \
    || fail "the unpacked source package has no CMakeLists.txt"
say "source: $(cd "$work/src" && ls -- *.dsc), checked by apt against the archive's signed index"

# Stage 2: configure.
say "stage 2/4: configuring (log: $work/configure.log)"
build=$work/build
if ! cmake -S "$source_dir" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${options[@]}" >"$work/configure.log" 2>&1; then
    tail -n 60 "$work/configure.log" >&2
    fail "configuring Qt failed (whole log: $work/configure.log)"
fi

# Stage 3: build. Ninja's own counter [done/total] goes to standard error (the
# last line of standard output is the prefix for the caller), a line at every
# twentieth of the build rather than one per file. The compiler's own output,
# some twelve thousand lines of warnings from Qt's headers under mingw-w64, goes
# to the build log, whose end is shown when the build fails.
say "stage 3/4: building with $jobs jobs (log: $work/build.log)"
if ! cmake --build "$build" -j "$jobs" 2>&1 | LC_ALL=C awk -v keep="$work/build.log" '
    { print >keep }
    /^\[[0-9]+\/[0-9]+\] / {
        split(substr($1, 2, length($1) - 2), n, "/")
        step = int(n[1] * 20 / n[2])
        if (step > shown) { shown = step; print "windows-qt: " $1; fflush() }
    }' >&2; then
    tail -n 60 "$work/build.log" >&2
    fail "building Qt failed (whole log: $work/build.log)"
fi

# Stage 4: install, then Qt's Russian translation beside it.
say "stage 4/4: installing into $prefix"
rm -rf "$prefix"
if ! cmake --install "$build" >"$work/install.log" 2>&1; then
    tail -n 40 "$work/install.log" >&2
    fail "installing Qt failed (whole log: $work/install.log)"
fi
mkdir -p "$prefix/translations"
cp "$host_qm" "$prefix/translations/"
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport Qt6Test; do
    [ -f "$prefix/bin/$dll.dll" ] || fail "$dll.dll was not installed"
done
for plugin in platforms/qwindows platforms/qoffscreen styles/qwindowsvistastyle; do
    [ -f "$prefix/plugins/$plugin.dll" ] || fail "$plugin.dll was not installed"
done
# No DLL of the mingw tree may be needed at run time (see the toolchain file).
for dll in "$prefix"/bin/*.dll "$prefix"/plugins/*/*.dll; do
    if x86_64-w64-mingw32-objdump -p "$dll" \
        | grep -Eiq 'DLL Name: (libstdc\+\+|libgcc_s|libwinpthread)'; then
        fail "$(basename "$dll") needs a DLL of the mingw runtime"
    fi
done
touch "$prefix/.zorvel-complete"
rm -rf "$work"
say "done in $(($(now) - started)) s, $(du -sh "$prefix" | cut -f1) installed"
echo "$prefix"
