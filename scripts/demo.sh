#!/usr/bin/env bash
# Builds AntCorrCfg, creates the demo workspace at the default workspace root (or reuses the one
# already there), lists its antennas and data versions and, when a display is there, opens the
# host program zelto on that workspace with the module's window and the demo update server
# (stopped when the host ends). Installs what is missing first
# (scripts/setup.sh), so it works on a bare Debian 12. Every later antcorrcfg command finds the
# same workspace without --root.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"

build="${ANTCORR_BUILD:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DANTCORR_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
cli="$build/bin/antcorrcfg"

# The root antcorrcfg takes when given none: $ZELTO_ROOT, else $XDG_DATA_HOME/zelto, else
# ~/.local/share/zelto. The commands below are not given it either, so that they use exactly
# the root of every later command; this copy only decides whether to create it and says where.
root="${ZELTO_ROOT:-}"
if [ -z "$root" ] && [ -n "${XDG_DATA_HOME:-}" ]; then root="$XDG_DATA_HOME/zelto"; fi
root="${root:-$HOME/.local/share/zelto}"
case "$root" in /*) ;; *) root="$PWD/$root" ;; esac

if [ -e "$root/CommonData/GpsAntenna.mdb" ]; then
  echo "== reusing the demo workspace at $root"
else
  # A missing or empty folder gets a new workspace; a folder holding other files is refused.
  "$cli" init-workspace
fi
echo "== antennas"
"$cli" list
echo "== versions"
"$cli" versions
echo "== the demo workspace is at $root: antcorrcfg uses it unless --root or ZELTO_ROOT names another"
echo "== the programs are in $build/bin; e.g. $cli show \"LEIAT504GG LEIS\""
echo "== to call it as antcorrcfg: cmake --install $build --prefix ~/.local (and ~/.local/bin on PATH)"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # The demo update server on 127.0.0.1 answers the window's update dialogs; it ends with the
  # host (the trap also runs when the host fails or the script is interrupted).
  pidfile="$(mktemp)"
  trap 'python3 "$here/scripts/demo_server.py" --stop --pid-file "$pidfile" >/dev/null 2>&1 || true; rm -f "$pidfile"' EXIT
  python3 "$here/scripts/demo_server.py" --root "$root" --configure --background \
    --pid-file "$pidfile" >/dev/null
  echo "== the demo update server runs on 127.0.0.1 for the update dialogs until the host ends"
  echo "== opening the host zelto with the module's window (close the frame to end)"
  "$build/bin/zelto" --open-module
else
  echo "== no display (\$DISPLAY and \$WAYLAND_DISPLAY are unset): the command-line demo only; bash scripts/screenshot.sh OUT.png shows the windows"
fi
