#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that Windows binaries load on Windows 7 SP1, the oldest Windows the
# bureaus run:
#
# - the PE subsystem version is at most 6.1 (Windows 7's loader refuses a
#   higher one with "not a valid Win32 application");
# - every DLL a binary imports is one Windows 7 SP1 has, or one of the files
#   given (the program's own Qt DLLs; the runtime is linked in statically).
#   A DLL first shipped with Windows 8 or later, an API set of Windows 8
#   (api-ms-win-core-synch-l1-2-0.dll, as Qt 6 imports) among them, stops
#   the program before its first line on Windows 7.
#
#   packaging/windows/check-windows7.sh FILE...
#
# Prints one line per fault, naming the file, and exits 1 when there is one.
# Needs: an objdump of binutils-mingw-w64 (x86_64's reads both architectures,
# i686's only its own).
set -euo pipefail

say() { printf 'check-windows7: %s\n' "$*" >&2; }
[ $# -ge 1 ] || {
    say "usage: check-windows7.sh FILE..."
    exit 2
}
objdumps=()
for tool in x86_64-w64-mingw32-objdump i686-w64-mingw32-objdump; do
    command -v "$tool" >/dev/null && objdumps+=("$tool")
done
[ ${#objdumps[@]} -gt 0 ] || {
    say "objdump of mingw-w64 is missing (apt-get install binutils-mingw-w64-i686)"
    exit 2
}
# The headers of a Windows binary, from the first objdump that reads it.
headers_of() {
    local tool
    for tool in "${objdumps[@]}"; do
        LC_ALL=C "$tool" -p "$1" 2>/dev/null && return 0
    done
    return 1
}

# The system DLLs of Windows 7 SP1 that a Qt 5 program may import. A DLL not
# listed here must be looked up before it is added: its page in Microsoft's
# documentation names the first Windows that has it.
windows7=" advapi32.dll authz.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll
 d2d1.dll d3d9.dll d3d11.dll dbghelp.dll dnsapi.dll dwmapi.dll dwrite.dll dxgi.dll
 gdi32.dll gdiplus.dll imm32.dll iphlpapi.dll kernel32.dll mpr.dll msimg32.dll
 msvcrt.dll netapi32.dll ntdll.dll ole32.dll oleacc.dll oleaut32.dll opengl32.dll
 propsys.dll psapi.dll rpcrt4.dll secur32.dll setupapi.dll shell32.dll shlwapi.dll
 user32.dll userenv.dll usp10.dll uxtheme.dll version.dll winmm.dll winspool.drv
 ws2_32.dll wtsapi32.dll "
windows7=$(tr '\n' ' ' <<<"$windows7")

own=" "
for file in "$@"; do
    own+="$(basename "$file" | tr '[:upper:]' '[:lower:]') "
done

faults=0
fault() {
    printf '%s: %s\n' "$1" "$2"
    faults=$((faults + 1))
}
for file in "$@"; do
    name=$(basename "$file")
    if [ ! -f "$file" ]; then
        fault "$name" "no such file"
        continue
    fi
    if ! headers=$(headers_of "$file"); then
        fault "$name" "not a Windows binary"
        continue
    fi
    major=$(awk '$1 == "MajorSubsystemVersion" { print $2 }' <<<"$headers")
    minor=$(awk '$1 == "MinorSubsystemVersion" { print $2 }' <<<"$headers")
    if [ -z "$major" ] || [ -z "$minor" ]; then
        fault "$name" "no subsystem version in its headers"
    elif [ "$major" -gt 6 ] || { [ "$major" -eq 6 ] && [ "$minor" -gt 1 ]; }; then
        fault "$name" "subsystem version $major.$minor, above Windows 7's 6.1"
    fi
    while IFS= read -r dll; do
        [ -n "$dll" ] || continue
        lower=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
        [[ $windows7 == *" $lower "* || $own == *" $lower "* ]] \
            || fault "$name" "imports $dll, which Windows 7 SP1 does not have"
    done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
done
if [ "$faults" -gt 0 ]; then
    say "$faults fault(s): these files would not load on Windows 7 SP1"
    exit 1
fi
say "$# files load on Windows 7 SP1"
