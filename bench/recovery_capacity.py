#!/usr/bin/env python3
"""What kestrup-cli's recovery data repairs against Debian's par2 at the same percentage.

For each set (pieces x piece size) and percentage a set is cut with `kestrup-cli cut
--recovery P%`; its pieces are copied twice, once for `par2 create -rP` with par2's defaults
and once for `par2 create` given kestrup's block size and count. Each damage, seeded, is laid
alike on the pieces of every copy, then repaired four ways:

  ours   kestrup-cli repair of kestrup's set
  par2   par2 repair of par2's own set (its defaults)
  p<-k   par2 repair of kestrup's set (par2 reading kestrup's files)
  k<-p   kestrup-cli repair of the set par2 made with kestrup's block size and count

A repair counts when it exits 0 and every damaged piece is byte-exact after it; one that
exits 0 with a wrong byte, or that changed an undamaged piece, is a fault. Damages: random
flipped bytes, bad 4 KiB sectors (zeroed, aligned in the piece) and single-byte shifts
(an insertion or a deletion, near a piece's start or in its middle, one per piece), each at
two levels scaled to par2's recovery block count R. Printed per row: par2's and kestrup's
block size and count, the recovery files' size against P % + 1 %, the peak RSS of the cut
and the repairs, and the outcome of each repair (+ repaired, - not, ! fault).

    bench/recovery_capacity.py [--sets 20x1457152,...] [--percents 5,10,30] [--seed N]
                               [--dir DIR] [--cli PATH]
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SECTOR = 4096
MAIN = b"PAR 2.0\0Main\0\0\0\0"


def run(argv, cwd):
    """Exit code and peak RSS (KiB) of one command, by /usr/bin/time: a child's own
    ru_maxrss from here would start at this script's size when it forked."""
    peak = os.path.join(cwd, "..", "peak")
    code = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", peak] + argv, cwd=cwd,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    with open(peak) as f:
        return code, int(f.read().split()[-1])


def must(argv, cwd):
    code, peak = run(argv, cwd)
    if code != 0:
        sys.exit("failed (%d): %s in %s" % (code, " ".join(argv[:4]), cwd))
    return peak


def block_size(index_path):
    """The slice size of a PAR2 set from its main packet."""
    with open(index_path, "rb") as f:
        data = f.read()
    at = 0
    while at + 64 <= len(data):
        length = struct.unpack_from("<Q", data, at + 8)[0]
        if data[at + 48:at + 64] == MAIN:
            return struct.unpack_from("<Q", data, at + 64)[0]
        at += max(length, 64)
    sys.exit("no main packet in %s" % index_path)


def recovery_files(folder):
    return sorted(n for n in os.listdir(folder) if n.endswith(".par2"))


def block_count(folder):
    count = 0
    for name in recovery_files(folder):
        if "+" in name:
            count += int(name.rsplit("+", 1)[1].split(".")[0])
    return count


class Copy:
    """One folder of the set's pieces with recovery data beside them."""

    def __init__(self, folder, pieces):
        self.folder = folder
        self.pieces = pieces
        self.files = set(os.listdir(folder))
        self.stats = {p: self.stat(p) for p in pieces}

    def path(self, piece):
        return os.path.join(self.folder, piece)

    def stat(self, piece):
        s = os.stat(self.path(piece))
        return s.st_size, s.st_mtime_ns, s.st_ino

    def damage(self, damaged):
        for piece, data in damaged.items():
            os.remove(self.path(piece))
            with open(self.path(piece), "wb") as f:
                f.write(data)
            self.stats[piece] = self.stat(piece)

    def repair(self, argv, originals):
        """'+' repaired byte-exact, '-' not repaired, '!' a fault; and the peak RSS."""
        code, peak = run(argv, self.folder)
        exact = True
        for piece, data in originals.items():
            try:
                with open(self.path(piece), "rb") as f:
                    exact = exact and f.read() == data
            except FileNotFoundError:
                exact = False
        touched = [p for p in self.pieces if p not in originals and self.stat(p) != self.stats[p]]
        if touched or (code == 0 and not exact):
            outcome = "!"
            print("  %s in %s: %s" % (argv[0], self.folder, "changed " + " ".join(touched)
                                      if touched else "exit 0, a piece not as it was"))
        else:
            outcome = "+" if code == 0 and exact else "-"
        self.restore(originals)
        return outcome, peak

    def restore(self, originals):
        for name in set(os.listdir(self.folder)) - self.files:
            os.remove(os.path.join(self.folder, name))
        for piece, data in originals.items():
            if os.path.exists(self.path(piece)):
                os.remove(self.path(piece))
            with open(self.path(piece), "wb") as f:
                f.write(data)
            self.stats[piece] = self.stat(piece)


