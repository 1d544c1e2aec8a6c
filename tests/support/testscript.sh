# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=sh
# How a shell test speaks and ends: every line it writes starts with its own
# name, test_name (set before sourcing; else the script's file name without
# .sh). Sourced by xsession.sh, so every end-to-end test has it, and by
# skip-on-output.sh. Plain POSIX sh that also holds under bash's
# `set -euo pipefail`.
#
# A test that cannot run on this machine (a tool, root or a namespace
# missing) calls skip, which exits 77: CTest counts that as skipped. Where
# every test is required (ZORVEL_REQUIRE_ALL=1, as .ci/run sets), skip fails
# the test instead, so that a machine missing part of the set-up cannot pass
# with tests that never ran.
test_name=${test_name:-$(basename "$0" .sh)}

# note MESSAGE: a line of the test's progress, on stdout.
note() {
    echo "$test_name: $*"
}

# every_test_required: true where ZORVEL_REQUIRE_ALL is set, and neither
# empty nor 0.
every_test_required() {
    case ${ZORVEL_REQUIRE_ALL-} in
    "" | 0) return 1 ;;
    *) return 0 ;;
    esac
}

# skip WHY: the test cannot run here; exits 77, or 1 where every test is
# required.
skip() {
    if every_test_required; then
        echo "$test_name: FAILED: required but skipped: $* (ZORVEL_REQUIRE_ALL is set)" >&2
        exit 1
    fi
    echo "$test_name: SKIPPED: $*" >&2
    exit 77
}

# fail WHY: says what failed, then what the script's failure_details shows
# (where it defines one: the page read back, the program's last words), and
# exits 1. A fail while the details are shown ends at once.
fail() {
    echo "$test_name: FAILED: $*" >&2
    if [ -z "${failing-}" ] && command -v failure_details >/dev/null 2>&1; then
        failing=1
        failure_details
    fi
    exit 1
}

# show_file WHAT FILE [LINES]: for failure_details, FILE (its last LINES
# lines, where given) under "NAME: WHAT:", each line marked; nothing where
# FILE is missing or empty.
show_file() {
    [ -s "${2-}" ] || return 0
    echo "$test_name: $1:" >&2
    if [ -n "${3-}" ]; then
        tail -n "$3" "$2" | sed 's/^/  | /' >&2
    else
        sed 's/^/  | /' "$2" >&2
    fi
}

# run_test ARGUMENT...: a test that runs itself again inside the namespace
# run_private (xsession.sh) makes: its `inner` there, its `outer` here.
run_test() {
    if [ "${1-}" = --in-namespace ]; then
        shift
        inner "$@"
    else
        outer "$@"
    fi
}
