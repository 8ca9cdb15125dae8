#!/usr/bin/env bash
# Runs the fuzzers for as long as asked: tools/fuzz.sh [TARGET|all] [SECONDS] [libFuzzer options...]
# (SECONDS 0: until stopped; -fork=N or -jobs=N run several at once). Builds the fuzz preset first.
# What a target finds is kept in build/fuzz/long/TARGET/corpus for the next run, inputs that fail
# in build/fuzz/long/TARGET/artifacts; the committed seeds in tests/fuzz/corpus are only read.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh

target=${1:-all}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

found=0
failed=0
while read -r name binary seeds max_len; do
  [ "$target" = all ] || [ "$target" = "$name" ] || continue
  found=1
  work=build/fuzz/long/$name
  mkdir -p "$work"
  echo "== $name, ${seconds}s (log: $work/fuzz.log)"
  if tests/fuzz/run_fuzzer.sh "$binary" "$seeds" "$work" "$seconds" -max_len="$max_len" "$@" \
    >"$work/fuzz.log" 2>&1; then
    grep -E '^(Done|stat::)' "$work/fuzz.log" || true
  else
    failed=1
    tail -n 40 "$work/fuzz.log"
    echo "== $name FAILED; the input is in $work/artifacts"
  fi
done <build/fuzz/fuzzers.txt

if [ "$found" -eq 0 ]; then
  echo "No fuzzer named '$target'; there are: $(cut -d' ' -f1 build/fuzz/fuzzers.txt | tr '\n' ' ')" >&2
  exit 2
fi
exit "$failed"
