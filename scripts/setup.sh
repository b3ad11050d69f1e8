#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing AntCorrCfg needs and that
# is not yet on the machine, and the further packages named as arguments (what a bench script
# alone needs, e.g. sqlite3). Safe to run again: it installs only what is missing.
#   scripts/setup.sh [PACKAGE...]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-charts-dev qt6-translations-l10n
  # Qt Charts finds its OpenGL modules at configure time; Debian does not pull them in.
  libqt6opengl6-dev
  libcurl4-openssl-dev nettle-dev libxml2-dev libsqlite3-dev
  nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
  python3 openssl clang libclang-rt-14-dev clang-format
  # The message catalogue: xgettext, msgfmt, msgmerge (the build compiles po/ja.po).
  gettext
  # The desktop: a display server for screenshots and headless runs, and a Japanese font.
  xvfb xauth fonts-ipafont-gothic
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup: installing the missing packages (${missing[*]}) needs root: run as root or install sudo" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
