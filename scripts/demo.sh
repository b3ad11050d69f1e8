#!/usr/bin/env bash
# Builds AntCorrCfg, creates a demo workspace and lists its antennas and data versions.
# Installs what is missing first (scripts/setup.sh), so it works on a bare Debian 12.
# The workspace goes to $ZELTO_ROOT when set, else to a new temporary folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"

build="${ANTCORR_BUILD:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DANTCORR_TESTS=OFF
cmake --build "$build" -j "$(nproc)"

root="${ZELTO_ROOT:-$(mktemp -d /tmp/antcorrcfg-demo-XXXXXX)/zelto}"
cli="$build/bin/antcorrcfg"
"$cli" init-workspace --root "$root"
echo "== antennas"
"$cli" list --root "$root"
echo "== versions"
"$cli" versions --root "$root"
echo "== the demo workspace is at $root"
