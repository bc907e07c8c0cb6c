#!/usr/bin/env python3
"""Times kestrup-cli cut and join on file systems that share blocks, and against the limit.

For each file system asked for (xfs and btrfs on sparse loop images made here and deleted at
the end, ext4 being the folder --dir is on) a random source is cut, cached, by:

  cut            kestrup-cli cut with its default pool
  cut --jobs 1   kestrup-cli cut on one thread
  split          split -b, the peer
  limit          bench's limit_cutter: one copy_file_range a piece (a clone where the file
                 system shares blocks), on as many threads as the cut's pool has writers,
                 nothing else: the fastest cut this machine can do
  limit 1        the same on one thread, the yardstick of cut --jobs 1

and the reference pieces are joined by kestrup-cli join and by cat. With --before, an earlier
build's cut, cut --jobs 1 and join run in the same rounds, and each of this build's rows says
its ratio to that build's. Two piece sizes: 1474560
bytes (1440 KiB, whole 4 KiB blocks) and the 1.44MB preset's 1457152 (not). The commands
alternate, in reversed order every other round, after a warm-up round; before each one the
outputs are deleted, the file system synced and the inputs read. Per command: median, min and
max wall time, the median of the per-round ratios to its peer and to the limit (min-max), and
the data it added to the file system (used blocks after a sync, before and after; what a
clone shares is not added). The load average is printed with each round: other programs on
the machine move the figures, and the rounds are then worth repeating.

    sudo bench/shared_blocks.py [--size MIB] [--image GIB] [--rounds N] [--cpus LIST]
                                [--kinds xfs,btrfs,ext4] [--dir DIR] [--before CLI]

Defaults: 2048 MiB, 8 GiB images (smaller when the disk under --dir has less room: said in
the header), 7 rounds, --dir build/bench-data. Needs root, losetup, mkfs.xfs, mkfs.btrfs.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MiB = 1 << 20
GiB = 1 << 30
SIZES = [1474560, 1457152]


def run(argv, **kwargs):
    subprocess.run(argv, check=True, stdin=subprocess.DEVNULL, **kwargs)


def used(path):
    os.sync()
    st = os.statvfs(path)
    return (st.f_blocks - st.f_bfree) * st.f_frsize


def read_once(paths):
    buffer = bytearray(4 * MiB)
    for path in paths:
        with open(path, "rb", buffering=0) as f:
            while f.readinto(buffer):
                pass


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.unlink(path)


class Image:
    """A file system of kind on a sparse image under folder, mounted at folder/kind."""

    def __init__(self, kind, folder, size):
        self.image = os.path.join(folder, kind + ".img")
        self.mount = os.path.join(folder, kind)
        with open(self.image, "wb") as f:
            f.truncate(size)
        mkfs = ["mkfs.xfs", "-q", "-m", "reflink=1"] if kind == "xfs" else ["mkfs.btrfs", "-q"]
        run(mkfs + [self.image], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.makedirs(self.mount)
        run(["mount", "-o", "loop", self.image, self.mount])

    def close(self):
        run(["umount", self.mount])
        os.rmdir(self.mount)
        os.unlink(self.image)


class Command:
    def __init__(self, name, argv, inputs, output, peer=None, limit=None, stdout_to=None,
                 before=None):
        self.name, self.argv, self.inputs, self.output = name, argv, inputs, output
        self.peer, self.limit, self.stdout_to, self.before = peer, limit, stdout_to, before
        self.times, self.added = [], []
        self.errors = None
        self.check = None

    def run(self, where):
        remove(self.output)
        if not self.stdout_to:
            os.makedirs(self.output)
        read_once(self.inputs)
        before = used(where)
        out = open(self.stdout_to, "wb") if self.stdout_to else subprocess.DEVNULL
        start = time.perf_counter()
        status = subprocess.call(self.argv, stdin=subprocess.DEVNULL, stdout=out,
                                 stderr=self.errors)
        elapsed = time.perf_counter() - start
        if self.stdout_to:
            out.close()
        if status != 0:
            sys.exit("%s exited with %d" % (" ".join(self.argv[:3]), status))
        added = used(where) - before
        if self.check:
            self.check(self.output)
        # The next command's room: an image holds the source, the pieces and one output.
        remove(self.output)
        return elapsed, added


def commands(args, where, source, ref, pieces, piece):
    out = lambda name: os.path.join(where, name)
    log = os.path.join(ref, "src.kpl")
    cut = lambda cli: [cli, "cut", "--yes", "-q", "--size", str(piece)]
    join = lambda cli: [cli, "join", "--yes", "-q"]
    before = lambda name: name + " before" if args.before else None
    todo = [
        Command("cut", cut(args.cli) + ["--out", out("cut"), source], [source], out("cut"),
                "split", "limit", before=before("cut")),
        Command("cut --jobs 1", cut(args.cli) + ["--jobs", "1", "--out", out("cut1"), source],
                [source], out("cut1"), "split", "limit 1", before=before("cut --jobs 1")),
        Command("split", ["split", "-b", str(piece), "-a", "5", source, out("split") + "/src."],
                [source], out("split"), None, "limit"),
        Command("limit", [args.limit, source, str(piece), out("limit"), str(args.writers)],
                [source], out("limit")),
        Command("limit 1", [args.limit, source, str(piece), out("limit1"), "1"], [source],
                out("limit1")),
        Command("join", join(args.cli) + ["--out", out("joined"), log], pieces, out("joined"),
                "cat", before=before("join")),
    ]
    if args.before:
        todo += [
            Command("cut before", cut(args.before) + ["--out", out("cutb"), source], [source],
                    out("cutb"), "split", "limit"),
            Command("cut --jobs 1 before",
                    cut(args.before) + ["--jobs", "1", "--out", out("cut1b"), source], [source],
                    out("cut1b"), "split", "limit 1"),
            Command("join before", join(args.before) + ["--out", out("joinedb"), log], pieces,
                    out("joinedb"), "cat"),
        ]
    # The two joins' outputs are checked: the last but one and the last.
    return todo + [Command("cat", ["cat", *pieces], pieces, out("cat.out"),
                           stdout_to=out("cat.out"))]


def same(source, made):
    if subprocess.call(["cmp", "-s", source, made]):
        sys.exit("%s differs from the source" % made)


def ratio(a, b):
    values = [x / y for x, y in zip(a.times, b.times)]
    return "%.2f (%.2f-%.2f)" % (statistics.median(values), min(values), max(values))


def measure(args, kind, where):
    source = os.path.join(where, "src")
    with open(source, "wb") as f, open("/dev/urandom", "rb") as random:
        for _ in range(args.size):
            f.write(random.read(MiB))
    os.sync()
    for piece in SIZES:
        ref = os.path.join(where, "ref")
        os.makedirs(ref)
        run([args.cli, "cut", "--yes", "-q", "--size", str(piece), "--out", ref, source])
        count = (args.size * MiB + piece - 1) // piece
        pieces = [os.path.join(ref, "src.%03d" % n) for n in range(count)]
        todo = commands(args, where, source, ref, pieces, piece)
        for c in todo:
            if c.name.startswith("join"):
                c.check = lambda out: same(source, os.path.join(out, "src"))
        todo[-1].check = lambda out: same(source, out)
        loads = []
        for r in range(args.rounds + 1):
            for c in todo if r % 2 == 0 else todo[::-1]:
                elapsed, added = c.run(where)
                if r > 0:
                    c.times.append(elapsed)
                    c.added.append(added)
            loads.append(os.getloadavg()[0])
            print("  %s, %d: round %d done, load %.1f" % (kind, piece, r, loads[-1]),
                  file=sys.stderr, flush=True)
        by = {c.name: c for c in todo}
        print("\n%s, %d MiB in %d pieces of %d bytes%s, cached, %d rounds, load %.1f-%.1f" % (
            kind, args.size, count, piece, " (not whole blocks)" if piece % 4096 else "",
            args.rounds, min(loads), max(loads)))
        print("  %-19s %8s %8s %8s %9s  %-24s %-26s %s" % (
            "command", "median", "min", "max", "new data", "x peer", "x limit",
            "x before" if args.before else ""))
        for c in todo:
            peer = "%s x %s" % (ratio(c, by[c.peer]), c.peer) if c.peer else ""
            limit = "%s x %s" % (ratio(c, by[c.limit]), c.limit) if c.limit else ""
            earlier = "%s x before" % ratio(c, by[c.before]) if c.before else ""
            row = "  %-19s %6.0fms %6.0fms %6.0fms %6.0fMiB  %-24s %-26s %s" % (
                c.name, statistics.median(c.times) * 1000, min(c.times) * 1000,
                max(c.times) * 1000, statistics.median(c.added) / MiB, peer, limit, earlier)
            print(row.rstrip())
        sys.stdout.flush()
        remove(ref)
    remove(source)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--size", type=int, default=2048, help="MiB of source")
    parser.add_argument("--image", type=int, default=8, help="GiB of each loop image")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--cpus", help="CPUs to run on, as taskset -c takes them (8-12)")
    parser.add_argument("--kinds", default="xfs,btrfs,ext4")
    parser.add_argument("--dir", default=os.path.join(REPO, "build/bench-data"))
    parser.add_argument("--cli", default=os.path.join(REPO, "build/default/cli/kestrup-cli"))
    parser.add_argument("--before", help="an earlier build's kestrup-cli, run alongside")
    parser.add_argument("--limit", default=os.path.join(REPO,
                                                         "build/default/bench/limit_cutter"))
    args = parser.parse_args()
    if args.cpus:
        cpus = set()
        for part in args.cpus.split(","):
            first, _, last = part.partition("-")
            cpus.update(range(int(first), int(last or first) + 1))
        os.sched_setaffinity(0, cpus)
    # The cut's default pool: one writer fewer than the CPUs it may use, 1 to 8.
    args.writers = max(1, min(8, len(os.sched_getaffinity(0)) - 1))
    os.makedirs(args.dir, exist_ok=True)
    os.environ["XDG_CONFIG_HOME"] = os.path.join(args.dir, "config")
    # Each image holds the source, the reference pieces and one command's output at a time;
    # sparse, it takes on the disk only what is written.
    free = shutil.disk_usage(args.dir).free
    image = min(args.image * GiB, max(free // 2, 4 * args.size * MiB))
    print("kestrup-cli %s%s; %d CPUs to run on, %d writers; images %d GiB (disk free %d GiB); "
          "load %.1f %.1f %.1f" % (args.cli, ", before %s" % args.before if args.before else "",
                                   len(os.sched_getaffinity(0)), args.writers, image // GiB,
                                   free // GiB, *os.getloadavg()))
    for kind in args.kinds.split(","):
        if kind == "ext4":
            where = os.path.join(args.dir, "ext4")
            os.makedirs(where, exist_ok=True)
            try:
                measure(args, kind, where)
            finally:
                remove(where)
            continue
        mounted = Image(kind, args.dir, image)
        try:
            measure(args, kind, mounted.mount)
        finally:
            mounted.close()


if __name__ == "__main__":
    main()
