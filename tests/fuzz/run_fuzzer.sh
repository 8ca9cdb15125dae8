#!/usr/bin/env bash
# Runs one fuzzer for a while: run_fuzzer.sh [--fresh] FUZZER SEEDS WORK SECONDS [libFuzzer options]
# New inputs go to WORK/corpus (emptied first with --fresh), inputs that fail to WORK/artifacts;
# SEEDS is only read.
set -euo pipefail
fresh=0
if [ "${1:-}" = --fresh ]; then
  fresh=1
  shift
fi
fuzzer=$(realpath "$1") seeds=$(realpath "$2") work=$3 seconds=$4
shift 4
[ "$fresh" -eq 1 ] && rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
work=$(realpath "$work")
cd "$work"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" "$seeds"
