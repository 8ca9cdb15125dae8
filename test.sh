#!/usr/bin/env bash
# Builds everything and runs every test: the platform-free rules natively (with sanitizers, and
# briefly under libFuzzer), the Win32 pieces under Wine, the real brivel.exe end to end under Wine
# on virtual displays, the release zips unpacked and run, and the Linux bar end to end on virtual
# displays.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs"
# The release zips (win64 from the build above, win32 from a build of the programs alone): the
# package tests unpack and run them.
./package.sh

# End-to-end tests mostly wait on Wine and X, so they may outnumber the cores a little.
ctest --preset native -j "$jobs"
ctest --preset linux -j "$jobs"
ctest --preset fuzz -j "$jobs"  # each fuzzer for a few seconds from its committed seeds
ctest --preset win64 -j $((jobs + 2)) "$@"
