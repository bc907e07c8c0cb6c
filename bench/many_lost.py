#!/usr/bin/env python3
"""Times repairs of many lost slices and of one lost piece: kestrup-cli builds against each
other and par2 repair, on the same recovery files, pinned to the same CPUs.

scattered: 16 MiB of random bytes cut into 4 KiB pieces with --recovery 30 % (2 KiB blocks,
8192 slices), a byte flipped in LOST random slices (seeded). lost: SIZE MiB cut into 100 MiB
pieces with --recovery 10 %, one piece deleted. Each round runs every command in turn, the
order reversed every other round, each from the same damaged set; every rebuilt piece is
compared with its digest. Reported: median, min and max wall seconds, peak resident size.

    bench/many_lost.py --cli A [--cli B ...] [--cpus 9-11] [--rounds 3] [--lost 2000]
                       [--size 2048] [--cases scattered,lost] [--dir DIR]
"""

import argparse
import hashlib
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MiB = 1 << 20


def run(argv, cwd, cpus, threads):
    env = dict(os.environ, OMP_NUM_THREADS=str(threads))
    start = time.monotonic()
    process = subprocess.Popen(["taskset", "-c", cpus] + argv, cwd=cwd, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(argv))
    return seconds, usage.ru_maxrss


def pieces(folder):
    return sorted(name for name in os.listdir(folder)
                  if name.startswith("movie.") and name[6:].isdigit())


def make(folder, size, piece, recovery, cli, cpus, threads):
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    with open(os.path.join(folder, "movie.avi"), "wb") as out:
        rng = random.Random(size)
        left = size
        while left:
            step = min(left, 16 * MiB)
            out.write(rng.randbytes(step))
            left -= step
    run([cli, "cut", "--size", str(piece), "--recovery", recovery, "movie.avi"], folder, cpus,
        threads)
    os.remove(os.path.join(folder, "movie.avi"))
    return {name: digest(os.path.join(folder, name)) for name in pieces(folder)}


def digest(path):
    with open(path, "rb") as data:
        return hashlib.file_digest(data, "sha256").digest()


def damage_scattered(folder, whole, lost, slice_size):
    rng = random.Random(lost)
    slices = []
    for name in sorted(whole):
        size = os.path.getsize(os.path.join(folder, name))
        slices += [(name, at) for at in range(0, size, slice_size)]
    damaged = {}
    for name, at in rng.sample(slices, lost):
        data = damaged.setdefault(name, bytearray(open(os.path.join(folder, name), "rb").read()))
        spot = at + rng.randrange(min(slice_size, len(data) - at))
        data[spot] ^= 0x5A
    return lambda: [open(os.path.join(folder, name), "wb").write(data)
                    for name, data in damaged.items()]


def damage_lost(folder, whole):
    name = sorted(whole)[len(whole) // 2]
    return lambda: os.path.exists(os.path.join(folder, name)) and os.remove(
        os.path.join(folder, name))


def tidy(folder, whole):
    for name in os.listdir(folder):
        if name.endswith(".1") or name.startswith(".") or ".tmp" in name:
            os.remove(os.path.join(folder, name))
    for name, want in whole.items():
        if digest(os.path.join(folder, name)) != want:
            sys.exit("rebuilt %s differs" % name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", action="append", required=True)
    parser.add_argument("--cpus", default="9-11")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--lost", type=int, default=2000)
    parser.add_argument("--size", type=int, default=2048, help="MiB of the lost case")
    parser.add_argument("--cases", default="scattered,lost")
    parser.add_argument("--dir", default=os.path.join(REPO, "build", "bench-data", "lost"))
    args = parser.parse_args()
    threads = sum(int(b) - int(a) + 1 for a, b in (part.split("-") if "-" in part
                                                    else (part, part)
                                                    for part in args.cpus.split(",")))
    for case in args.cases.split(","):
        folder = os.path.join(args.dir, case)
        if case == "scattered":
            whole = make(folder, 16 * MiB, 4096, "30%", args.cli[0], args.cpus, threads)
            damage = damage_scattered(folder, whole, args.lost, 2048)
            title = "16 MiB in 4 KiB pieces at 30 %%, %d scattered lost slices" % args.lost
        else:
            whole = make(folder, args.size * MiB, 100 * MiB, "10%", args.cli[0], args.cpus,
                         threads)
            damage = damage_lost(folder, whole)
            title = "%d MiB in 100 MiB pieces at 10 %%, one piece lost" % args.size
        commands = [(cli, [cli, "repair", "movie.kpl"]) for cli in args.cli]
        commands.append(("par2", ["par2", "repair", "-q", "-q", "movie.par2"]))
        times = {name: [] for name, _ in commands}
        for round_ in range(args.rounds):
            order = commands if round_ % 2 == 0 else commands[::-1]
            for name, argv in order:
                damage()
                seconds, rss = run(argv, folder, args.cpus, threads)
                tidy(folder, whole)
                times[name].append((seconds, rss))
        load = os.getloadavg()[0]
        print("%s, %d rounds, CPUs %s, load %.0f" % (title, args.rounds, args.cpus, load))
        for name, runs in times.items():
            walls = [s for s, _ in runs]
            print("  %-50s %7.2f s (%.2f-%.2f) %4d MiB" %
                  (name, statistics.median(walls), min(walls), max(walls),
                   max(r for _, r in runs) // 1024))


if __name__ == "__main__":
    main()
