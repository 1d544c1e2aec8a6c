#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Qt that the Windows program is built against, from the Debian
# source package of the host's own Qt version, fetched from the Debian archive
# this machine already uses, and installs it into a cache folder outside the
# repository. A second run with the same version and options finds it there
# and builds nothing.
#
#   scripts/windows-qt.sh                 # Qt 5 for 32-bit Windows; prints the install folder on its last line
#   scripts/windows-qt.sh --qt 6          # Qt 6 for 64-bit Windows
#   scripts/windows-qt.sh --print-prefix  # only prints where it is or would be (with --qt as above)
#
# --qt 5 (the default): qtbase-opensource-src at the version of the host's
#   qtbase5-dev (installed, or else apt's candidate), with Debian's patches,
#   for i686 (Windows 7 SP1 to 11), built by its own configure with the posix
#   flavour of i686-w64-mingw32-g++. Qt 5 builds its own host tools (qmake,
#   moc, rcc, uic) into the prefix's bin/, beside the DLLs; lib/cmake/Qt5*
#   serve find_package(Qt5) with cmake/mingw-w64-i686.cmake.
# --qt 6: qt6-base at the version of the host's qt6-base-dev-tools, for x86_64,
#   cross-built with cmake/mingw-w64-x86_64.cmake; the host's Qt tools serve it.
# The architecture follows from the Qt: Qt 5 is the 32-bit build, Qt 6 the
# 64-bit one (Qt 6 has no 32-bit Windows target).
#
# Only what the program and its tests need is built: Core, Gui, Widgets,
# PrintSupport and Test, the platform plug-ins qwindows (the program) and
# qoffscreen (tests), the style qwindowsvistastyle. Qt's Russian translation
# qtbase_ru.qm is copied from the host's translations of the same Qt major
# version (the .qm format is the same everywhere). No DLL needs a DLL of the
# mingw runtime: libgcc, libstdc++ and winpthread are linked into each one.
#
# ZORVEL_QT_CACHE: cache folder (default /var/cache/zorvel);
# ZORVEL_JOBS: parallel compile jobs (default: all processors).
# Needs: dpkg-dev, make, g++ and, for Qt 5, g++-mingw-w64-i686-posix and
# qttranslations5-l10n; for Qt 6, cmake, ninja-build,
# g++-mingw-w64-x86-64-posix, qt6-base-dev, qt6-base-dev-tools,
# qt6-translations-l10n.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${ZORVEL_QT_CACHE:-/var/cache/zorvel}
jobs=${ZORVEL_JOBS:-$(nproc)}

say() { printf 'windows-qt: %s\n' "$*" >&2; }
fail() {
    say "$*"
    exit 1
}
usage() {
    say "usage: scripts/windows-qt.sh [--qt 5|6] [--print-prefix]"
    exit 2
}
now() { date +%s; }

major=5
print_prefix=0
while [ $# -gt 0 ]; do
    case $1 in
        --qt)
            [ $# -ge 2 ] || usage
            major=$2
            shift 2
            ;;
        --qt=*)
            major=${1#--qt=}
            shift
            ;;
        --print-prefix)
            print_prefix=1
            shift
            ;;
        *) usage ;;
    esac
done

# The host's version of a Debian package: the installed one, or else the one
# apt would install.
host_version() {
    local status
    status=$(dpkg-query -W -f='${db:Status-Abbrev}|${Version}' "$1" 2>/dev/null) || status=
    case $status in
        ii*) echo "${status#*|}" ;;
        *) apt-cache policy "$1" 2>/dev/null | sed -n 's/^[[:space:]]*Candidate: //p' | grep -v '^(none)$' ;;
    esac
}

