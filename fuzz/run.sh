#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) in build-fuzz/ and fuzzes each reader for SECONDS seconds, both at
# once. The seeds in fuzz/corpus/ are never written: each run grows a working
# corpus in build-fuzz/corpus/, and anything that crashes lands in
# build-fuzz/crashes/ (rerun one with `build-fuzz/fuzz/fuzz_<target> FILE`),
# the fuzzers' output in build-fuzz/logs/.
# Exits non-zero when a target found a crash, a leak or a time-out.
#
#   fuzz/run.sh 600        # ten minutes each
#   FUZZ_WORKERS=4 fuzz/run.sh 600   # four processes per target
set -eu
cd "$(dirname "$0")/.."

seconds=${1:?usage: fuzz/run.sh SECONDS}
workers=${FUZZ_WORKERS:-1}
build=build-fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DZORVEL_SANITIZE=ON -DZORVEL_BUILD_FUZZ=ON -DZORVEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_settings fuzz_pagefile -j"$(nproc)"

# The settings file has to hold a value of 259 four-byte characters and more.
max_len_settings=8192
# The largest seed is a whole appendix page; room for a few more items.
max_len_pagefile=65536

mkdir -p "$build/crashes"
LSAN_OPTIONS="suppressions=$(pwd)/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
# Crashes of earlier runs stay for their owner; only this run's count here.
started="$build/crashes/.started"
touch "$started"
status=0
pids=""
for target in settings pagefile; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    eval max_len=\$max_len_$target
    parallel=""
    # Each job writes its own log, fuzz-<n>.log, in a folder of the target's own.
    [ "$workers" -gt 1 ] && parallel="-jobs=$workers -workers=$workers"
    mkdir -p "$build/logs/$target"
    rm -f "$build/logs/$target"/*.log
    (
        cd "$build/logs/$target"
        # The grown corpus first: new finds go there, never into the seeds.
        # shellcheck disable=SC2086
        "../../fuzz/fuzz_$target" "../../corpus/$target" "../../../fuzz/corpus/$target" \
            -dict="../../../fuzz/$target.dict" -max_len="$max_len" -timeout=10 \
            -rss_limit_mb=2048 -max_total_time="$seconds" -print_final_stats=1 $parallel \
            -artifact_prefix="../../crashes/$target-" >"run.log" 2>&1
    ) &
    pids="$pids $!"
done
for pid in $pids; do
    wait "$pid" || status=1
done

for target in settings pagefile; do
    # With workers, each job's log states its own count and run.log repeats
    # them all; alone, run.log is the one log.
    logs="$build/logs/$target/run.log"
    [ "$workers" -gt 1 ] && logs=$(ls "$build/logs/$target"/fuzz-*.log)
    runs=0
    for log in $logs; do
        n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        runs=$((runs + ${n:-0}))
    done
    echo "fuzz_$target: $runs executions in $seconds s, log in $build/logs/$target/"
done
found=$(find "$build/crashes" -type f ! -name .started -newer "$started")
if [ -n "$found" ]; then
    echo "Found by the fuzzer (see $build/logs/):" >&2
    echo "$found" >&2
    status=1
fi
exit "$status"
