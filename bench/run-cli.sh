#!/usr/bin/env bash
# Times kestrup-cli cut against `split -b` and kestrup-cli join against `cat` on one cached
# file of random bytes, alternating the commands, and prints the median wall time of each and
# the ratio kestrup/peer.
#
#   bench/run-cli.sh [SIZE] [RUNS]
#
# SIZE as head -c takes it (default 2G), RUNS per command (default 7, at least 7 for figures
# worth quoting). KESTRUP_CLI names the binary (default build/default/cli/kestrup-cli);
# BENCH_DIR the scratch folder (default build/bench-data, on the repository's disk, so that
# a tmpfs /tmp does not measure memory instead of the file system). Everything made there is
# deleted at the end.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
size=${1:-2G}
runs=${2:-7}
cli=${KESTRUP_CLI:-$repo/build/default/cli/kestrup-cli}
dir=${BENCH_DIR:-$repo/build/bench-data}
piece=1457152

[[ -x $cli ]] || { echo "no kestrup-cli at $cli (build it, or set KESTRUP_CLI)" >&2; exit 2; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
trap 'rm -rf "$dir"' EXIT
# The tool's own saved settings must not steer the runs.
export XDG_CONFIG_HOME=$dir/config

echo "making $size of random bytes in $dir"
head -c "$size" /dev/urandom >"$dir/src.bin"
bytes=$(stat -c %s "$dir/src.bin")
count=$(((bytes + piece - 1) / piece))
cat "$dir/src.bin" >/dev/null # warm the cache

now() { echo "${EPOCHREALTIME/./}"; } # microseconds

# Runs "$@" once after clean (a command), prints its wall time in microseconds. The writes of
# the previous run are flushed first so that their write-back does not land in this run.
timed() {
    local clean=$1
    shift
    eval "$clean"
    sync
    local start end
    start=$(now)
    "$@" >/dev/null 2>&1
    end=$(now)
    echo $((end - start))
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# The pieces in join order, named as the cut names them (.000 ... .999, .1000 ...).
pieces=()
for ((i = 0; i < count; i++)); do pieces+=("$(printf '%s/cut/src.%03d' "$dir" "$i")"); done

run_split() { cut_s+=("$(timed 'rm -rf "$dir/split"; mkdir "$dir/split"' \
    split -b "$piece" -a 4 "$dir/src.bin" "$dir/split/src.")"); }
run_cut() { cut_k+=("$(timed 'rm -rf "$dir/cut"' "$cli" cut --size "$piece" --out cut "$dir/src.bin")"); }
run_cat() { join_c+=("$(timed 'rm -f "$dir/cat.bin"' sh -c 'out=$1; shift; exec cat "$@" >"$out"' \
    sh "$dir/cat.bin" "${pieces[@]}")"); }
run_join() { join_k+=("$(timed 'rm -rf "$dir/joined"' "$cli" join --out "$dir/joined" "$dir/cut/src.kpl")"); }

cut_k=() cut_s=() join_k=() join_c=()
# Round 0 is a warm-up, not counted: on a virtual machine the first pass over memory the
# page cache has not used yet costs several times more than any later one. The order swaps
# every round, because here the command after a given one is measurably slower or faster.
for ((r = 0; r <= runs; r++)); do
    if ((r % 2)); then
        run_split; run_cut; run_cat; run_join
    else
        run_cut; run_split; run_join; run_cat
    fi
    echo "run $r: cut ${cut_k[-1]} split ${cut_s[-1]} join ${join_k[-1]} cat ${join_c[-1]} (us)"
    if ((r == 0)); then cut_k=() cut_s=() join_k=() join_c=(); fi
done
cmp -s "$dir/src.bin" "$dir/joined/src.bin" || { echo "joined file differs" >&2; exit 1; }
cmp -s "$dir/src.bin" "$dir/cat.bin" || { echo "cat's file differs" >&2; exit 1; }

report() {
    local name=$1 peer=$2 mine theirs
    shift 2
    mine=$(printf '%s\n' "${@:1:runs}" | median)
    theirs=$(printf '%s\n' "${@:runs+1}" | median)
    awk -v n="$name" -v p="$peer" -v a="$mine" -v b="$theirs" 'BEGIN {
        printf "%-5s median %8.1f ms   %-5s median %8.1f ms   ratio %.3f\n",
               n, a / 1000, p, b / 1000, a / b }'
}
echo "$bytes bytes, $count pieces of $piece, $runs runs each:"
report cut split "${cut_k[@]}" "${cut_s[@]}"
report join cat "${join_k[@]}" "${join_c[@]}"
