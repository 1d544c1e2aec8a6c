#!/bin/sh
# Sets up a fresh Debian 12 machine, builds everything and runs every test
# headless; the last lines are CTest's summary.
set -eu
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
