# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=sh disable=SC2034 # job_pid is for the caller
# Background jobs whose end is read from a file, never from a late `wait`.
# Plain POSIX sh, sourced by the shell tests (through xsession.sh) and by
# scripts/wine-tests.sh.
#
# A test command starts tens of thousands of processes and pid_max is 32768,
# so PIDs come round again within minutes. Bash forgets a finished background
# job once it starts a new child that gets the same PID: a `wait PID` after
# that says "not a child of this shell" for a job that ended well, or, while
# that new child runs, waits for the wrong process. Here the job's own parent,
# a shell that starts nothing else, waits for it at once and writes its exit
# status down.

# start_job FILE COMMAND [ARG...]: runs COMMAND (a program or a function) in
# the background with the caller's redirections, and sets job_pid to its
# PID: the process itself, for kill, /proc and xdotool's --pid. Its exit
# status goes to FILE when it ends.
start_job() {
    job_file=$1
    shift
    rm -f "$job_file" "$job_file.pid"
    # Between its child's start and its wait this shell starts nothing, and
    # each file is written by one builtin echo: a reader that finds it not
    # empty finds it whole.
    (
        "$@" &
        echo "$!" >"$job_file.pid"
        if wait "$!"; then code=0; else code=$?; fi
        echo "$code" >"$job_file"
    ) &
    until [ -s "$job_file.pid" ]; do sleep 0.01; done
    read -r job_pid <"$job_file.pid"
}

# job_ended FILE: whether the job started with FILE has ended.
job_ended() {
    [ -s "$1" ]
}

# job_status FILE: waits for the job started with FILE to end and returns its
# exit status.
job_status() {
    until [ -s "$1" ]; do sleep 0.05; done
    read -r job_code <"$1"
    return "$job_code"
}

# in_dir DIR COMMAND [ARG...]: COMMAND run in DIR, in the calling (sub)shell,
# so that a COMMAND that execs keeps that shell's PID.
in_dir() {
    cd "$1" || return
    shift
    "$@"
}
