#!/usr/bin/env python3
"""Times kestrup-cli cut against `split -b` and kestrup-cli join against `cat`.

Every command of a round starts from the same page-cache state, none of it timed: the outputs
of the previous command are deleted, `sync` runs, a few GiB of memory are written and given
back (on these virtual machines freed memory goes back to the host and is slow to touch
again, so whichever command ran before would otherwise move the figures), and then the
inputs are read once (cached) or evicted with posix_fadvise(DONTNEED) (uncached). Each
command is timed bare and followed by `sync`. The commands alternate and their order is
reversed every other round; a first round is a warm-up and is not counted. Reported per
command: median, min and max wall time, peak resident size (getrusage of the child), the
median of what it read from the disk rather than the page cache (GNU time's %I), the
ratio kestrup/peer (to the longest of its peers where it has several) as the median of the
per-round ratios with their min and max, and the load average seen during the rounds (the
1-minute average before and after each command).
A ratio is printed only when every round of both commands ran at a load up to --max-load
(default 2, printed in the header); otherwise the line says it is refused and why: on a busy
machine the other programs, not the two compared, set the ratio.

    bench/against_coreutils.py [--quick] [--max-load L] [--cpus LIST] [--only WORD] [SERIES...]

SERIES (default: main scale small; checksum and check on demand):
  main   a 2 GiB file of random bytes in 1474 pieces of 1457152 bytes, cached and uncached,
         bare and with sync, 9 rounds
  scale  16 MiB, 256 MiB, 2 GiB random and 8 GiB sparse, cached, bare: the cost per GiB
  small  64 MiB in 16384 pieces of 4096 bytes, cached, bare: the cost per piece
  checksum  what cut --checksum costs: a 2 GiB random file cut with and without it (with
         --jobs 1 and with the default pool) and hashed by sha256sum and openssl, cached and
         uncached, bare, 9 rounds
  check  what the check of a join costs: the main series' 2 GiB in 1474 pieces cut with 10 %
         recovery data, joined with it beside the log (each slice's CRC-32 and MD5 checked)
         and without it (the same pieces, hard-linked into a folder of their own with the
         log), cached, bare, 9 rounds

In the main series the rows with sync also run `cut --sync` and `join --sync` (a flush before
the end on any disk, as on removable media), against `split && sync` and `cat && sync`.
--cpus pins this script and every command to those CPUs (as taskset -c LIST). --only join
keeps the commands whose name starts with "join" and their peers (cat), in every series.

--quick shrinks the main series to 256 MiB and 3 rounds and the others to 3 rounds (scale
without 8 GiB). Files are made under --dir (default build/bench-data, the repository's
disk, not a tmpfs) and deleted at the end. The CLI is --cli (default
build/default/cli/kestrup-cli); when it has --jobs, cut runs both with --jobs 1 and with
its default.
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FLOPPY = 1457152
MiB = 1 << 20
GiB = 1 << 30


def piece_name(base, number):
    return "%s.%03d" % (base, number)


def drop_cache(paths):
    os.sync()
    for path in paths:
        fd = os.open(path, os.O_RDONLY)
        try:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)


def read_once(paths):
    buffer = bytearray(4 * MiB)
    for path in paths:
        with open(path, "rb", buffering=0) as f:
            while f.readinto(buffer):
                pass


def condition_memory(size):
    # Touches every page of size bytes and hands them back: the next command then gets
    # memory the host has backed. Anonymous memory, so no write-back lands in the timing.
    block = bytearray(size)
    block[:: resource.getpagesize()] = b"\1" * (size // resource.getpagesize())
    del block


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.unlink(path)


class Command:
    """One timed command: argv, the files it reads, what it makes (deleted before each run)."""

    def __init__(self, name, argv, inputs, output, stdout_to=None, sync=False, peer=None):
        self.name = name + (" && sync" if sync else "")
        self.argv = argv
        self.inputs = inputs
        self.output = output
        self.stdout_to = stdout_to
        self.sync = sync
        # The peers it is compared with (the longest of them, round by round), none for a peer
        # itself.
        peers = [] if peer is None else [peer] if isinstance(peer, str) else peer
        self.peers = [p + (" && sync" if sync else "") for p in peers]
        self.times = []
        self.rss = []
        self.disk_reads = []
        self.loads = []

    def prepare(self, cached, condition):
        for path in self.output:
            remove(path)
        os.sync()
        condition_memory(condition)
        if cached:
            read_once(self.inputs)
        else:
            drop_cache(self.inputs)
        if not self.stdout_to:
            os.makedirs(self.output[0])

    def run(self, env, rss_file):
        # Through GNU time: a child forked from this script would inherit its peak resident
        # size (the memory conditioning's), and getrusage would report that.
        argv = ["/usr/bin/time", "-f", "%M %I", "-o", rss_file, *self.argv]
        start = time.perf_counter()
        out = open(self.stdout_to, "wb") if self.stdout_to else subprocess.DEVNULL
        try:
            status = subprocess.call(argv, stdin=subprocess.DEVNULL, stdout=out,
                                     stderr=subprocess.DEVNULL, env=env)
        finally:
            if self.stdout_to:
                out.close()
        if self.sync:
            os.sync()
        elapsed = time.perf_counter() - start
        if status != 0:
            sys.exit("%s exited with %d" % (" ".join(self.argv[:3]), status))
        with open(rss_file) as f:
            # Peak resident KiB, and 512-byte blocks read from the disk (not the page cache).
            kib, blocks = f.read().split()[-2:]
            return elapsed, int(kib) * 1024, int(blocks) * 512


def has_option(cli, option):
    usage = subprocess.run([cli, "cut", "--help"], capture_output=True, text=True).stdout
    return option in usage


def make_commands(cli, jobs, flag_sync, data, source, pieces, piece, count, syncs):
    """The cut and join commands over one source and its reference pieces."""
    cut_out, split_out = os.path.join(data, "cut"), os.path.join(data, "split")
    join_out, cat_out = os.path.join(data, "joined"), os.path.join(data, "cat.out")
    ref_log = os.path.join(data, "ref", "src.kpl")
    cuts = [("cut --jobs 1", ["--jobs", "1"]), ("cut", [])] if jobs else [("cut", [])]
    commands = []
    for sync in syncs:
        flushes = [("", [])] + ([(" --sync", ["--sync"])] if sync and flag_sync else [])
        for (name, extra), (flush, flag) in [(c, f) for f in flushes for c in cuts]:
            name, extra = name + flush, extra + flag
            commands.append(Command(
                name, [cli, "cut", "--yes", "--size", str(piece), *extra, "--out", cut_out,
                       source], [source], [cut_out], sync=sync, peer="split"))
        commands.append(Command(
            "split", ["split", "-b", str(piece), "-a", "5", source, split_out + "/src."],
            [source], [split_out], sync=sync))
        for flush, flag in flushes:
            commands.append(Command(
                "join" + flush, [cli, "join", "--yes", *flag, "--out", join_out, ref_log], pieces,
                [join_out], sync=sync, peer="cat"))
        commands.append(Command("cat", ["cat", *pieces], pieces, [cat_out], stdout_to=cat_out,
                                sync=sync))
    return commands


def make_checksum_commands(cli, jobs, data, source):
    """cut with and without --checksum (with --jobs 1 as well), and one SHA-256 pass of the
    source by sha256sum and, where it is installed, by openssl: a cut with --checksum is
    compared with the longer of the cut alone and sha256sum's pass."""
    commands = []
    for name, extra in [("cut --jobs 1", ["--jobs", "1"]), ("cut", [])] if jobs else [("cut", [])]:
        plain = os.path.join(data, name.replace(" ", ""))
        summed = plain + "-checksum"
        argv = [cli, "cut", "--yes", "--size", str(FLOPPY), *extra, "--out"]
        commands.append(Command(name, argv + [plain, source], [source], [plain]))
        commands.append(Command(name + " --checksum", argv + [summed, "--checksum", source],
                                [source], [summed], peer=[name, "sha256sum"]))
    hashed = os.path.join(data, "sum")
    commands.append(Command("sha256sum", ["sha256sum", source], [source], [hashed],
                            stdout_to=hashed))
    if shutil.which("openssl"):
        commands.append(Command("openssl sha256", ["openssl", "dgst", "-sha256", source],
                                [source], [hashed], stdout_to=hashed, peer="sha256sum"))
    return commands


