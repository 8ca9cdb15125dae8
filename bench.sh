#!/usr/bin/env bash
# Measures brivel against its floors under Wine on a virtual display and writes bench/results.md.
#   ./bench.sh                       the full run (about 11 minutes, the alpha skin's rows included)
#   ./bench.sh --cpu-rounds 7        fewer CPU rounds, for a quick look
#   ./bench.sh --scenario alpha      only the rows of the alpha skin (or default: only the others; scale:
#                                    only the rows at scale 2)
#   ./bench.sh linux [options]       the Linux bar against its X11 floors (bench/linux/), written to
#                                    bench/results-linux.md (options: ./bench.sh linux --help)
#   ./bench.sh wayland [options]     the Linux bar's Wayland shell against its Wayland floors on a
#                                    headless sway (bench/wayland/), written to bench/results-wayland.md
#                                    (about 8 minutes; options: ./bench.sh wayland --help)
# Other options: ./bench.sh --help. The Windows bench is bench/win/; what the two share, bench/shared/.
# They run from here as packages of bench/: python3 -m bench.win.bench, python3 -m bench.linux.bench,
# python3 -m bench.wayland.bench.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh

if [ "${1:-}" = linux ]; then
  shift
  cmake --preset linux >/dev/null
  cmake --build --preset linux -j "$(nproc)" --target brivel mpris_player
  # The floors and the hung player are a project of their own, built the way the linux preset builds
  # the bar.
  cmake -S bench/linux -B build/bench-linux -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/bench-linux -j "$(nproc)"
  PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 -m bench.linux.bench "$@"
fi

if [ "${1:-}" = wayland ]; then
  shift
  cmake --preset linux >/dev/null
  cmake --build --preset linux -j 4 --target brivel mpris_player wl_virtual_pointer
  # The floors and the screencopy probe: a project of their own, as the X11 floors are.
  cmake -S bench/wayland -B build/bench-wayland -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/bench-wayland -j 4
  PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 -m bench.wayland.bench "$@"
fi

cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)" --target brivel floor_window floor_poll floor_click probe stand_in_player
# Debian's python3: the one that sees python3-xlib.
PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 -m bench.win.bench --build build/win64 "$@"
