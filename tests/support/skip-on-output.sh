#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program whose only sign that it could not run here is a line of
# its output (a QtTest that skips each function from its init(): QtTest then
# exits 0), and ends as every other test that cannot run here does: 77, or a
# failure where every test is required (testscript.sh).
#
# Usage: skip-on-output.sh NAME PATTERN COMMAND [ARGUMENT...]
# NAME: the test's name for the message; PATTERN: an extended regular
# expression (grep -E) for the line. The output streams through unchanged, so
# a run that times out still shows it.
set -eu
[ $# -ge 3 ] || { echo "usage: skip-on-output.sh NAME PATTERN COMMAND [ARGUMENT...]" >&2; exit 2; }
test_name=$1
pattern=$2
shift 2
# shellcheck source=tests/support/testscript.sh
. "$(dirname "$0")/testscript.sh"

output=$(mktemp "${TMPDIR:-/tmp}/zorvel-$test_name-output.XXXXXX")
trap 'rm -f "$output" "$output.status"' EXIT
{
    status=0
    "$@" 2>&1 || status=$?
    echo "$status" >"$output.status"
} | tee "$output"
read -r status <"$output.status"
if [ "$status" -eq 0 ] && line=$(grep -E -m 1 -- "$pattern" "$output"); then
    skip "$line"
fi
exit "$status"
