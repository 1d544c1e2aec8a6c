#!/usr/bin/env bash
# Builds the Windows installer zorvel-VERSION-ARCH.msi with wixl from the cross
# build's install tree and the Windows Qt it was built against. ARCH, x86 or
# x64, is the program's own, read from zorvel.exe; which Qt (5 or 6) from the
# DLLs in QT_DIR. Every shipped binary must load on the oldest Windows that
# Qt runs on: Windows 7 SP1 for Qt 5 (check-windows7.sh).
#
#   packaging/windows/build-msi.sh INSTALL_TREE QT_DIR VERSION [OUT_DIR]
#
# INSTALL_TREE: what `cmake --install` of the cross build wrote (bin/zorvel.exe);
# QT_DIR: the folder scripts/windows-qt.sh printed; VERSION: e.g. 1.0.0 (three
# numbers, as Windows Installer compares them); OUT_DIR: where the MSI goes
# (default: the current folder). Prints the MSI's path on its last line.
# Needs: wixl and msitools (msibuild, msiinfo), the objdump of mingw-w64.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

say() { printf 'build-msi: %s\n' "$*" >&2; }
fail() {
    say "$*"
    exit 1
}

[ $# -ge 3 ] || fail "usage: build-msi.sh INSTALL_TREE QT_DIR VERSION [OUT_DIR]"
tree=$(cd "$1" && pwd) || fail "no install tree at $1"
qt=$(cd "$2" && pwd) || fail "no Qt at $2"
version=$3
out=${4:-.}
mkdir -p "$out"
out=$(cd "$out" && pwd)

command -v wixl >/dev/null || fail "wixl is missing (apt-get install wixl)"
command -v msibuild >/dev/null || fail "msibuild is missing (apt-get install msitools)"
objdump=
# x86_64's reads both architectures, i686's only its own.
for tool in x86_64-w64-mingw32-objdump i686-w64-mingw32-objdump; do
    command -v "$tool" >/dev/null && objdump=$tool && break
done
[ -n "$objdump" ] || fail "objdump of mingw-w64 is missing (apt-get install binutils-mingw-w64-i686)"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the version '$version' is not three numbers"

bin=$tree/bin
icon=$root/resources/zorvel.ico
[ -f "$bin/zorvel.exe" ] || fail "$bin/zorvel.exe is missing"
case $(LC_ALL=C "$objdump" -f "$bin/zorvel.exe" | sed -n 's/.*file format //p') in
pei-i386) arch=x86 ;;
pei-x86-64) arch=x64 ;;
*) fail "$bin/zorvel.exe is neither a 32-bit nor a 64-bit Windows program" ;;
esac
if [ -f "$qt/bin/Qt5Core.dll" ]; then
    qtmajor=5
elif [ -f "$qt/bin/Qt6Core.dll" ]; then
    qtmajor=6
else
    fail "$qt/bin has neither Qt5Core.dll nor Qt6Core.dll"
fi
qtdlls=("$qt"/bin/Qt${qtmajor}{Core,Gui,Widgets,PrintSupport}.dll)
# Qt 5 reaches the Windows spooler through a plug-in; Qt 6 has it built in.
printsupport=()
[ "$qtmajor" = 6 ] || printsupport=("$qt/plugins/printsupport/windowsprintersupport.dll")
shipped=(
    "$bin/zorvel.exe" "${qtdlls[@]}" "${printsupport[@]}"
    "$qt/plugins/platforms/qwindows.dll" "$qt/plugins/styles/qwindowsvistastyle.dll"
    "$qt/translations/qtbase_ru.qm" "$icon"
)
for file in "${shipped[@]}"; do
    [ -f "$file" ] || fail "$file is missing"
done

# Every DLL a shipped binary links that is not part of Windows must be shipped
# too: Windows itself has no Qt and no mingw runtime.
names=" "
for file in "${shipped[@]}"; do
    names+="$(basename "$file" | tr '[:upper:]' '[:lower:]') "
done
for file in "${shipped[@]}"; do
    case $file in *.exe | *.dll) ;; *) continue ;; esac
    headers=$("$objdump" -p "$file" 2>&1) || fail "$(basename "$file") is no Windows binary"
    for dll in $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]'); do
        case $dll in
        qt[56]* | lib* | *gcc* | *stdc++* | *pthread*)
            [[ $names == *" $dll "* ]] || fail "$(basename "$file") needs $dll, which is not shipped"
            ;;
        esac
    done
done

if [ "$qtmajor" = 5 ]; then
    # Qt 5 runs on Windows 7 SP1, and so must everything shipped with it.
    binaries=()
    for file in "${shipped[@]}"; do
        case $file in *.exe | *.dll) binaries+=("$file") ;; esac
    done
    "$here/check-windows7.sh" "${binaries[@]}" >&2 || fail "a shipped file would not load on Windows 7 SP1"
