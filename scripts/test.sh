#!/usr/bin/env bash
# Checks the format of the C++ files, builds AntCorrCfg with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test.
# Installs what is missing first (scripts/setup.sh), so it works on a bare Debian 12.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"

# Every C++ file of the project is formatted with the checked-in .clang-format; this fails first,
# before the long build, and names each file and line that differs (fix: clang-format -i FILE).
echo "test: checking the format of the C++ files ($(clang-format --version))"
if ! git -C "$here" ls-files -z -- '*.cpp' '*.h' |
  (cd "$here" && xargs -0 clang-format --dry-run -Werror); then
  echo "test: the files above differ from their clang-format form; run clang-format -i on them" >&2
  exit 1
fi

build="${ANTCORR_TEST_BUILD:-$here/build-test}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DANTCORR_SANITIZE=ON -DANTCORR_WERROR=ON -DANTCORR_BENCH=ON
cmake --build "$build" -j "$(nproc)"

# The optimised build, tests included, where GCC warns otherwise than at -O2: the code stays
# free of warnings there too, though a user's release build does not make them errors.
release="${ANTCORR_RELEASE_BUILD:-$here/build-release-check}"
cmake -S "$here" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DANTCORR_WERROR=ON
cmake --build "$release" -j "$(nproc)"

export NO_PROXY=127.0.0.1,localhost no_proxy=127.0.0.1,localhost
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 300

# Test names are read in the log and compared between runs: printable ASCII only, and no
# printed parameter values or bare row numbers (a parameterised suite names its rows).
if ctest --test-dir "$build" -N | grep -E '^ *Test +#' | LC_ALL=C grep -nE '[^ -~]|GetParam|/[0-9]+$'; then
  echo "test: the tests above have unreadable names; give their suite a row-name generator" >&2
  exit 1
fi

# A short run of every fuzz target on a copy of its seed corpus, so that a reader that a known
# input crashes fails here; long runs are made by hand (README).
if [ "${ANTCORR_SKIP_FUZZ:-0}" != 1 ]; then
  fuzzbuild="${ANTCORR_FUZZ_BUILD:-$here/build-fuzz}"
  CXX=clang++ cmake -S "$here" -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DANTCORR_FUZZ=ON -DANTCORR_WERROR=OFF -DANTCORR_TESTS=OFF
  cmake --build "$fuzzbuild" -j "$(nproc)" --target antcorr_fuzzers
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  for fuzzer in "$fuzzbuild"/bin/*Fuzz; do
    name="$(basename "$fuzzer")"
    case "$name" in
      AntexReaderFuzz) corpus=antex ;;
      JsimReaderFuzz) corpus=jsim ;;
      UpdateIniFuzz) corpus=updateini ;;
      CatalogueFuzz) corpus=catalogue ;;
      *) corpus="" ;;
    esac
    mkdir -p "$work/$name"
    if [ -n "$corpus" ] && [ -d "$here/fuzz/corpus/$corpus" ]; then
      cp -r "$here/fuzz/corpus/$corpus/." "$work/$name/"
      # The worked example is kept once, among the tests' shared fixtures.
      if [ "$corpus" = jsim ]; then
        cp "$here/tests/support/data/worked_example.001" "$work/$name/"
      fi
    fi
    echo "fuzz: $name for 10 seconds"
    "$fuzzer" -max_total_time=10 -rss_limit_mb=2048 -artifact_prefix="$work/$name-" \
      "$work/$name" > "$work/$name.log" 2>&1 || { tail -40 "$work/$name.log"; exit 1; }
  done
fi
