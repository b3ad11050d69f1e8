#!/usr/bin/env bash
# Usage: bash scripts/info-screenshot.sh OUT.png [NAME]
# A picture of the antenna information dialog with its phase-centre plot: builds the module and
# the picture tool, makes a fresh demo workspace in a temporary folder, imports the sample
# phase-characteristic file (so that the antenna has an entry), then opens the dialog of
# antenna NAME (default LEIAX1202GG) through its command on a virtual display (Xvfb) and saves
# the screen into OUT.png. Everything started and made is ended and removed afterwards.
# ANTCORR_BUILD names a configured build folder with the tests (default build-test/);
# ANTCORR_JOBS limits the parallel build jobs (default 3).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: bash scripts/info-screenshot.sh OUT.png [NAME]" >&2
  exit 2
fi
out="$1"
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
name="${2:-LEIAX1202GG}"

build="${ANTCORR_BUILD:-$here/build-test}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "${ANTCORR_JOBS:-3}" --target info_picture antcorrcfg

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bin/antcorrcfg" --root "$work/zelto" init-workspace >/dev/null
"$build/bin/antcorrcfg" --root "$work/zelto" import-jsim "$here/data/JSIM_ANT.001" >/dev/null
export QT_QPA_PLATFORM=xcb
# A sanitized build would fail at exit over what the system's D-Bus library keeps.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/info_picture" "$work/zelto" "$name" "$out"
test -s "$out"
echo "== screenshot: $out"
