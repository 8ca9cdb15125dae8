#!/usr/bin/env bash
# Builds everything and runs every test: the platform-free rules natively (with sanitizers), the
# Win32 pieces under Wine, and the real brivel.exe end to end under Wine on virtual displays.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs"

# End-to-end tests mostly wait on Wine and X, so they may outnumber the cores a little.
ctest --preset native -j "$jobs"
ctest --preset win64 -j $((jobs + 2)) "$@"
