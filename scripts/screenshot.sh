#!/usr/bin/env bash
# Usage: bash scripts/screenshot.sh OUT.png [online|sorted|info|details]
# Builds the host program and the module, makes a fresh demo workspace in a temporary folder,
# starts zelto on a virtual display (Xvfb) with the module's window open and docked beside the
# document window, saves a picture of the whole screen into OUT.png and ends everything it
# started (zelto quits through the module's close sequence, answering its boxes; the virtual
# display and the workspace go with it). Installs what is missing first (scripts/setup.sh).
# ANTCORR_BUILD names another build folder (default build/); one already configured is reused.
# ANTCORR_JOBS limits the parallel build jobs (default: one per processor).
# With "online" the picture shows the online update dialog in front of the window instead: an
# update server on 127.0.0.1 (tests/update/local_server.py, ended with the script) publishes a
# catalogue whose product version matches the demo workspace (black) while the antenna, phase
# characteristic and antenna update data are newer (red).
# With "sorted" the list has been sorted by a click on its manufacturer column's header.
# With "info" the antenna information dialog of the list's first row is in front of the window.
# With "details" the phase-characteristic import of a file with a text where a number belongs
# (tests/importpcv/data/text_for_number.001) has run, and its finished message stands in front
# of the window with its details (the engine's warning, in Japanese) open.
# On the script's own virtual display a window manager (openbox, when installed) frames the
# windows, so that the picture shows their title bars where a user sees them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ] || [ $# -gt 2 ] || { [ $# -eq 2 ] && [ "$2" != online ] && [ "$2" != sorted ] && [ "$2" != info ] && [ "$2" != details ]; }; then
  echo "usage: bash scripts/screenshot.sh OUT.png [online|sorted|info|details]" >&2
  exit 2
fi
out="$1"
mode="${2:-main}"
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
bash "$here/scripts/setup.sh"

build="${ANTCORR_BUILD:-$here/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DANTCORR_TESTS=OFF
fi
cmake --build "$build" -j "${ANTCORR_JOBS:-$(nproc)}" --target zelto AntCorrCfg antcorrcfg AntCorrCfgAux

work="$(mktemp -d)"
xvfb_pid=""
server_pid=""
wm_pid=""
cleanup() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$server_pid" ]; then
    exec 3>&- || true
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/antcorrcfg" --root "$work/zelto" init-workspace >/dev/null
run_host=("$build/bin/zelto" --root "$work/zelto" --auto-answer --screenshot "$out")
if [ "$mode" = online ]; then
  served="$work/served"
  mkdir -p "$served/UpdateData/GNSSData"
  cat > "$served/UpdateData/GNSSData/GnssInfo.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<AntennaPhaseCharacteristic>
 <Receiver><Version>3.12</Version></Receiver>
 <Antenna><Version>6.29</Version></Antenna>
 <JSIM_ANT><Version>2024.06</Version><Url>http://127.0.0.1/JSIM_ANT.001</Url><FileName>JSIM_ANT.001</FileName></JSIM_ANT>
 <UPDATE><Version>1.5</Version><Url>http://127.0.0.1/Update.ini</Url><FileName>Update.ini</FileName></UPDATE>
 <KorvaneCFGUpdate><Version>3.12</Version><Url>http://127.0.0.1/Setup.exe</Url><FileName>Setup.exe</FileName></KorvaneCFGUpdate>
</AntennaPhaseCharacteristic>
XML
  # The server ends when its input closes (the script's end) or after its lifetime.
  mkfifo "$work/server-in"
  python3 "$here/tests/update/local_server.py" --root "$served" --log "$work/requests.log" \
    --lifetime 120 < "$work/server-in" > "$work/server-port" &
  server_pid=$!
  exec 3>"$work/server-in"
  for _ in $(seq 1 50); do grep -q '^PORT ' "$work/server-port" 2>/dev/null && break; sleep 0.1; done
  port="$(awk '/^PORT /{print $2}' "$work/server-port")"
  test -n "$port"
  printf '[UpdateServer]\r\nBaseUrl=http://127.0.0.1:%s\r\n' "$port" > "$work/zelto/AntCorrCfg.ini"
  chmod 600 "$work/zelto/AntCorrCfg.ini"
  export NO_PROXY=127.0.0.1,localhost no_proxy=127.0.0.1,localhost
  run_host+=(--menu-command 32781)
fi
if [ "$mode" = sorted ]; then run_host+=(--click-column 3); fi
if [ "$mode" = info ]; then run_host+=(--select-row 0 --menu-command 32775); fi
if [ "$mode" = details ]; then
  # A copy beside the workspace: the details name the file, and the checkout's path says nothing.
  cp "$here/tests/importpcv/data/text_for_number.001" "$work/JSIM_ANT.001"
  run_host+=(--choose-file "$work/JSIM_ANT.001" --show-details --menu-command 32771)
fi
export QT_QPA_PLATFORM=xcb
# A sanitized build (ANTCORR_BUILD=build-test) would fail at exit over what the system's D-Bus
# library keeps; the picture is what this script is for.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
if command -v xvfb-run >/dev/null 2>&1 && ! command -v openbox >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x800x24" "${run_host[@]}"
else
  # A display number nobody uses, the server started and ended by this script.
  display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp &
  xvfb_pid=$!
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  if command -v openbox >/dev/null 2>&1; then
    DISPLAY=":$display" openbox >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
  fi
  DISPLAY=":$display" "${run_host[@]}"
fi
test -s "$out"
echo "== screenshot: $out"
