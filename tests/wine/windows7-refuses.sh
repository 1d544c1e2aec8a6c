#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The check that every shipped file loads on Windows 7 SP1 must refuse a DLL
# that imports shcore.dll (Windows 8.1 and later), and say which file it is.
#
#   windows7-refuses.sh CHECK PLANTED_DLL
set -uo pipefail
check=$1
planted=$2
if out=$("$check" "$planted" 2>&1); then
    printf '%s\n' "$out"
    echo "FAILED: the check passed a DLL that imports shcore.dll"
    exit 1
fi
expected="$(basename "$planted"): imports SHCORE.dll, which Windows 7 SP1 does not have"
if ! grep -Fxiq -- "$expected" <<<"$out"; then
    printf '%s\n' "$out"
    echo "FAILED: the fault was not told by the file's name ('$expected')"
    exit 1
fi
