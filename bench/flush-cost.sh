#!/usr/bin/env bash
# Times the ways of bringing a cut's pieces to the disk (no flush, fdatasync per piece, one
# syncfs at the end) on the repository's disk, for floppy-sized and large pieces.
#   bench/flush-cost.sh [SIZE_MIB] [ROUNDS]     (default 1024, 5; BENCH_DIR, FLUSH_COST override)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
size="${1:-1024}"
rounds="${2:-5}"
tool="${FLUSH_COST:-$root/build/default/bench/flush_cost}"
dir="${BENCH_DIR:-$root/build/bench-data}/flush"
[ -x "$tool" ] || cmake --build --preset default --target flush_cost >/dev/null
mkdir -p "$dir"
trap 'rm -rf "$dir"' EXIT
# 1.44 MB floppy pieces and 64 MiB pieces of SIZE MiB; 4096 pieces of 4 KiB (16 MiB).
"$tool" "$dir" "$size" 1423 "$rounds"
"$tool" "$dir" "$size" 65536 "$rounds"
"$tool" "$dir" 16 4 "$rounds"
