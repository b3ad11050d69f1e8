#!/usr/bin/env python3
"""Whole processes side by side: each command of antcorrcfg against a peer program doing the
same work its common way, start-up included, with the ratio ours / peer and the module's goal.

  import-jsim FILE --dry-run   against  reference_jsim FILE (fgets, strtok, atof; bench/)
                               at 1,000, 20,000 and 140,000 entries: at most x1.0
  versions                     against  sqlite3 STORE 'select count(*) from records'
                               on the demo workspace: at most x2

The phase-characteristic files are made from the real calibrations of bench/data as
bench/ImportBench.cpp makes its own (their entries repeated, here to an exact count), the demo
workspace by antcorrcfg init-workspace; all in a temporary folder, removed at the end.

Each pair runs interleaved (ours and the peer one after the other, the order turned every
round) after warm-up runs; each figure is the median of its runs. Wall time runs from the
spawn to the end of the wait; CPU time is the child's own (user + system, from wait4), which
no cost of this script enters. A figure over its goal is shown, not failed (the figures depend
on the machine); a command that fails ends the run with 1.

Builds the programs in release first (the folder of scripts/bench.sh: $ANTCORR_BENCH_BUILD, else
build-bench) unless --no-build; installs the sqlite3 command through scripts/setup.sh when it is
missing.

  bench/compare-processes.py [--runs N] [--build DIR] [--no-build] [--only NAME] [--cli PATH]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CALIBRATIONS = os.path.join(HERE, "bench", "data", "ngs_abs.pcv")
JSIM_SIZES = (1000, 20000, 140000)
JSIM_GOAL = 1.0
VERSIONS_GOAL = 2.0
WARMUP = 3


def fail(message):
    print(f"compare-processes: {message}", file=sys.stderr)
    sys.exit(1)


def build(folder):
    jobs = os.environ.get("ANTCORR_JOBS", str(os.cpu_count() or 2))
    steps = [
        ["cmake", "-S", HERE, "-B", folder, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
         "-DANTCORR_BENCH=ON", "-DANTCORR_TESTS=OFF"],
        ["cmake", "--build", folder, "-j", jobs, "--target", "antcorrcfg", "reference_jsim"],
    ]
    for step in steps:
        done = subprocess.run(step, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            print(done.stdout[-4000:], file=sys.stderr)
            fail("building failed: " + " ".join(step))


def calibration_blocks():
    """The header (title and column definitions) and the entries of the real calibrations, laid
    out as a phase-characteristic file, as bench/ImportBench.cpp's CalibrationsPath does."""
    with open(CALIBRATIONS, "rb") as f:
        lines = [line.rstrip(b"\n").rstrip(b"\r") for line in f]
    header = b"FILE=JSIM_ANT.001 VERSION=1.05 LAST_UPDATE=20240401\r\n\r\n"
    entries = []  # each entry: its start line and number lines
    definitions = False
    for line in lines:
        if line.strip(b" ") == b"":
            continue
        if line.startswith(b"ANTENNA ID"):
            definitions = True
            header += line + b"\r\n"
        elif not definitions:
            continue  # the calibrations' own title lines
        elif line[:1] != b" ":
            # Name in the first 20 columns, its first three characters as maker code, the
            # description, then the source, number and date as they are.
            start = (line[:20].ljust(20) + line[:3].ljust(3) + b" " + line[21:58].ljust(37)
                     + line[61:])
            entries.append([start[:127] + b"\r\n"])
        elif entries:
            entries[-1].append(line + b"\r\n")
        else:
            header += line + b"\r\n"
    if not entries:
        fail(f"no calibrations in {CALIBRATIONS}")
    return header + b"\r\n", [b"".join(e) for e in entries]


def write_jsim(path, count, header, entries):
    with open(path, "wb") as f:
        f.write(header)
        for i in range(count):
            f.write(entries[i % len(entries)])


