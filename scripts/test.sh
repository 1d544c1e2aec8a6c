#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a fresh Debian 12 machine, builds everything and runs every test
# headless: the includes checked against the dependency graph, every test
# built with AddressSanitizer and UndefinedBehaviorSanitizer, the two file
# readers fuzzed briefly, the Windows program cross-built and tried under Wine,
# the shipped build built and tested whole in a Debian 13 system of its own
# (scripts/debian13.sh), then every test of the shipped build. The last lines
# are CTest's summary of that build.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/setup.sh

status=0
# The libraries' includes against the dependency graph; it takes no time.
scripts/check-includes.sh || status=1
scripts/check-version.sh || status=1
scripts/check-format.sh || status=1

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVEL_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs" || status=1

# Both file readers fuzzed for a short while from the seed corpus; fuzz/run.sh
# SECONDS fuzzes longer.
fuzz/run.sh 25 || status=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
# No binary of the three builds searches an empty or relative folder for its
# libraries (the working folder, to the loader).
scripts/check-runpath.sh build-asan build-fuzz build || status=1
# The Windows program under Wine: the Qt-free libraries and their tests; then
# its Qt (built once from Debian's sources, then cached under /var/cache/zorvel),
# the whole program and its tests, the installer and the installed program, its
# page measured against the shipped build's (docs/WINDOWS.md).
ZORVEL_LINUX_PROGRAM=build/app/zorvel scripts/wine-tests.sh || status=1

# The shipped build on Debian 13 (Qt 6.8, Orca 48): built in a chroot made
# by debootstrap and cached under /var/cache/zorvel, and every one of its
# tests run there (docs/TESTING.md).
ZORVEL_JOBS="$jobs" scripts/debian13.sh || status=1

# Every test of the shipped build, last, so that its summary closes the run.
ctest --test-dir build --output-on-failure -j"$jobs" || status=1

[ "$status" -eq 0 ] || echo "Some tests failed: see above (Wine, sanitizer, Debian 13 or shipped build)." >&2
exit "$status"
