#!/usr/bin/env python3
"""Times kestrup-cli's recovery data against par2 on the same set, side by side.

cut: `kestrup-cli cut --recovery 10%` against the two-step way, `kestrup-cli cut` then
`par2 create -r10` of its pieces with the same block size. repair: one piece deleted from a
set that cut --recovery made, rebuilt by `kestrup-cli repair` and by `par2 repair`; the piece
is compared with its bytes after each. Cached: the source or the pieces are read once before
each command, untimed. The commands alternate and their order is reversed every other round;
reported per command: median, min and max wall time, peak resident size (of the child, from
wait4), the ratio as the median of the per-round ratios with their min and max, and the load
average seen. par2 runs with its own defaults (OpenMP on every core).

    bench/against_par2.py [--size MiB] [--rounds N] [--dir DIR] [--cli PATH]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

from against_coreutils import read_once

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FLOPPY = 1457152
MiB = 1 << 20


def run(argv, cwd):
    """Wall seconds and peak RSS (KiB) of one command; fails loudly."""
    start = time.monotonic()
    process = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(argv))
    return seconds, usage.ru_maxrss


def outputs(folder):
    return [os.path.join(folder, name) for name in os.listdir(folder) if name != "movie.avi"]


def clean(folder):
    for path in outputs(folder):
        os.remove(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size", type=int, default=2048, help="MiB (default 2048)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--dir", default=os.path.join(REPO, "build", "bench-data", "par2"))
    parser.add_argument("--cli", default=os.path.join(REPO, "build", "default", "cli",
                                                      "kestrup-cli"))
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    folder = args.dir
    clean(folder)
    source = os.path.join(folder, "movie.avi")
    size = args.size * MiB
    if not os.path.exists(source) or os.path.getsize(source) != size:
        with open(source, "wb") as f:
            for _ in range(args.size):
                f.write(os.urandom(MiB))
    pieces = (size + FLOPPY - 1) // FLOPPY
    block = (FLOPPY // 2 + 3) // 4 * 4
    cut = [args.cli, "cut", "--yes", "--size", str(FLOPPY), source]

    def piece_paths():
        return [os.path.join(folder, "movie.%03d" % n) for n in range(pieces)]

    def cut_recovery():
        clean(folder)
        read_once([source])
        return run(cut[:2] + ["--recovery", "10%"] + cut[2:], folder)

    def two_step():
        clean(folder)
        read_once([source])
        first = run(cut, folder)
        second = run(["par2", "create", "-q", "-q", "-s%d" % block, "-r10", "movie.par2"]
                     + ["movie.%03d" % n for n in range(pieces)], folder)
        return first[0] + second[0], max(first[1], second[1])

    lost = os.path.join(folder, "movie.%03d" % (pieces // 2))

    def repair_with(argv):
        def timed():
            with open(lost, "rb") as f:
                bytes_before = f.read()
            os.remove(lost)
            read_once([p for p in piece_paths() if p != lost] +
                      [p for p in outputs(folder) if p.endswith(".par2")])
            result = run(argv, folder)
            with open(lost, "rb") as f:
                if f.read() != bytes_before:
                    sys.exit("%s rebuilt other bytes" % argv[0])
            return result
        return timed

    series = {
        "cut": [("cut --recovery 10%", cut_recovery), ("cut, par2 create -r10", two_step)],
        "repair": [("kestrup-cli repair", repair_with([args.cli, "repair", "movie.kpl"])),
                   ("par2 repair", repair_with(["par2", "repair", "-q", "-q", "movie.par2"]))],
    }
    print("%d MiB random, %d pieces of %d bytes, block %d, cached, %d rounds, %d cores, "
          "load at start %.1f" % (args.size, pieces, FLOPPY, block, args.rounds, os.cpu_count(),
                                  os.getloadavg()[0]))
    for name, commands in series.items():
        if name == "repair":
            clean(folder)
            run(cut[:2] + ["--recovery", "10%"] + cut[2:], folder)
        times = {label: [] for label, _ in commands}
        peaks = {label: 0 for label, _ in commands}
        loads = []
        for round_ in range(args.rounds + 1):
            order = commands if round_ % 2 == 0 else list(reversed(commands))
            for label, command in order:
                seconds, peak = command()
                loads.append(os.getloadavg()[0])
                if round_ > 0:  # the first round warms up
                    times[label].append(seconds)
                    peaks[label] = max(peaks[label], peak)
        ours, theirs = commands[0][0], commands[1][0]
        ratios = [a / b for a, b in zip(times[ours], times[theirs])]
        print("\n%s" % name)
        print("  %-24s %9s %9s %9s %9s" % ("command", "median", "min", "max", "peak RSS"))
        for label, _ in commands:
            t = times[label]
            print("  %-24s %8.2fs %8.2fs %8.2fs %7dMiB" % (label, statistics.median(t), min(t),
                                                          max(t), peaks[label] // 1024))
        print("  ratio %s / %s: median %.3f (%.3f-%.3f); load %.1f-%.1f" % (
            ours, theirs, statistics.median(ratios), min(ratios), max(ratios), min(loads),
            max(loads)))
    clean(folder)


if __name__ == "__main__":
    main()