def run_once(argv):
    """Runs argv with its output thrown away; returns (wall ns, cpu ns, exit status)."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter_ns()
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1),
                                           (os.POSIX_SPAWN_DUP2, null.fileno(), 2)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter_ns() - start
    cpu = int((usage.ru_utime + usage.ru_stime) * 1e9)
    return wall, cpu, os.waitstatus_to_exitcode(status)


def check(argv):
    """Runs argv once with its output kept; fails the run unless it ends with 0. Returns the
    last line it printed."""
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0:
        fail(f"{' '.join(argv)} ended with {done.returncode}: "
             + done.stderr.decode(errors="replace").strip())
    lines = done.stdout.decode(errors="replace").strip().splitlines()
    return " ".join(lines[-1].split()) if lines else ""


def compare(ours, peer, runs):
    """Interleaved runs of both; the medians of (wall, cpu) for ours and for the peer."""
    for argv in (ours, peer):
        for _ in range(WARMUP):
            run_once(argv)
    times = {0: [], 1: []}
    for n in range(runs):
        order = (0, 1) if n % 2 == 0 else (1, 0)
        for side in order:
            wall, cpu, code = run_once((ours, peer)[side])
            if code != 0:
                fail(f"{' '.join((ours, peer)[side])} ended with {code}")
            times[side].append((wall, cpu))
    return [(statistics.median(t[0] for t in times[s]), statistics.median(t[1] for t in times[s]))
            for s in (0, 1)]


def ms(ns):
    return f"{ns / 1e6:.2f} ms"


def main():
    parser = argparse.ArgumentParser(description="antcorrcfg against peer programs, whole processes")
    parser.add_argument("--runs", type=int, default=21, help="interleaved runs per pair (21)")
    parser.add_argument("--build", default=os.environ.get("ANTCORR_BENCH_BUILD",
                                                          os.path.join(HERE, "build-bench")),
                        help="the release build folder (default: that of scripts/bench.sh)")
    parser.add_argument("--no-build", action="store_true", help="use the build folder as it is")
    parser.add_argument("--only", default="", help="only the comparisons whose name holds this")
    parser.add_argument("--cli", default="",
                        help="the antcorrcfg to measure (default: the build folder's), e.g. that "
                        "of an earlier revision for the figures before a change")
    args = parser.parse_args()
    if args.runs < 1:
        fail("--runs must be at least 1")
    args.build = os.path.abspath(args.build)

    if shutil.which("sqlite3") is None:
        subprocess.run(["bash", os.path.join(HERE, "scripts", "setup.sh"), "sqlite3"], check=True)
    sqlite3 = shutil.which("sqlite3") or fail("the sqlite3 command is not installed")
    if not args.no_build:
        build(args.build)
    cli = os.path.abspath(args.cli) if args.cli else os.path.join(args.build, "bin", "antcorrcfg")
    reference = os.path.join(args.build, "bin", "reference_jsim")
    for program in (cli, reference):
        if not os.access(program, os.X_OK):
            fail(f"{program} is not built (build {args.build} or leave out --no-build)")

    with tempfile.TemporaryDirectory(prefix="antcorr-compare-") as work:
        root = os.path.join(work, "zelto")
        check([cli, "init-workspace", "--root", root])
        store = os.path.join(root, "CommonData", "GpsAntenna.mdb")
        pairs = []  # (name, ours, peer, goal)
        header, entries = calibration_blocks()
        for count in JSIM_SIZES:
            path = os.path.join(work, f"jsim{count}.001")
            write_jsim(path, count, header, entries)
            pairs.append((f"import-jsim --dry-run, {count:,} entries",
                          [cli, "import-jsim", path, "--dry-run", "--root", root],
                          [reference, path], JSIM_GOAL))
        pairs.append(("versions, demo workspace", [cli, "versions", "--root", root],
                      [sqlite3, store, "select count(*) from records"], VERSIONS_GOAL))
        pairs = [p for p in pairs if args.only in p[0]]
        if not pairs:
            fail(f"no comparison is named with '{args.only}'")

        floor = compare(["/bin/true"], ["/bin/true"], args.runs)[0]
        print(f"ours: {cli}")
        print(f"machine: {os.cpu_count()} CPUs; {args.runs} interleaved runs per pair after "
              f"{WARMUP} warm-up runs each; medians; starting /bin/true takes {ms(floor[0])} wall")
        width = max(len(p[0]) for p in pairs)
        print(f"{'comparison':<{width}}  {'ours wall':>10}  {'peer wall':>10}  {'wall':>6}  "
              f"{'ours cpu':>10}  {'peer cpu':>10}  {'cpu':>6}  goal")
        for name, ours, peer, goal in pairs:
            said = (check(ours), check(peer))
            (ow, oc), (pw, pc) = compare(ours, peer, args.runs)
            ratio = ow / pw
            kept = "kept" if ratio <= goal else "OVER"
            print(f"{name:<{width}}  {ms(ow):>10}  {ms(pw):>10}  x{ratio:<5.2f}  "
                  f"{ms(oc):>10}  {ms(pc):>10}  x{oc / pc if pc else 0:<5.2f}  "
                  f"wall at most x{goal:g}: {kept}")
            print(f"{'':<{width}}  ours: {said[0]} | peer: {said[1]}")


if __name__ == "__main__":
    main()