fi

msi=$out/zorvel-$version-$arch.msi
say "building $(basename "$msi")"
# wixl finds files relative to the folder it runs in: lay them out as the
# installed program has them.
stage=$(mktemp -d "${TMPDIR:-/tmp}/zorvel-msi.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
cp "$bin/zorvel.exe" "${qtdlls[@]}" "$icon" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
if [ "$qtmajor" = 5 ]; then
    mkdir -p "$stage/printsupport"
    cp "${printsupport[@]}" "$stage/printsupport/"
    # Qt 5's own Windows font engine tells faces apart by their unique names,
    # and writes every style of a family whose styles share one in one font
    # into the saved page; its glyph advances are also not the ones the Linux
    # program lays the page out with. Its FreeType engine reads the font files
    # themselves, as the Linux program does. Qt reads qt.conf beside the program.
    printf '[Platforms]\r\nWindowsArguments = fontengine=freetype\r\n' >"$stage/qt.conf"
fi
cp "$qt/translations/qtbase_ru.qm" "$stage/translations/"
(cd "$stage" && wixl --arch "$arch" -D Version="$version" -D Arch="$arch" -D QtMajor="$qtmajor" \
    -o "$stage/zorvel.msi" "$here/zorvel.wxs") \
    >"$stage/wixl.log" 2>&1 || { cat "$stage/wixl.log" >&2; fail "wixl failed"; }

# What wixl 0.101 cannot write. First the code page: it writes 1252 and drops
# every Cyrillic text, so the texts go in afterwards, in 1251.
db=$stage/zorvel.msi
printf '\r\n\r\n1251\t_ForceCodepage\r\n' >"$stage/_ForceCodepage.idt"
msibuild "$db" -i "$stage/_ForceCodepage.idt" || fail "setting the code page failed"
while IFS= read -r query; do
    case $query in '' | --*) continue ;; esac
    msibuild "$db" -q "$query" || fail "msibuild failed on: $query"
done <"$here/texts.sql"
# The defaults of the settings key are the program's own; a text changed in
# the program must change here too.
while IFS=$'\t' read -r _ _ _ name value _; do
    case $name in Title | Name[1-4]) ;; *) continue ;; esac
    grep -rqF -- "\"$value\"" "$root/core" "$root/app" \
        || fail "the default $name '$value' is not the program's (core/, app/)"
done < <(msiinfo export "$db" Registry | tail -n +4)
# Then the settings component: permanent (16), so uninstalling leaves the key,
# and installed only when the key has none of its values yet.
attributes=$(msiinfo export "$db" Component | awk -F'\t' '$1 == "SettingsDefaults" { print $4 }')
[ -n "$attributes" ] || fail "the component SettingsDefaults is missing"
condition='NOT (ZORVEL_HAS_TITLE OR ZORVEL_HAS_NAME1 OR ZORVEL_HAS_NAME2 OR ZORVEL_HAS_NAME3 OR ZORVEL_HAS_NAME4)'
msibuild "$db" -q "UPDATE \`Component\` SET \`Attributes\` = $((attributes | 16)), \`Condition\` = '$condition' WHERE \`Component\` = 'SettingsDefaults'" \
    || fail "making the settings component permanent failed"
# A major upgrade also over a product of the same version: wixl has no
# AllowSameVersionUpgrades. The 32-bit program's first release carries the
# version of the 64-bit one it replaces, and the two would otherwise stand
# side by side; VersionMax inclusive (512) beside MigrateFeatures (1).
# The attributes are part of the row's key: the row goes and comes back.
upgrade=$(msiinfo export "$db" Upgrade | tr -d '\r' \
    | awk -F'\t' '$7 == "WIX_UPGRADE_DETECTED" && $2 == "" && $4 == "" && $6 == "" { print $1 " " $3 }')
read -r code versionMax <<<"$upgrade"
[ -n "$code" ] && [ -n "$versionMax" ] || fail "the Upgrade table's row for the upgrade is not wixl's"
msibuild "$db" -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'" \
    && msibuild "$db" -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$code', '$versionMax', 513, 'WIX_UPGRADE_DETECTED')" \
    || fail "letting the upgrade replace the same version failed"
[ "$(msiinfo export "$db" Upgrade | awk -F'\t' '$7 ~ /^WIX_UPGRADE_DETECTED/ { print $5 }')" = 513 ] \
    || fail "the upgrade does not replace the same version"
for table in Property Feature Shortcut LaunchCondition Registry; do
    if msiinfo export "$db" "$table" | grep -q 'ru:'; then
        fail "a Russian text of the $table table is missing from texts.sql"
    fi
done

mv "$db" "$msi"
say "$(basename "$msi"): $(du -h "$msi" | cut -f1)"
echo "$msi"
