#!/usr/bin/env bash
# Measures brivel against its floors under Wine on a virtual display and writes bench/results.md.
#   ./bench.sh                       the full run (about 8 minutes)
#   ./bench.sh --cpu-rounds 7        fewer CPU rounds, for a quick look
# Other options: ./bench.sh --help
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh

cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)" --target brivel floor_window floor_poll floor_click probe stand_in_player
# Debian's python3: the one that sees python3-xlib.
PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 bench/bench.py --build build/win64 "$@"
