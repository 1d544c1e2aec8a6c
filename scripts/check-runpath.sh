#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming the binary and its entry, when a program or library that the
# build made carries an empty or relative library search path (RPATH or
# RUNPATH): the loader reads such an entry against the folder the user starts
# the program from, so a library left there would be loaded.
#
#   scripts/check-runpath.sh BUILD_FOLDER...
set -eu
[ $# -gt 0 ] || { echo "usage: scripts/check-runpath.sh BUILD_FOLDER..." >&2; exit 2; }
command -v readelf >/dev/null || { echo "check-runpath: readelf is missing (binutils)" >&2; exit 1; }

status=0
checked=0
for folder in "$@"; do
    [ -d "$folder" ] || { echo "check-runpath: no folder $folder" >&2; status=1; continue; }
    # Executables and shared libraries; object files and static archives are
    # no one's to load.
    for file in $(find "$folder" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) \
                    ! -path '*/CMakeFiles/*'); do
        head -c 4 "$file" 2>/dev/null | grep -q 'ELF' || continue
        checked=$((checked + 1))
        paths=$(readelf -d "$file" 2>/dev/null \
                | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
        [ -n "$paths" ] || continue
        # Each entry of the colon-separated list: absolute or from $ORIGIN only.
        bad=$(printf '%s\n' "$paths" | awk -F: '{
            for (i = 1; i <= NF || i == 1; i++)
                if ($i !~ /^\// && $i !~ /^\$(ORIGIN|\{ORIGIN\})/) printf "%s\"%s\"", (n++ ? ", " : ""), $i
        }')
        if [ -n "$bad" ]; then
            echo "check-runpath: $file searches an empty or relative folder: [$paths] ($bad)" >&2
            status=1
        fi
    done
done
[ "$status" -eq 0 ] && echo "check-runpath: no empty or relative search path in $checked binaries"
exit "$status"
