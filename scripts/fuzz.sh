#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang and runs each for a fixed time,
# starting from its seed files in fuzz/corpus/<target>. Fails on the first
# crash, leak, sanitizer report or broken property; the input that caused it
# is kept under build-fuzz/crashes.
#
#   scripts/fuzz.sh                      30 seconds per target
#   FUZZ_SECONDS=600 scripts/fuzz.sh     the longer run, ten minutes each
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds="${FUZZ_SECONDS:-30}"
fuzz_dir="$repo_dir/build-fuzz"  # the fuzz preset's build directory

if ! command -v clang++-14 >/dev/null; then
  echo "clang++-14 is missing: run scripts/install-deps.sh first" >&2
  exit 1
fi
build_preset fuzz

mkdir -p "$fuzz_dir/crashes"
for seeds in "$repo_dir"/fuzz/corpus/*/; do
  target="$(basename "$seeds")"
  # New inputs the run finds go to a corpus of the build's, never to the seeds.
  found="$fuzz_dir/corpus/$target"
  mkdir -p "$found"
  log="$fuzz_dir/$target.log"
  if ! "$fuzz_dir/fuzz/$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$fuzz_dir/crashes/$target-" \
      "$found" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "$target: crashed; the input is in $fuzz_dir/crashes" >&2
    exit 1
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  echo "$target: ${runs:-?} executions in ${seconds} s, no crash"
done
