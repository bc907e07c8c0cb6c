#!/usr/bin/env python3
"""What a cut with --sync costs in one build against another (pieces synced before their names
against one syncfs at the end), on the repository's disk and on a FAT image mounted through
fusefat.

    bench/sync-cost.py OLD_CLI [NEW_CLI] [--size MIB] [--fat-size MIB] [--rounds N]
                       [--series big,huge,small,fat]

NEW_CLI defaults to build/default/cli/kestrup-cli. Each round deletes the outputs, runs `sync`,
and times both commands as whole processes, alternating which goes first; it prints each one's
median wall time and the median, min and max of the per-round ratios NEW / OLD. The FAT series
needs fusefat and mkfs.vfat (scripts/install-deps) and the right to mount; it is skipped
otherwise. --series picks some of them: big (1.44 MB pieces), huge (64 MiB pieces), small
(4 KiB pieces), fat; all by default.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def series(label, clis, source, out, pieces, rounds):
    times = {cli: [] for cli in clis}
    ratios = []
    load = os.getloadavg()[0]
    for round_ in range(rounds + 1):
        order = clis if round_ % 2 == 0 else clis[::-1]
        got = {}
        for cli in order:
            shutil.rmtree(out, ignore_errors=True)
            os.mkdir(out)
            subprocess.run(["sync"], check=True)
            got[cli] = timed([cli, "cut", "--sync", "--size", str(pieces), "--out", out, source])
        if round_ == 0:
            continue  # warm-up
        for cli in clis:
            times[cli].append(got[cli])
        ratios.append(got[clis[1]] / got[clis[0]])
    shutil.rmtree(out, ignore_errors=True)
    old, new = (statistics.median(times[cli]) for cli in clis)
    print(f"{label}: old {old:.3f} s, new {new:.3f} s, new/old {statistics.median(ratios):.3f} "
          f"({min(ratios):.3f}-{max(ratios):.3f}), {rounds} rounds, load {load:.1f}-"
          f"{os.getloadavg()[0]:.1f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new", nargs="?", default=os.path.join(ROOT, "build/default/cli/kestrup-cli"))
    parser.add_argument("--size", type=int, default=1024)
    parser.add_argument("--fat-size", type=int, default=256)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--series", default="big,huge,small,fat")
    args = parser.parse_args()
    wanted = set(args.series.split(","))
    clis = [os.path.abspath(args.old), os.path.abspath(args.new)]
    data = os.path.join(ROOT, "build/bench-data")
    os.makedirs(data, exist_ok=True)
    work = tempfile.mkdtemp(prefix="sync-cost.", dir=data)
    try:
        source = os.path.join(work, "movie.bin")
        with open(source, "wb") as f:
            for _ in range(args.size):
                f.write(os.urandom(1 << 20))
        for key, pieces, name in (("big", 1457152, "1.44 MB pieces"),
                                  ("huge", 64 << 20, "64 MiB pieces")):
            if key not in wanted:
                continue
            series(f"system disk, {args.size} MiB, {name}", clis, source,
                   os.path.join(work, "out"), pieces, args.rounds)
        if "small" in wanted:
            tiny = os.path.join(work, "tiny.bin")
            with open(source, "rb") as f, open(tiny, "wb") as g:
                g.write(f.read(16 << 20))
            series("system disk, 16 MiB, 4 KiB pieces", clis, tiny, os.path.join(work, "out"),
                   4096, args.rounds)
        if "fat" not in wanted:
            return
        if shutil.which("fusefat") is None or shutil.which("mkfs.vfat") is None:
            print("FAT image: skipped (no fusefat or mkfs.vfat)")
            return
        fat_source = os.path.join(work, "small.bin")
        with open(source, "rb") as f, open(fat_source, "wb") as g:
            g.write(f.read(args.fat_size << 20))
        image = os.path.join(work, "fat.img")
        mount = os.path.join(work, "fat")
        os.mkdir(mount)
        with open(image, "wb") as f:
            f.truncate(max(args.fat_size * 3, 64) << 20)
        subprocess.run(["mkfs.vfat", "-F", "32", image], check=True, stdout=subprocess.DEVNULL)
        if subprocess.run(["fusefat", "-o", "rw+", image, mount], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode != 0:
            print("FAT image: skipped (cannot mount)")
            return
        try:
            series(f"FAT image through fusefat, {args.fat_size} MiB, 1.44 MB pieces", clis,
                   fat_source, os.path.join(mount, "out"), 1457152, args.rounds)
        finally:
            subprocess.run(["fusermount3", "-u", mount])
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
