#!/usr/bin/env bash
# Builds AntCorrCfg with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
# Installs what is missing first (scripts/setup.sh), so it works on a bare Debian 12.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"

build="${ANTCORR_TEST_BUILD:-$here/build-test}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DANTCORR_SANITIZE=ON -DANTCORR_WERROR=ON -DANTCORR_BENCH=ON
cmake --build "$build" -j "$(nproc)"

export NO_PROXY=127.0.0.1,localhost no_proxy=127.0.0.1,localhost
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 300