def make_check_commands(cli, data, pieces):
    """join of the pieces with their recovery data beside the log, and of the same pieces
    without it."""
    commands = []
    for name, folder, peer in [("join", "plain", None), ("join checked", "ref", "join")]:
        out = os.path.join(data, name.replace(" ", "-"))
        commands.append(Command(name, [cli, "join", "--yes", "--out", out,
                                       os.path.join(data, folder, "src.kpl")],
                                pieces, [out], peer=peer))
    return commands


def only(commands, word):
    """The commands whose name starts with word, and their peers; all of them without one."""
    if not word:
        return commands
    kept = {c.name for c in commands if c.name.startswith(word)}
    kept |= {p for c in commands if c.name in kept for p in c.peers}
    return [c for c in commands if c.name in kept]


def uptime():
    return "load %.1f %.1f %.1f" % os.getloadavg()


def run_rounds(commands, rounds, cached, condition, env, rss_file, progress):
    for r in range(rounds + 1):
        order = commands if r % 2 == 0 else commands[::-1]
        for command in order:
            command.prepare(cached, condition)
            before = os.getloadavg()[0]
            elapsed, rss, disk_read = command.run(env, rss_file)
            if r > 0:
                command.times.append(elapsed)
                command.rss.append(rss)
                command.disk_reads.append(disk_read)
                command.loads.append(max(before, os.getloadavg()[0]))
        progress("round %d of %d done (%s)" % (r, rounds, uptime()) if r else
                 "warm-up round done (%s)" % uptime())


