#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one scripted session of the whole program under memcheck: start-up,
# marks, the header's navigation, a print command with its preview closed, the
# About box shown and closed, the end through "Выход" (tests/robust/
# ValgrindSession.cpp). Built without sanitizers in a folder of its own
# (build-valgrind/, or $VALGRIND_BUILD_DIR), headless.
#
# Prints memcheck's figures and whether any definitely lost block was
# allocated from our own code. Exit status: 0 when the session ran whole and
# memcheck found neither errors nor definite leaks, 1 otherwise.
set -eu
cd "$(dirname "$0")/.."
build=${VALGRIND_BUILD_DIR:-build-valgrind}
jobs=${JOBS:-6}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEL_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target robust_session

log=$build/valgrind-session.log
supp=tests/robust/valgrind.supp
set -- --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite \
    --error-exitcode=99 --num-callers=40 --log-file="$log"
# Leaks inside Qt, fontconfig or the system libraries are suppressed from this
# file; on Debian 12 memcheck finds none with Qt 6, and one inside Qt 5.
set -- "$@" --suppressions="$supp"

status=0
QT_QPA_PLATFORM=offscreen LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 \
    CUPS_SERVER="$PWD/$build/no-cups/cups.sock" \
    valgrind "$@" "$build/tests/robust/robust_session" || status=$?

echo "memcheck log: $log"
grep -E 'definitely lost:|indirectly lost:|possibly lost:|still reachable:|suppressed:|ERROR SUMMARY:' "$log" \
    | sed 's/^==[0-9]*== *//'

# A definitely lost block is ours when a frame of its allocation names one of
# our source files (Qt and the system libraries carry no line information here).
ours=$(find core app ui report tests/robust -name '*.cpp' -o -name '*.h' | xargs -n1 basename | sort -u)
our_leaks=$(awk -v ours="$ours" '
    BEGIN { n = split(ours, list, "\n"); for (i = 1; i <= n; ++i) mine[list[i]] = 1 }
    /are definitely lost in loss record/ { inside = 1; hit = 0; head = $0; next }
    inside && /^==[0-9]+== *$/ { if (hit) print head; inside = 0; next }
    inside && match($0, /\(([A-Za-z0-9_]+\.(cpp|h)):[0-9]+\)/) {
        file = substr($0, RSTART + 1, RLENGTH - 2); sub(/:[0-9]+$/, "", file)
        if (file in mine) hit = 1
    }' "$log" | sed 's/^==[0-9]*== *//')
if [ -n "$our_leaks" ]; then
    echo "Definite leaks from our code:"
    echo "$our_leaks"
else
    echo "Definite leaks from our code: none"
fi

case $status in
0) echo "Session complete; memcheck found no errors and no definite leaks." ;;
99) echo "memcheck found errors or definite leaks: see $log" >&2; exit 1 ;;
*) echo "The session did not complete (exit status $status): see $log" >&2; exit 1 ;;
esac
