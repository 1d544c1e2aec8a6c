#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every C++ file of the tree as the repository's .clang-format lays it out;
# names each file that differs. `clang-format -i FILE` mends one.
set -eu
cd "$(dirname "$0")/.."

files=$(find core settings qtcompat page print widgets report ui app tests bench fuzz \
            -name '*.cpp' -o -name '*.h' | sort)
# shellcheck disable=SC2086 # one word a file: the tree's names have no spaces
if clang-format --dry-run -Werror $files 2>/dev/null; then
    echo "check-format: $(echo "$files" | wc -l) files as .clang-format has them"
    exit 0
fi
echo "check-format: these files differ from .clang-format (clang-format -i mends them):" >&2
for file in $files; do
    clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || echo "  $file" >&2
done
exit 1
