#!/usr/bin/env bash
# Runs a libFuzzer target for a bounded time: run_fuzzer.sh FUZZER SECONDS ARTIFACTS [ARGS...],
# ARGS being libFuzzer's (corpus folders, flags). A crash fails the run, and each input it
# left in ARTIFACTS is printed in hex, so that the report of a CI run holds it.
set -uo pipefail
fuzzer=$1
seconds=$2
artifacts=$3
shift 3
rm -rf "$artifacts"
mkdir -p "$artifacts"
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" "$@"
status=$?
if [ "$status" -ne 0 ]; then
  for input in "$artifacts"/*; do
    [ -f "$input" ] || continue
    echo "$(basename "$fuzzer") failed on $(basename "$input") ($(stat -c %s "$input") bytes), in hex:"
    od -Ax -tx1z -v "$input"
  done
fi
exit "$status"
