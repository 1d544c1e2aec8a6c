# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that run Windows programs under Wine.
#
# wine_tool NAME: prints where Wine's program NAME (wine64, wineserver) is, and
# fails where it is not installed. Debian's wine64 package puts wine64 and
# wineserver in /usr/lib/wine/, off the PATH, unless the wine package links
# them into /usr/bin as well.
wine_tool() {
    command -v "$1" 2>/dev/null && return
    [ -x "/usr/lib/wine/$1" ] && echo "/usr/lib/wine/$1"
}