case $major in
    5)
        arch=i686
        package=qtbase-opensource-src
        triple=i686-w64-mingw32
        for tool in make g++ strip dpkg-source $triple-gcc-posix $triple-g++-posix $triple-objdump; do
            command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
        done
        version=$(host_version qtbase5-dev) \
            || fail "apt knows no qtbase5-dev: its version is the one to build"
        host_qm=/usr/share/qt5/translations/qtbase_ru.qm
        [ -f "$host_qm" ] || fail "$host_qm is missing (apt-get install qttranslations5-l10n)"
        options=(
            -opensource -confirm-license
            -release -shared
            -xplatform win32-g++
            # win32-g++ runs $${CROSS_COMPILE}g++, which is whichever flavour
            # the alternatives name; a folder of links first on the PATH
            # makes it the posix one (std::thread and std::mutex work, as the
            # program and GoogleTest expect), see below.
            -device-option "CROSS_COMPILE=$triple-"
            -nomake examples -nomake tests
            # -static-runtime is for static builds only: the same flags by
            # hand, so that no DLL or plug-in wants libgcc_s_dw2-1,
            # libstdc++-6 or libwinpthread-1. configure puts them into the
            # target's build alone, not into the host tools'.
            "QMAKE_LFLAGS+=-static -static-libgcc -static-libstdc++"
            # Not used by the program.
            -no-feature-network
            -no-feature-sql
            -no-feature-xml
            -no-feature-concurrent
            -no-dbus
            -no-vulkan
            # No OpenGL: nothing of the program draws with it, Widgets and
            # PrintSupport do without it, and it spares building ANGLE.
            -no-opengl
            # The Direct2D platform plug-in is a second one the program does
            # not load; qwindows keeps DirectWrite.
            -no-direct2d
            # Debian's repacked source has no wintab, which tablet events need.
            -no-feature-tabletevent
            # The program's pictures are BMP and PNG, which QtGui reads itself.
            -no-gif -no-ico -no-libjpeg
            -no-icu
            # Bundled third-party code, never anything of the cross tree or the host.
            -qt-zlib -qt-libpng -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion
        )
        # The compiler's own version reads "12-posix" whatever Debian release
        # of it is installed: its packages' versions, with the headers and
        # import libraries and binutils, and the host compiler of the tools.
        compiler=$(
            $triple-g++-posix --version | head -n1
            dpkg-query -W g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686 2>/dev/null || true
            g++ -dumpfullversion
        )
        # The toolchain file plays no part in Qt 5's own build: the mkspec,
        # CROSS_COMPILE and the link flags above do, and they are options.
        toolchain_lines=
        ;;
    6)
        arch=x86_64
        package=qt6-base
        triple=x86_64-w64-mingw32
        toolchain=$root/cmake/mingw-w64-x86_64.cmake
        for tool in cmake ninja dpkg-source $triple-g++-posix; do
            command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
        done
        version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null) \
            || fail "qt6-base-dev-tools is not installed: its version is the one to build"
        [ -d /usr/lib/x86_64-linux-gnu/cmake/Qt6CoreTools ] \
            || fail "the host's Qt CMake packages are missing (apt-get install qt6-base-dev)"
        host_qm=/usr/share/qt6/translations/qtbase_ru.qm
        [ -f "$host_qm" ] || fail "$host_qm is missing (apt-get install qt6-translations-l10n)"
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
        compiler=$($triple-g++-posix -dumpfullversion)
        # The toolchain counts by what reaches the compiler and the linker, not
        # by its comments or its test emulator.
        toolchain_lines=$(grep -E '^[[:space:]]*(set|list)\(CMAKE_(SYSTEM_|C_COMPILER|CXX_COMPILER|RC_COMPILER|[A-Z]+_LINKER_FLAGS|FIND_ROOT)' "$toolchain")
        ;;
    *) usage ;;
esac
[ -n "$version" ] || fail "apt knows no version of the Qt $major to build"

# Everything that decides what gets built. Its hash names the install folder,
# so a change to the options, the compiler or the toolchain's settings builds
# afresh beside the old one. (Qt 6's inputs are hashed as they always were, so
# the Qt 6 already in the cache stays found.)
key=$( {
    printf '%s\n' "$version" "$compiler" "${options[@]}"
    [ -z "$toolchain_lines" ] || printf '%s\n' "$toolchain_lines"
} | sha256sum | cut -c1-12)
prefix=$cache/qt-$version-$key
if [ "$print_prefix" = 1 ]; then
    echo "$prefix"
    exit 0
fi

if [ -f "$prefix/.zorvel-complete" ]; then
    say "cached: Qt $version for Windows ($arch) in $prefix"
    echo "$prefix"
    exit 0
fi
say "Qt $version for Windows ($arch) is not in $cache; building it into $prefix"
started=$(now)
mkdir -p "$cache"
work=$cache/work-$version-$key
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/archives/partial" "$work/apt/parts"

# Stage 1: the source. A deb-src copy of this machine's own Debian source list,
# read through an apt state folder of its own, so the machine's apt is left as
# it was. apt-get source checks every file against the signed Sources index and
# applies Debian's patches.
say "stage 1/4: fetching the source package $package $version"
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
if ! (cd "$work/src" && apt-get "${apt_private[@]}" -q source "$package=$version") \
    >"$work/apt-source.log" 2>&1; then
    cat "$work/apt-source.log" >&2
    fail "cannot fetch or unpack the source package $package $version from this machine's Debian archive"
fi
source_dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n1)
case $major in
    5) top=configure ;;
    6) top=CMakeLists.txt ;;
esac
{ [ -n "$source_dir" ] && [ -f "$source_dir/$top" ]; } \
    || fail "the unpacked source package has no $top"
