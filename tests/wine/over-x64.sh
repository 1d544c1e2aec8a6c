#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The 32-bit installer over the 64-bit 1.0.0 one that bureaus on 64-bit
# Windows 10 and 11 have installed, in a 64-bit Wine prefix set to Windows 7
# that runs both: installing it is an upgrade. The 64-bit program and its
# entry in "Programs and Features" go, the 32-bit program comes into
# "Program Files (x86)" and starts, and the settings key keeps the values
# the bureau gave it. Then a silent uninstall, which leaves the key.
#
# Usage: over-x64.sh MSI
#
# MSI: the 32-bit installer (packaging/windows/build-msi.sh), of version 1.0.0
# or above: the same version counts as an upgrade too. The 1.0.0 installer is made here the way build-msi.sh made it
# for the 64-bit Qt 6 program, with the same database; its files are
# stand-ins (one small 64-bit program under every name), since an upgrade
# reads and removes what the database says, never what the files hold.
# Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing; a failure
# where every test is required, ZORVEL_REQUIRE_ALL). What a run leaves is
# kept when it fails, or when ZORVEL_KEEP_WORK is set.
set -euo pipefail

test_name="wine-over-x64"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/testscript.sh
. "$here/../support/testscript.sh"
# shellcheck source-path=SCRIPTDIR source=wine-tool.sh
. "$here/wine-tool.sh"
# shellcheck source-path=SCRIPTDIR source=msi-state.sh
. "$here/msi-state.sh"

[ $# -eq 1 ] || { echo "usage: over-x64.sh MSI" >&2; exit 1; }
msi=$(realpath "$1")
[ -f "$msi" ] || fail "no installer at $1"
for tool in msiinfo iconv localedef x86_64-w64-mingw32-gcc-posix; do
    command -v "$tool" >/dev/null || skip "$tool is missing (scripts/setup.sh installs it)"
done
wine=$(wine_tool wine64) || skip "wine64 is not installed"
wine32=$(wine_tool wine) || skip "32-bit Wine is not installed (apt-get install wine32:i386)"
wineserver=$(wine_tool wineserver) || skip "wineserver is not installed"
case $(msiinfo suminfo "$msi" | sed -n 's/^Template: //p') in
Intel\;*) ;;
*) fail "$(basename "$msi") is not a 32-bit installer" ;;
esac
version=$(msi_version "$msi")
qtMajor=$(msi_qt_major "$msi")
started=$(now)
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-wine-over-x64.XXXXXX")
cleanup() {
    status=$?
    [ "${WINEPREFIX-}" != "$work/prefix" ] || "$wineserver" -k >/dev/null 2>&1 || true
    leave_work "$status"
    exit "$status"
}
trap cleanup EXIT

# --- The 64-bit 1.0.0 installer -------------------------------------------------
mkdir -p "$work/old/tree/bin" "$work/old/qt/bin" "$work/old/qt/plugins/platforms" \
    "$work/old/qt/plugins/styles" "$work/old/qt/translations"
printf 'int main(void) { return 0; }\n' >"$work/old/stand-in.c"
x86_64-w64-mingw32-gcc-posix -o "$work/old/stand-in.exe" "$work/old/stand-in.c" \
    || fail "cannot build the 64-bit stand-in"
for file in tree/bin/zorvel.exe qt/bin/Qt6Core.dll qt/bin/Qt6Gui.dll qt/bin/Qt6Widgets.dll \
    qt/bin/Qt6PrintSupport.dll qt/plugins/platforms/qwindows.dll \
    qt/plugins/styles/qwindowsvistastyle.dll qt/translations/qtbase_ru.qm; do
    cp "$work/old/stand-in.exe" "$work/old/$file"
done
old=$("$root/packaging/windows/build-msi.sh" "$work/old/tree" "$work/old/qt" 1.0.0 "$work/old" 2>"$work/old/build-msi.log" | tail -n 1) \
    || { cat "$work/old/build-msi.log" >&2; fail "cannot build the 64-bit 1.0.0 installer"; }
mapfile -t oldFiles < <(installed_files 6)
mapfile -t newFiles < <(installed_files "$qtMajor")

# --- A 64-bit Windows 7 with the 64-bit program, as a bureau has it -------------
russian_workstation
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX=$work/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
make_prefix win64
note "64-bit Windows 7 prefix made in $(since "$started") s"
drive_c=$WINEPREFIX/drive_c
oldDir="$drive_c/Program Files/Zorvel"
newDir="$drive_c/Program Files (x86)/Zorvel"

install_msi "$old" install-old.log
for file in "${oldFiles[@]}"; do
    [ -f "$oldDir/$file" ] || fail "the 1.0.0 install lacks Program Files/Zorvel/$file"
done
settled one_entry_at 1.0.0 || fail "one entry named Зорвел at 1.0.0 was expected; $seen"
settled key_is_expected || fail "the 1.0.0 installer's settings key holds [$(key_values)]"
# The bureau's own key: a name changed, one deleted.
w reg add 'HKLM\Software\Talvex\Morindal' /v Name1 /t REG_SZ /d 'Соколов П.Р.' /reg:32 /f >/dev/null \
    || fail "cannot change Name1"
w reg delete 'HKLM\Software\Talvex\Morindal' /v Name4 /reg:32 /f >/dev/null || fail "cannot delete Name4"
bureauKey=$(key_values)
note "1.0.0 for 64-bit Windows installed, the key changed by the bureau"

# --- The 32-bit installer over it ----------------------------------------------
mark=$(now)
install_msi "$msi" upgrade.log
settled one_entry_at "$version" || fail "after the upgrade one entry named Зорвел at $version was expected; $seen"
for file in "${oldFiles[@]}"; do
    [ ! -e "$oldDir/$file" ] || fail "the upgrade left the 64-bit Program Files/Zorvel/$file"
done
for file in "${newFiles[@]}"; do
    [ -f "$newDir/$file" ] || fail "the upgrade lacks Program Files (x86)/Zorvel/$file"
done
[ "$(key_values)" = "$bureauKey" ] || fail "the upgrade changed the settings key: [$(key_values)]"
# Read by 64-bit Wine's own reg.exe: the key is in the 32-bit view alone.
if reg_query 'HKLM\Software\Talvex\Morindal' /reg:64 | grep -q REG_SZ; then
    fail "the settings key is in the registry's 64-bit view too"
fi
answer=$("$wine32" 'C:\Program Files (x86)\Zorvel\zorvel.exe' --version </dev/null 2>"$work/version.log" | tr -d '\r') \
    || { cat "$work/version.log" >&2; fail "the 32-bit zorvel.exe did not start on 64-bit Windows 7"; }
[[ $answer == "zorvel "[0-9]* ]] || fail "zorvel.exe --version said '$answer', not its version"
note "$version over 1.0.0 in $(since "$mark") s: one entry, 64-bit files gone, the program in Program Files (x86) answers '$answer', key as the bureau left it"

# --- Silent uninstall ------------------------------------------------------------
w msiexec /x "$(to_windows "$msi")" /qn /l*v "$(to_windows "$work/uninstall.log")" \
    || fail "msiexec /x failed (log: $work/uninstall.log)"
for file in "${newFiles[@]}"; do
    [ ! -e "$newDir/$file" ] || fail "the uninstall left Program Files (x86)/Zorvel/$file"
done
[ -z "$(zorvel_entries)" ] || fail "the uninstall left the entry in Programs and Features"
[ "$(key_values)" = "$bureauKey" ] || fail "the uninstall did not leave the settings key as it was"
note "uninstalled: files and entry gone, key left; passed in $(since "$started") s"