def report(title, commands, per, per_label, max_load):
    print("\n" + title)
    print("  %-22s %9s %9s %9s %8s %8s %9s  %-24s %s" % (
        "command", "median", "min", "max", per_label, "peak RSS", "disk read",
        "ratio: median (min-max)", "load"))
    by_name = {c.name: c for c in commands}
    for c in commands:
        med = statistics.median(c.times)
        ratio = ""
        if c.peers:
            peers = [by_name[p] for p in c.peers]
            ratios = [a / max(b) for a, *b in zip(c.times, *(p.times for p in peers))]
            busiest = max(c.loads + [load for p in peers for load in p.loads])
            if busiest > max_load:
                ratio = "refused: load %.1f > %.1f" % (busiest, max_load)
            else:
                named = c.peers[0] if len(c.peers) == 1 else "max(%s)" % ", ".join(c.peers)
                ratio = "%.2f (%.2f-%.2f) x %s" % (statistics.median(ratios), min(ratios),
                                                  max(ratios), named)
        print("  %-22s %7.0fms %7.0fms %7.0fms %8.2f %5.0fMiB %6.0fMiB  %-24s %.1f-%.1f" % (
            c.name, med * 1000, min(c.times) * 1000, max(c.times) * 1000, med / per,
            max(c.rss) / MiB, statistics.median(c.disk_reads) / MiB, ratio, min(c.loads),
            max(c.loads)))
    sys.stdout.flush()


def verify(source, commands):
    for c in commands:
        if c.name.endswith("--checksum"):
            # The pieces by their lines; the source's line names a file not in that folder.
            if subprocess.run(["sha256sum", "-c", "--quiet", "--ignore-missing", "src.sha256"],
                              cwd=c.output[0]).returncode != 0:
                sys.exit("the pieces do not match their checksum file")
        if c.name.startswith("join"):
            joined = os.path.join(c.output[0], "src")
            if subprocess.run(["cmp", "-s", source, joined]).returncode != 0:
                sys.exit("the joined file differs from the source")
        if c.name == "cat":
            if subprocess.run(["cmp", "-s", source, c.output[0]]).returncode != 0:
                sys.exit("cat's file differs from the source")


