#!/usr/bin/env bash
# Shows that a change keeps what the command line says and writes: builds BASE (a git revision,
# default HEAD) and the working tree in release, runs the same demo session with each on a fresh
# workspace at the same place (init, list, versions, dump, show, both imports, export, and again
# after them) and compares every line printed, every exit status and every file of the export
# byte for byte. Prints the differences and exits 1 when there are any.
#   scripts/compare-demo.sh [BASE]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
base="${1:-HEAD}"
work="$(mktemp -d /tmp/antcorr-compare.XXXXXX)"
trap 'git -C "$here" worktree remove --force "$work/base-src" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

build() {  # build SOURCE BUILD: quiet, but a failing build shows why
  # Warnings are no errors here: an older revision may meet a newer compiler's warnings.
  if ! { cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DANTCORR_TESTS=OFF \
    -DANTCORR_WERROR=OFF -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" &&
    cmake --build "$2" -j "${ANTCORR_JOBS:-$(nproc)}"; } >"$2.log" 2>&1; then
    tail -n 30 "$2.log" >&2
    echo "compare-demo: building $1 failed (above)" >&2
    exit 1
  fi
}

session() {  # session BIN OUT: the demo session with the programs in BIN, its record in OUT
  local bin="$1" out="$2" root="$work/root" data="$here/data"
  rm -rf "$root" && mkdir -p "$out"
  local n=0
  run() {
    n=$((n + 1))
    local status=0
    "$bin/antcorrcfg" --root "$root" "$@" >"$out/$(printf %02d "$n")-$1.out" 2>&1 || status=$?
    echo "exit $status" >>"$out/$(printf %02d "$n")-$1.out"
  }
  run init-workspace
  run list
  run versions
  run dump
  run show "LEIAT504GG LEIS"
  run import-jsim "$data/JSIM_ANT.001"
  run import-update "$data/Update.ini"
  run list
  run versions
  run dump
  run export
  run versions
  run export
  run restore
  run list
  run dump
  # The export's files as the office software finds them.
  if [ -d "$root/Vendor" ]; then cp -a "$root/Vendor" "$out/Vendor"; fi
}

git -C "$here" worktree add --detach -q "$work/base-src" "$base"
build "$work/base-src" "$work/base-build"
build "$here" "$work/head-build"
session "$work/base-build/bin" "$work/base"
session "$work/head-build/bin" "$work/head"

if diff -r "$work/base" "$work/head"; then
  echo "== identical: $(ls "$work/head" | grep -c "\.out$") command outputs and $(find "$work/head/Vendor" -type f | wc -l) files of the export, $base against the working tree"
else
  echo "== the working tree differs from $base (above)" >&2
  exit 1
fi