say "source: $(cd "$work/src" && ls -- *.dsc), checked by apt against the archive's signed index"

build=$work/build
if [ "$major" = 5 ]; then
    # The posix flavour under the names win32-g++ calls, for this build only.
    mkdir -p "$work/bin"
    for tool in gcc g++; do
        ln -s "$(command -v $triple-$tool-posix)" "$work/bin/$triple-$tool"
    done
    export PATH=$work/bin:$PATH
    [ "$($triple-g++ -v 2>&1 | sed -n 's/^Thread model: //p')" = posix ] \
        || fail "$triple-g++ on the build's PATH is not the posix flavour"

    say "stage 2/4: configuring (log: $work/configure.log)"
    mkdir -p "$build"
    if ! (cd "$build" && "$source_dir/configure" -prefix "$prefix" "${options[@]}") \
        >"$work/configure.log" 2>&1; then
        tail -n 60 "$work/configure.log" >&2
        fail "configuring Qt failed (whole log: $work/configure.log)"
    fi

    # Stage 3: build. qmake's Makefiles call one make per folder and know no
    # total, so a line says which library, plug-in or tool is begun, with the
    # seconds since the start; everything make and the compiler say goes to
    # the build log, whose end is shown when the build fails.
    say "stage 3/4: building with $jobs jobs (log: $work/build.log)"
    if ! make -C "$build" -j "$jobs" 2>&1 | LC_ALL=C awk -v keep="$work/build.log" \
        -v top="$build/" -v started="$started" '
        { print >keep }
        /Entering directory/ {
            dir = $0
            sub(/^.*Entering directory ./, "", dir)
            sub(/.$/, "", dir)
            if (index(dir, top) != 1) next
            dir = substr(dir, length(top) + 1)
            # src/<module>, src/plugins/<kind>/<plug-in>, src/tools/<tool>,
            # src/3rdparty/<code>; not the folders within or between them.
            n = split(dir, part, "/")
            depth = part[2] == "plugins" ? 4 : part[2] ~ /^(tools|3rdparty)$/ ? 3 : 2
            if (part[1] != "src" || n != depth) next
            if (dir in seen) next
            seen[dir] = 1
            printf "windows-qt: [%d s] %s\n", systime() - started, dir
            fflush()
        }' >&2; then
        tail -n 60 "$work/build.log" >&2
        fail "building Qt failed (whole log: $work/build.log)"
    fi

    say "stage 4/4: installing into $prefix"
    rm -rf "$prefix"
    if ! make -C "$build" -j "$jobs" install >"$work/install.log" 2>&1; then
        tail -n 40 "$work/install.log" >&2
        fail "installing Qt failed (whole log: $work/install.log)"
    fi
    # configure links qmake with its debug information, 25 of its 28 MB.
    strip "$prefix/bin/qmake"
    modules=(Core Gui Widgets PrintSupport Test)
    dll_prefix=Qt5
    for module in "${modules[@]}"; do
        [ -f "$prefix/lib/cmake/Qt5$module/Qt5${module}Config.cmake" ] \
            || fail "the CMake package Qt5$module was not installed"
    done
else
    say "stage 2/4: configuring (log: $work/configure.log)"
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

    say "stage 4/4: installing into $prefix"
    rm -rf "$prefix"
    if ! cmake --install "$build" >"$work/install.log" 2>&1; then
        tail -n 40 "$work/install.log" >&2
        fail "installing Qt failed (whole log: $work/install.log)"
    fi
    modules=(Core Gui Widgets PrintSupport Test)
    dll_prefix=Qt6
fi

# Qt's Russian translation beside it, then what the program needs, checked.
mkdir -p "$prefix/translations"
cp "$host_qm" "$prefix/translations/"
for module in "${modules[@]}"; do
    [ -f "$prefix/bin/$dll_prefix$module.dll" ] || fail "$dll_prefix$module.dll was not installed"
done
for plugin in platforms/qwindows platforms/qoffscreen styles/qwindowsvistastyle; do
    [ -f "$prefix/plugins/$plugin.dll" ] || fail "$plugin.dll was not installed"
done
# No DLL of the mingw tree may be needed at run time (see the toolchain file).
for dll in "$prefix"/bin/*.dll "$prefix"/plugins/*/*.dll; do
    if $triple-objdump -p "$dll" \
        | grep -Eiq 'DLL Name: (libstdc\+\+|libgcc_s|libwinpthread)'; then
        fail "$(basename "$dll") needs a DLL of the mingw runtime"
    fi
done
touch "$prefix/.zorvel-complete"
rm -rf "$work"
say "done in $(($(now) - started)) s, $(du -sh "$prefix" | cut -f1) installed"
echo "$prefix"