def measure(args, env, label, size, piece, rounds, modes, syncs, sparse=False, per=None,
            checksum=False, check=False):
    data = os.path.join(args.dir, "run")
    remove(data)
    os.makedirs(os.path.join(data, "ref"))
    source = os.path.join(data, "src")
    if sparse:
        with open(source, "wb") as f:
            f.truncate(size)
    else:
        with open(source, "wb") as f, open("/dev/urandom", "rb") as random:
            left = size
            while left:
                chunk = random.read(min(left, 16 * MiB))
                f.write(chunk)
                left -= len(chunk)
    count = (size + piece - 1) // piece
    subprocess.run([args.cli, "cut", "--yes", "--size", str(piece), "--out",
                    os.path.join(data, "ref"), *(["--recovery", "10%"] if check else []),
                    source], check=True, env=env, stdin=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    pieces = [piece_name(os.path.join(data, "ref", "src"), n) for n in range(count)]
    if check:
        # The same pieces, and so the same cached pages, beside a log without recovery data.
        os.makedirs(os.path.join(data, "plain"))
        for path in pieces + [os.path.join(data, "ref", "src.kpl")]:
            os.link(path, os.path.join(data, "plain", os.path.basename(path)))
    condition = args.condition * MiB if args.condition else min(4 * GiB, max(GiB, 2 * size))
    per_value, per_label = per if per else (size / GiB, "s/GiB")
    try:
        for cached in modes:
            if checksum:
                commands = make_checksum_commands(args.cli, args.jobs, data, source)
            elif check:
                commands = make_check_commands(args.cli, data, pieces)
            else:
                commands = make_commands(args.cli, args.jobs, args.sync, data, source, pieces,
                                         piece, count, syncs)
            commands = only(commands, args.only)
            run_rounds(commands, rounds, cached, condition, env, os.path.join(data, "rss"),
                       lambda text: print("  %s, %s: %s" % (label, "cached" if cached else
                                                             "uncached", text),
                                          file=sys.stderr, flush=True))
            verify(source, commands)
            report("%s, %d pieces of %d bytes, %s, %d rounds" % (
                label, count, piece, "cached" if cached else "uncached", rounds), commands,
                per_value, per_label, args.max_load)
            for c in commands:
                for path in c.output:
                    remove(path)
    finally:
        remove(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("series", nargs="*", default=["main", "scale", "small"],
                        choices=["main", "scale", "small", "checksum", "check"])
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--rounds", type=int, help="rounds per series (default 9, quick 3)")
    parser.add_argument("--cli", default=os.path.join(REPO, "build/default/cli/kestrup-cli"))
    parser.add_argument("--dir", default=os.path.join(REPO, "build/bench-data"))
    parser.add_argument("--max-load", type=float, default=2.0,
                        help="the highest load average at which a ratio is printed (default 2)")
    parser.add_argument("--cpus", help="CPUs to run on, as taskset -c takes them (0-3,8)")
    parser.add_argument("--only", help="only the commands whose name starts with this "
                                       "(join, cut, ...) and their peers")
    parser.add_argument("--condition", type=int,
                        help="MiB of memory touched before each command (default twice the "
                             "file, 1 to 4 GiB)")
    args = parser.parse_args()
    if not os.access(args.cli, os.X_OK):
        sys.exit("no kestrup-cli at %s (build it, or give --cli)" % args.cli)
    args.cli = os.path.abspath(args.cli)
    args.dir = os.path.abspath(args.dir)
    if args.cpus:
        cpus = set()
        for part in args.cpus.split(","):
            first, _, last = part.partition("-")
            cpus.update(range(int(first), int(last or first) + 1))
        # Inherited by every command started from here.
        os.sched_setaffinity(0, cpus)
    args.jobs = has_option(args.cli, "--jobs")
    args.sync = has_option(args.cli, "--no-sync")
    os.makedirs(args.dir, exist_ok=True)
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(args.dir, "config"))
    quick = args.quick
    rounds = args.rounds or (3 if quick else 9)
    print("kestrup-cli %s, %d cores (%d to run on), %s; ratios only at load <= %.1f" % (
        args.cli, os.cpu_count(), len(os.sched_getaffinity(0)), uptime(), args.max_load))
    try:
        if "main" in args.series:
            size = 256 * MiB if quick else 2 * GiB
            measure(args, env, "%d MiB random" % (size // MiB), size, FLOPPY, rounds,
                    [True, False], [False, True])
        if "scale" in args.series:
            sizes = [(16 * MiB, False), (256 * MiB, False), (2 * GiB, False)]
            if not quick:
                sizes.append((8 * GiB, True))
            for size, sparse in sizes:
                label = "%d MiB %s" % (size // MiB, "sparse" if sparse else "random")
                measure(args, env, label, size, FLOPPY, min(rounds, 3 if sparse else 5),
                        [True], [False], sparse=sparse)
        if "small" in args.series:
            measure(args, env, "64 MiB random", 64 * MiB, 4096, min(rounds, 5), [True],
                    [False], per=(16384 / 1e6, "us/piece"))
        if "checksum" in args.series:
            size = 256 * MiB if quick else 2 * GiB
            measure(args, env, "%d MiB random" % (size // MiB), size, FLOPPY, rounds,
                    [True, False], [False], checksum=True)
        if "check" in args.series:
            size = 256 * MiB if quick else 2 * GiB
            measure(args, env, "%d MiB random" % (size // MiB), size, FLOPPY, rounds, [True],
                    [False], check=True)
    finally:
        remove(args.dir)
    print("\nend: %s" % uptime())


if __name__ == "__main__":
    main()
