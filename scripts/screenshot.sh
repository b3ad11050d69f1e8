#!/usr/bin/env bash
# Usage: bash scripts/screenshot.sh OUT.png
# Builds the host program and the module, makes a fresh demo workspace in a temporary folder,
# starts zelto on a virtual display (Xvfb) with the module's window open and docked beside the
# document window, saves a picture of the whole screen into OUT.png and ends everything it
# started (zelto quits through the module's close sequence, answering its boxes; the virtual
# display and the workspace go with it). Installs what is missing first (scripts/setup.sh).
# ANTCORR_BUILD names another build folder (default build/); one already configured is reused.
# ANTCORR_JOBS limits the parallel build jobs (default: one per processor).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -ne 1 ]; then
  echo "usage: bash scripts/screenshot.sh OUT.png" >&2
  exit 2
fi
out="$1"
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
bash "$here/scripts/setup.sh"

build="${ANTCORR_BUILD:-$here/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DANTCORR_TESTS=OFF
fi
cmake --build "$build" -j "${ANTCORR_JOBS:-$(nproc)}" --target zelto AntCorrCfg antcorrcfg AntCorrCfgAux

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/antcorrcfg" --root "$work/zelto" init-workspace >/dev/null
run_host=("$build/bin/zelto" --root "$work/zelto" --auto-answer --screenshot "$out")
export QT_QPA_PLATFORM=xcb
# A sanitized build (ANTCORR_BUILD=build-test) would fail at exit over what the system's D-Bus
# library keeps; the picture is what this script is for.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
if command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x800x24" "${run_host[@]}"
else
  # A display number nobody uses, the server started and ended by this script.
  display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp &
  xvfb_pid=$!
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  DISPLAY=":$display" "${run_host[@]}"
fi
test -s "$out"
echo "== screenshot: $out"
