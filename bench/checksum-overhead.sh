#!/usr/bin/env bash
# What --checksum costs a cut: times `kestrup-cli cut` with and without it on one cached file
# of random bytes, alternating the two and swapping their order every round, and prints the
# median wall time of each, the ratio of the medians and the spread of the per-round ratios.
#
#   bench/checksum-overhead.sh [SIZE] [RUNS]
#
# SIZE as head -c takes it (default 2G), RUNS rounds (default 9). KESTRUP_CLI names the
# binary (default build/default/cli/kestrup-cli); BENCH_DIR the scratch folder (default
# build/bench-data, on the repository's disk). Everything made there is deleted at the end.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
size=${1:-2G}
runs=${2:-9}
cli=${KESTRUP_CLI:-$repo/build/default/cli/kestrup-cli}
dir=${BENCH_DIR:-$repo/build/bench-data}/checksum

[[ -x $cli ]] || { echo "no kestrup-cli at $cli (build it, or set KESTRUP_CLI)" >&2; exit 2; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME=$dir/config

echo "making $size of random bytes in $dir"
head -c "$size" /dev/urandom >"$dir/src.bin"

now() { echo "${EPOCHREALTIME/./}"; } # microseconds

# One cut into a fresh folder, after the same preparation for both: the last run's output
# deleted and flushed, memory touched by writing and deleting 2 GiB (the virtual machine hands
# freed memory back to its host, and whatever ran before otherwise sets the pace), the source
# read into the cache. Prints the wall time in microseconds.
timed_cut() {
    rm -rf "$dir/out"
    dd if=/dev/zero of="$dir/fill" bs=4M count=512 status=none
    rm -f "$dir/fill"
    sync
    cat "$dir/src.bin" >/dev/null
    local start end
    start=$(now)
    "$cli" cut --size 1457152 --out out "$@" "$dir/src.bin" >/dev/null 2>&1
    end=$(now)
    echo $((end - start))
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

plain=() summed=() ratios=()
# Round 0 warms up and is not counted.
for ((r = 0; r <= runs; r++)); do
    if ((r % 2)); then
        s=$(timed_cut --checksum); p=$(timed_cut)
    else
        p=$(timed_cut); s=$(timed_cut --checksum)
    fi
    echo "round $r: cut $p us, cut --checksum $s us"
    ((r == 0)) && continue
    plain+=("$p") summed+=("$s")
    ratios+=("$(awk -v a="$s" -v b="$p" 'BEGIN { printf "%.3f", a / b }')")
done
(cd "$dir/out" && sha256sum -c --quiet src.sha256) || { echo "checksums do not verify" >&2; exit 1; }

mp=$(printf '%s\n' "${plain[@]}" | median)
ms=$(printf '%s\n' "${summed[@]}" | median)
lo=$(printf '%s\n' "${ratios[@]}" | sort -n | head -1)
hi=$(printf '%s\n' "${ratios[@]}" | sort -n | tail -1)
mr=$(printf '%s\n' "${ratios[@]}" | median)
awk -v a="$mp" -v b="$ms" -v lo="$lo" -v hi="$hi" -v mr="$mr" -v n="$runs" 'BEGIN {
    printf "%d rounds: cut median %.1f ms, cut --checksum median %.1f ms, overhead %+.1f %%\n",
           n, a / 1000, b / 1000, (b / a - 1) * 100
    printf "per-round ratio: median %.3f, from %.3f to %.3f\n", mr, lo, hi }'
