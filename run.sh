#!/usr/bin/env bash
# Builds brivel and starts it with the default skin: on your X display when there is one,
# otherwise on a virtual display, where it saves a screenshot and prints where it is.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)" --target brivel

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  cd build/win64
  exec env WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine brivel.exe
fi
exec python3 tools/run_virtual.py build/win64 build/screenshot.png
