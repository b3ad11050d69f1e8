#!/usr/bin/env bash
# Builds AntCorrCfg in release with the benchmarks (its own build folder, no tests) and runs every
# benchmark program of bench/, then prints each figure beside the ratio of its size over the
# next smaller size of the same benchmark, with the bound the module keeps for that step.
# Installs what is missing first (scripts/setup.sh). Arguments go to every benchmark program
# (e.g. --benchmark_filter=Jsim); with --benchmark_repetitions=N each figure is the median of
# its N runs. Not part of the test command: the figures depend on
# the machine, so a ratio over its bound is shown, not failed; a benchmark that reports an
# error fails the run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"

build="${ANTCORR_BENCH_BUILD:-$here/build-bench}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DANTCORR_BENCH=ON \
  -DANTCORR_TESTS=OFF
cmake --build "$build" -j "${ANTCORR_JOBS:-$(nproc)}"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
shopt -s nullglob
benches=()
for src in "$here"/bench/*Bench.cpp; do
  name="$(basename "$src" .cpp)"
  if [ ! -x "$build/bin/$name" ]; then
    echo "bench: $build/bin/$name was not built from bench/$name.cpp" >&2
    exit 1
  fi
  benches+=("$name")
done
if [ ${#benches[@]} -eq 0 ]; then
  echo "bench: no benchmark in $here/bench" >&2
  exit 1
fi
for name in "${benches[@]}"; do
  echo "== $name"
  "$build/bin/$name" --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@"
done

echo
echo "== figures and ratios (each size over the next smaller one; wall and CPU time)"
python3 - "$out"/*.json <<'EOF'
import json
import re
import statistics
import sys

# The bounds the module keeps on each step from one size to the next larger one: that size must
# cost less than this many times the smaller. Ten times the records, fifteen times the time at
# most (linear, with room for the caches); the benchmarks whose sizes step twentyfold have
# their own bound.
TENFOLD_BOUND = 15
BOUNDS = {
    "BM_JsimReadAndMerge": 30,
    "BM_UpdateIniRead": 30,
}
# Ours against a yardstick doing the same work in one run: ours must take at most this share of
# the yardstick's wall time.
GOALS = {
    "BM_JsimReadCalibrations": ("BM_ReferenceReadCalibrations", 1 / 3),
    "BM_SaveStore/100000": ("BM_SaveStoreRawSqlite/100000", 1.1),
    "BM_DumpRecordByRecord/100000": ("BM_DumpTreeInOnePass/100000", 2),
    # The window's list (its proxy, fixed column and mark) against a plain QTreeView over the
    # same model, both refilled and sorted by a column of 10,000 antennas.
    "BM_FillAndColumnSort/10000": ("BM_PlainTreeFillAndSort/10000", 3),
}
# On each path: a first export into an empty custom folder against plain open, write and close
# of the same files; a repeated export with nothing changed, and one with a tenth of the
# antennas changed, against the first one.
for path in ("staged", "direct"):
    GOALS[f"BM_ExportAgain/first_{path}/10000/real_time"] = ("BM_PlainWrite/10000/real_time", 2.5)
    for again, goal in (("repeated", 0.2), ("tenth", 1)):
        GOALS[f"BM_ExportAgain/{again}_{path}/10000/real_time"] = (
            f"BM_ExportAgain/first_{path}/10000/real_time",
            goal,
        )
NS = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
SIZE = re.compile(r"^(?:[A-Za-z_]+:)?(\d+)$")


def show(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


groups = {}
runs = {}
repeated = 1
failed = []
for path in sys.argv[1:]:
    with open(path) as f:
        text = f.read()
    if not text.strip():  # a filter that matched nothing in this program
        continue
    report = json.loads(text)
    for b in report.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration":
            continue
        if b.get("error_occurred"):
            failed.append(f'{b["name"]}: {b.get("error_message", "failed")}')
            continue
        parts = b["name"].split("/")
        # The size is the first numeric argument; the other parts name the group.
        at = next((i for i, p in enumerate(parts) if i > 0 and SIZE.match(p)), None)
        if at is None:
            size, key = None, b["name"]
        else:
            size = int(SIZE.match(parts[at]).group(1))
            key = "/".join(parts[:at] + ["*"] + parts[at + 1 :])
        scale = NS.get(b.get("time_unit", "ns"), 1)
        runs.setdefault((key, size, b["name"]), []).append(
            (b["real_time"] * scale, b["cpu_time"] * scale)
        )

# Repetitions of one benchmark (--benchmark_repetitions) count as their median, which one
# disturbed run does not move.
for (key, size, name), measured in runs.items():
    groups.setdefault(key, []).append(
        (size, name, statistics.median(t[0] for t in measured), statistics.median(t[1] for t in measured))
    )
    if len(measured) > 1:
        repeated = max(repeated, len(measured))

if repeated > 1:
    print(f"(each figure the median of its {repeated} repetitions)")
width = max((len(r[1]) for rows in groups.values() for r in rows), default=10)
over = []
for key, rows in groups.items():
    rows.sort(key=lambda r: (r[0] is None, r[0] or 0))
    small = None  # the next smaller size's row
    for size, name, real, cpu in rows:
        line = f"{name:<{width}}  {show(real):>9} wall  {show(cpu):>9} cpu"
        if size is not None and small and size > small[0] and small[2] > 0 and small[3] > 0:
            wall_ratio, cpu_ratio = real / small[2], cpu / small[3]
            line += (
                f"   x{size / small[0]:.3g} size: x{wall_ratio:.1f} wall, x{cpu_ratio:.1f} cpu"
            )
            tenfold = TENFOLD_BOUND if size == 10 * small[0] else None
            bound = BOUNDS.get(key.split("/")[0], tenfold)
            if bound is not None:
                ok = wall_ratio < bound
                line += f" (bound x{bound}: {'kept' if ok else 'OVER'})"
                if not ok:
                    over.append(name)
        if size is not None:
            small = (size, name, real, cpu)
        print(line)

# Run settings in a name (min_time:3.000 and the like) are not part of what it measures.
SETTING = re.compile(r"^(?:min_time|min_warmup_time|iterations|repeats):")
times = {
    "/".join(p for p in r[1].split("/") if not SETTING.match(p)): r[2:]
    for rows in groups.values()
    for r in rows
}
for ours, (yardstick, goal) in GOALS.items():
    if ours not in times or yardstick not in times or times[yardstick][0] <= 0:
        continue
    ratio = times[ours][0] / times[yardstick][0]
    cpu_ratio = times[ours][1] / times[yardstick][1] if times[yardstick][1] > 0 else 0
    ok = ratio <= goal
    print(
        f"{ours} / {yardstick}: x{ratio:.3f} wall, x{cpu_ratio:.3f} cpu"
        f" (goal at most x{goal:.3f}: {'kept' if ok else 'OVER'})"
    )
    if not ok:
        over.append(ours)
if over:
    print("bench: over the bound (compare on a quiet machine): " + ", ".join(over))
# A benchmark that could not run measured nothing: that fails the run.
for line in failed:
    print("bench: did not run: " + line, file=sys.stderr)
sys.exit(1 if failed else 0)
EOF
