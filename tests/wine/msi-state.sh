# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the installer's tests under Wine (installed.sh, over-x64.sh): a
# prefix made for the test, and what the installer left in it: the settings
# key, the entries of "Programs and Features", the files. The caller sets
# wine (the loader), wineserver, work (its folder) and WINEPREFIX, and has
# testscript.sh's fail, note and test_name.

# The five values of the settings key, as the program's first start writes them.
expectedKey="Title=Медико - криминалистическое отделение * Тавринское Обл. Бюро СМЭ
Name1=Воронцов А.В.
Name2=Белова Н.С.
Name3=Громов И.П.
Name4=Ларионова Е.М."

now() { date +%s.%N; }
# Seconds since a time now gave, with a point whatever the locale.
since() { LC_ALL=C awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

# The files an installer of the program on Qt MAJOR puts beside zorvel.exe.
# installed_files MAJOR: one path a line, below the program's folder.
installed_files() {
    printf '%s\n' zorvel.exe Qt"$1"{Core,Gui,Widgets,PrintSupport}.dll \
        platforms/qwindows.dll styles/qwindowsvistastyle.dll translations/qtbase_ru.qm
    # Qt 5's way to the Windows spooler, and its font engine.
    [ "$1" = 6 ] || printf '%s\n' printsupport/windowsprintersupport.dll qt.conf
}
# The Qt an installer's files are of: 5 or 6, from its Qt5Core.dll or Qt6Core.dll.
msi_qt_major() {
    msiinfo export "$1" File | sed -n 's/.*\tQt\([56]\)Core\.dll\t.*/\1/p' | head -n 1
}

# A Russian workstation: Wine takes the Windows locale (code pages 1251 and
# 866, the regional comma) from the Unix one, which it needs installed to read
# UTF-8 file names and command lines, and which the checks read the console's
# and the registry's texts in. Made in $work/locale, so the machine's stay as
# they are.
russian_workstation() {
    mkdir -p "$work/locale"
    localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" 2>"$work/localedef.log" \
        || { cat "$work/localedef.log" >&2; fail "cannot make the ru_RU.UTF-8 locale"; }
    export LOCPATH=$work/locale
    # (bash itself reads its locale before LOCPATH reaches it: hence the silence)
    { export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8; } 2>/dev/null
}

# leave_work STATUS: what the run left goes, unless it failed or
# ZORVEL_KEEP_WORK is set, in which case its place is said.
leave_work() {
    if [ "$1" -eq 0 ] && [ -z "${ZORVEL_KEEP_WORK-}" ]; then
        rm -rf "$work"
    else
        echo "$test_name: what the run left is in $work" >&2
    fi
}

w() { "$wine" "$@" </dev/null; }
# A path of this machine as Wine's drive Z: names it.
to_windows() { echo "Z:${1//\//\\}"; }
# A Windows console writes code page 866 into a pipe.
reg_query() { w reg query "$@" 2>/dev/null | iconv -f CP866 -t UTF-8 | tr -d '\r'; }
# The settings key's values in the 32-bit view, one name=value a line, sorted.
key_values() {
    reg_query 'HKLM\Software\Talvex\Morindal' /reg:32 \
        | sed -n 's/^    \([^ ]*\)    REG_SZ    \(.*\)$/\1=\2/p' | sort
}
sorted_expected_key() { sort <<<"$expectedKey"; }
key_is_expected() { [ "$(key_values)" = "$(sorted_expected_key)" ]; }
# The uninstall entries whose DisplayName is Зорвел, one ProductCode a line,
# from both views of the registry: Windows Installer keeps a 32-bit package's
# entry where a 64-bit one's is, but neither may hide in the other view.
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
zorvel_entries() {
    local view
    for view in /reg:64 /reg:32; do
        reg_query "$uninstall" /s /v DisplayName "$view" | awk '
            /^HKEY_LOCAL_MACHINE/ { key = $0; sub(/.*\\/, "", key) }
            / DisplayName +REG_SZ +Зорвел$/ { print key }'
    done | sort -u
}
entry_value() {
    local view value
    for view in /reg:64 /reg:32; do
        value=$(reg_query "$uninstall\\$1" /v "$2" "$view" | sed -n "s/^    $2    REG_[A-Z_]*    //p")
        [ -z "$value" ] || { echo "$value"; return; }
    done
}
# Succeeds when exactly one uninstall entry is named Зорвел, at version $1;
# otherwise says in `seen` what was found.
one_entry_at() {
    local found
    mapfile -t found < <(zorvel_entries)
    if [ "${#found[@]}" -eq 1 ] && [ "$(entry_value "${found[0]}" DisplayVersion)" = "$1" ]; then
        return 0
    fi
    seen="${#found[@]} entries:"
    local entry
    for entry in "${found[@]}"; do
        seen="$seen $entry at '$(entry_value "$entry" DisplayVersion)'"
    done
    return 1
}
# Reading the registry starts a Wine program each time, which a machine
# loaded with other Wine tests may fail to start or cut short: a check of
# what is installed is asked again for a while before it counts as failed.
settled() {
    local deadline=$(($(date +%s) + 20))
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 1
    done
}
# install_msi MSI LOG: a silent install, logged into $work/LOG.
install_msi() {
    w msiexec /i "$(to_windows "$1")" /qn /l*v "$(to_windows "$work/$2")" \
        || fail "msiexec /i $(basename "$1") failed (log: $work/$2)"
}
msi_version() {
    msiinfo export "$1" Property | awk -F'\t' '$1 == "ProductVersion" { print $2 }' | tr -d '\r'
}

# make_prefix ARCH: the prefix WINEPREFIX made, win32 or win64, and set to
# Windows 7, the oldest Windows the program runs on (Wine's own default
# changes between its versions). Starts the prefix's server, which stays
# for the run. A prefix is made in seconds even on a loaded machine; one that
# is not made in two minutes fails here, saying what Wine was doing, rather
# than at the test's time limit with nothing said.
make_prefix() {
    export WINEARCH=$1
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p
    if ! timeout 120 "$wine" wineboot --init </dev/null >"$work/wineboot.log" 2>&1; then
        cat "$work/wineboot.log" >&2
        ps -eo pid,etimes,stat,args | grep -i '[w]ine\|[.]exe' | sed 's/^/  ps | /' >&2 || true
        fail "making the Wine prefix failed or took more than 120 s"
    fi
    w winecfg /v win7 >/dev/null 2>&1 || fail "setting the prefix to Windows 7 failed"
    windows=$(w cmd /c ver 2>/dev/null | tr -d '\r' | grep -o '[0-9][0-9.]*' | head -n 1)
    [ "$windows" = 6.1.7601 ] || fail "the prefix says it is Windows '$windows', not 7 SP1 (6.1.7601)"
}