def flips(rng, sizes, count):
    total = sum(sizes.values())
    names = sorted(sizes)
    edits = {}
    for _ in range(count):
        at = rng.randrange(total)
        for name in names:
            if at < sizes[name]:
                edits.setdefault(name, []).append(("flip", at, rng.randrange(1, 256)))
                break
            at -= sizes[name]
    return edits


def sectors(rng, sizes, count):
    spots = [(name, s) for name in sorted(sizes)
             for s in range((sizes[name] + SECTOR - 1) // SECTOR)]
    edits = {}
    for name, s in rng.sample(spots, min(count, len(spots))):
        edits.setdefault(name, []).append(("zero", s * SECTOR, 0))
    return edits


def shifts(rng, sizes, count):
    edits = {}
    for name in rng.sample(sorted(sizes), min(count, len(sizes))):
        size = sizes[name]
        near = min(64, size - 1)
        if rng.random() < 0.5:
            at = rng.randrange(near)
        else:
            at = size // 2 + rng.randrange(near) - near // 2
        edits[name] = [(rng.choice(("insert", "delete")), at, rng.randrange(256))]
    return edits


def apply(data, edits):
    data = bytearray(data)
    # From the end, so that a shift leaves the offsets before it.
    for kind, at, value in sorted(edits, key=lambda e: -e[1]):
        if kind == "flip":
            data[at] ^= value
        elif kind == "zero":
            data[at:at + SECTOR] = bytes(len(data[at:at + SECTOR]))
        elif kind == "insert":
            data[at:at] = bytes([value])
        else:
            del data[at]
    return bytes(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sets", default="20x1457152,100x1457152,1000x65536,16384x4096")
    parser.add_argument("--percents", default="5,10,30")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--dir", default=os.path.join(REPO, "build", "bench-data", "capacity"))
    parser.add_argument("--cli", default=os.path.join(REPO, "build", "default", "cli",
                                                      "kestrup-cli"))
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    print("seed %d, %d cores, load at start %.1f" % (args.seed, os.cpu_count(),
                                                     os.getloadavg()[0]))
    print("%-13s %3s %-8s %5s %-15s %-15s %14s %6s %6s %6s %-7s" % (
        "set", "P", "damage", "n", "par2 block x R", "ours block x R", "ours/(P+1)%",
        "cut", "repair", "par2", "o p <k"))
    faults = 0
    for shape in args.sets.split(","):
        count, size = (int(x) for x in shape.split("x"))
        for percent in (int(p) for p in args.percents.split(",")):
            rng = random.Random("%d/%s/%d" % (args.seed, shape, percent))
            base = os.path.join(args.dir, "%s-%d" % (shape, percent))
            shutil.rmtree(base, ignore_errors=True)
            ours, theirs, same = (os.path.join(base, n) for n in ("ours", "par2", "same"))
            os.makedirs(ours)
            source = os.path.join(ours, "movie.bin")
            # The last piece shorter, as a cut's is.
            with open(source, "wb") as f:
                f.write(rng.randbytes(count * size - size // 3))
            cut_peak = must([cli, "cut", "--yes", "-q", "--size", str(size), "--recovery",
                             "%d%%" % percent, source], ours)
            os.remove(source)
            pieces = sorted(n for n in os.listdir(ours) if n.split(".")[-1].isdigit())
            sizes = {p: os.path.getsize(os.path.join(ours, p)) for p in pieces}
            set_bytes = sum(sizes.values())
            ours_block = block_size(os.path.join(ours, "movie.par2"))
            ours_count = block_count(ours)
            ours_bytes = sum(os.path.getsize(os.path.join(ours, n)) for n in recovery_files(ours))
            for folder in (theirs, same):
                os.makedirs(folder)
                for p in pieces + ["movie.kpl"]:
                    shutil.copyfile(os.path.join(ours, p), os.path.join(folder, p))
            # par2's default of 2000 blocks refuses more files than that: then one a file.
            if run(["par2", "create", "-q", "-q", "-r%d" % percent, "movie.par2"] + pieces,
                   theirs)[0] != 0:
                for name in recovery_files(theirs):
                    os.remove(os.path.join(theirs, name))
                must(["par2", "create", "-q", "-q", "-b%d" % len(pieces), "-r%d" % percent,
                      "movie.par2"] + pieces, theirs)
            must(["par2", "create", "-q", "-q", "-s%d" % ours_block, "-c%d" % ours_count,
                  "movie.par2"] + pieces, same)
            their_block = block_size(os.path.join(theirs, "movie.par2"))
            their_count = block_count(theirs)
            mine = Copy(ours, pieces)
            copies = [mine, Copy(theirs, pieces), mine, Copy(same, pieces)]
            repairs = [[cli, "repair", "movie.kpl"], ["par2", "repair", "-q", "-q", "movie.par2"],
                       ["par2", "repair", "-q", "-q", "movie.par2"], [cli, "repair", "movie.kpl"]]
            levels = [("flips", flips, [their_count * 3 // 4, their_count]),
                      ("sectors", sectors, [their_count // 2, their_count * 9 // 10]),
                      ("shifts", shifts, [min(their_count // 4, count * 2 // 5),
                                                  their_count // 2])]
            for name, make, counts in levels:
                for n in sorted(set(min(c, count if make is shifts else c) for c in counts)):
                    edits = make(rng, sizes, max(n, 1))
                    originals = {}
                    for piece in edits:
                        with open(os.path.join(ours, piece), "rb") as f:
                            originals[piece] = f.read()
                    damaged = {p: apply(originals[p], e) for p, e in edits.items()}
                    outcomes = []
                    peaks = []
                    for copy, argv in zip(copies, repairs):
                        copy.damage(damaged)
                        outcome, peak = copy.repair(argv, originals)
                        outcomes.append(outcome)
                        peaks.append(peak)
                    # A fault: a wrong byte or a changed piece anywhere, or par2 repairing
                    # what kestrup does not from the same percentage or the same files.
                    short = outcomes[0] != "+" and "+" in (outcomes[1], outcomes[2])
                    wrong = "!" in outcomes or (outcomes[3] != "+" and outcomes[2] == "+")
                    faults += short or wrong
                    print("%-13s %3d %-8s %5d %7d x %-5d %7d x %-5d %7.2f%%/%d%% %5dM %5dM %5dM "
                          "%s %s %s %s%s" % (
                              shape, percent, name, max(n, 1), their_block, their_count,
                              ours_block, ours_count, 100.0 * ours_bytes / set_bytes,
                              percent + 1, cut_peak // 1024, max(peaks[0], peaks[3]) // 1024,
                              max(peaks[1], peaks[2]) // 1024, *outcomes,
                              "  <- short" if short or wrong else ""), flush=True)
            if ours_bytes > set_bytes * (percent + 1) / 100 and percent >= 5:
                faults += 1
                print("  recovery files over P %% + 1 %%: %d > %d" % (
                    ours_bytes, set_bytes * (percent + 1) // 100), flush=True)
            shutil.rmtree(base)
    print("faults: %d" % faults)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
