#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running and testing Zorvel needs on Debian 12 (and
# what running it needs on Debian 13). Runs apt-get as root, or through sudo;
# does nothing when all is there.
#
#   scripts/setup.sh            everything for building and testing
#   scripts/setup.sh --runtime  only what running the program needs (the same
#                               as the Debian package's own dependencies)
set -eu

runtime="
libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libfontconfig1
libcups2 qt6-translations-l10n fonts-liberation2 fonts-liberation
"

packages="
build-essential cmake ninja-build pkg-config
qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev libfontconfig-dev
libxcb1-dev
fonts-liberation2 fonts-liberation
libgtest-dev libbenchmark-dev
poppler-utils xvfb xauth xdotool xclip
clang clang-format libclang-rt-14-dev valgrind
g++-mingw-w64-x86-64-posix wine64 dpkg-dev msitools wixl locales
g++-mingw-w64-i686-posix qttranslations5-l10n wine32:i386 libcups2:i386
debhelper fakeroot lintian appstream desktop-file-utils man-db
libcups2-dev cups cups-client cups-bsd printer-driver-cups-pdf
at-spi2-core python3 python3-pyatspi dbus-x11 x11-utils openbox orca speech-dispatcher
speech-dispatcher-espeak-ng espeak-ng
debootstrap debian-archive-keyring zstd iproute2
"

case "${1:-}" in
    --runtime) packages=$runtime ;;
    "") ;;
    *)
        echo "usage: scripts/setup.sh [--runtime]" >&2
        exit 2
        ;;
esac

# Debian 13 renamed the libraries whose ABI moved to a 64-bit time_t
# (libqt6core6t64, libcups2t64) and names the sanitizers' runtime without
# clang's version.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME-}")
if [ "$codename" != bookworm ]; then
    packages=$(printf '%s\n' "$packages" | sed -E \
        's/(^|[[:space:]])(libqt6core6|libcups2)(:i386)?([[:space:]]|$)/\1\2t64\3\4/g; s/libclang-rt-14-dev/libclang-rt-dev/')
fi

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -n "$missing" ] || exit 0

# The 32-bit Windows program's tests run under 32-bit Wine, which comes from
# Debian's i386 architecture: added to dpkg once, where it is not yet.
add_i386=""
case "$missing" in
    *:i386*)
        dpkg --print-foreign-architectures | grep -qx i386 || add_i386=1
        ;;
esac

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    echo "These packages are missing and installing them needs root:$missing" >&2
    exit 1
fi
[ -z "$add_i386" ] || $as_root dpkg --add-architecture i386
$as_root apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y $missing
