#!/usr/bin/env bash
# Checks the format of the C++ files, builds AntCorrCfg with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test; then builds the release tree (warnings are
# errors there too) and runs every fuzz target for a short while. Ends with one line saying
# what passed; any failure stops it with a line saying what failed.
# Installs what is missing first (scripts/setup.sh), so it works on a bare Debian 12.
#
#   bash scripts/test.sh           everything (before a commit)
#   bash scripts/test.sh --quick   the format check, the sanitizer build and the tests only,
#                                  for the edit-test loop (also: ANTCORR_QUICK=1)
#
# Variables: ANTCORR_TEST_BUILD, ANTCORR_RELEASE_BUILD, ANTCORR_FUZZ_BUILD (the build folders;
# default build-test, build-release-check, build-fuzz in the tree), ANTCORR_JOBS (parallel
# build and test jobs; default all processors), ANTCORR_SKIP_FUZZ=1 (no fuzz runs).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() {
  echo "usage: bash scripts/test.sh [--quick]"
  sed -n '8,14s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
}

quick="${ANTCORR_QUICK:-0}"
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    -h | --help)
      usage
      exit 0
      ;;
    *)
      echo "test: unknown argument '$arg'" >&2
      usage >&2
      exit 2
      ;;
  esac
done
jobs="${ANTCORR_JOBS:-$(nproc)}"

bash "$here/scripts/setup.sh"

# The C++ files of the project, zero-separated: those git knows in a git checkout; in a copy
# without git's records (a tarball, an export) every .cpp and .h file of the tree outside the
# build folders.
cpp_files() {
  if [ -e "$here/.git" ] && git -C "$here" rev-parse --show-toplevel >/dev/null 2>&1; then
    git -C "$here" ls-files -z -- '*.cpp' '*.h'
  else
    (cd "$here" && find . \( -path './build*' -o -path './out' -o -path './.git' \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
  fi
}

# Every C++ file of the project is formatted with the checked-in .clang-format; this fails first,
# before the long build, and names each file and line that differs (fix: clang-format -i FILE).
echo "test: checking the format of the C++ files ($(clang-format --version))"
if [ ! -e "$here/.git" ]; then
  echo "test: $here is not a git checkout; checking the .cpp and .h files outside its build folders"
fi
files=()
if ! mapfile -d '' files < <(cpp_files) || ! wait $!; then
  echo "test: the C++ files of $here could not be listed (see above)" >&2
  exit 1
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "test: no C++ file found in $here; nothing to check, which is not a project tree" >&2
  exit 1
fi
if ! (cd "$here" && printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run -Werror); then
  echo "test: the files above differ from their clang-format form; run clang-format -i on them" >&2
  exit 1
fi
echo "test: ${#files[@]} C++ files formatted"

build="${ANTCORR_TEST_BUILD:-$here/build-test}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DANTCORR_SANITIZE=ON -DANTCORR_WERROR=ON -DANTCORR_BENCH=ON
cmake --build "$build" -j "$jobs"

if [ "$quick" != 1 ]; then
  # The optimised build, tests included, where GCC warns otherwise than at -O2: the code stays
  # free of warnings there too, though a user's release build does not make them errors.
  release="${ANTCORR_RELEASE_BUILD:-$here/build-release-check}"
  cmake -S "$here" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DANTCORR_WERROR=ON
  cmake --build "$release" -j "$jobs"
fi

export NO_PROXY=127.0.0.1,localhost no_proxy=127.0.0.1,localhost
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}
ntests="$(ctest --test-dir "$build" -N | sed -n 's/^Total Tests: *//p')"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300 --no-tests=error

# Test names are read in the log and compared between runs: printable ASCII only, and no
# printed parameter values or bare row numbers (a parameterised suite names its rows).
if ctest --test-dir "$build" -N | grep -E '^ *Test +#' | LC_ALL=C grep -nE '[^ -~]|GetParam|/[0-9]+$'; then
  echo "test: the tests above have unreadable names; give their suite a row-name generator" >&2
  exit 1
fi

if [ "$quick" = 1 ]; then
  echo "test: all $ntests tests passed (quick: no release build, no fuzz runs)"
  exit 0
fi
if [ "${ANTCORR_SKIP_FUZZ:-0}" = 1 ]; then
  echo "test: all $ntests tests passed, release build warning-free; fuzz runs skipped (ANTCORR_SKIP_FUZZ=1)"
  exit 0
fi

# A short run of every fuzz target on a copy of its seed corpus, so that a reader that a known
# input crashes fails here; long runs are made by hand (README). What a run works on lies in
# the fuzz build folder: fuzz-run/ holds each target's corpus copy and log, made anew each
# time; fuzz-failures/ keeps every input a run failed on, from this run and earlier ones.
fuzzbuild="${ANTCORR_FUZZ_BUILD:-$here/build-fuzz}"
CXX=clang++ cmake -S "$here" -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DANTCORR_FUZZ=ON -DANTCORR_WERROR=OFF -DANTCORR_TESTS=OFF
cmake --build "$fuzzbuild" -j "$jobs" --target antcorr_fuzzers
work="$fuzzbuild/fuzz-run"
failures="$fuzzbuild/fuzz-failures"
mkdir -p "$work" "$failures"
shopt -s nullglob
fuzzers=("$fuzzbuild"/bin/*Fuzz)
shopt -u nullglob
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "test: no fuzz target in $fuzzbuild/bin" >&2
  exit 1
fi
for fuzzer in "${fuzzers[@]}"; do
  name="$(basename "$fuzzer")"
  case "$name" in
    AntexReaderFuzz) corpus=antex ;;
    JsimReaderFuzz) corpus=jsim ;;
    UpdateIniFuzz) corpus=updateini ;;
    CatalogueFuzz) corpus=catalogue ;;
    *) corpus="" ;;
  esac
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name"
  if [ -n "$corpus" ] && [ -d "$here/fuzz/corpus/$corpus" ]; then
    cp -r "$here/fuzz/corpus/$corpus/." "$work/$name/"
    # The worked example is kept once, among the tests' shared fixtures.
    if [ "$corpus" = jsim ]; then
      cp "$here/tests/support/data/worked_example.001" "$work/$name/"
    fi
  fi
  log="$work/$name.log"
  echo "fuzz: $name for 10 seconds"
  if ! "$fuzzer" -max_total_time=10 -rss_limit_mb=2048 -artifact_prefix="$failures/$name-" \
    "$work/$name" > "$log" 2>&1; then
    tail -40 "$log"
    echo "test: the fuzz target $name failed; its whole log is $log" >&2
    # libFuzzer names each input it writes: "Test unit written to PATH".
    found="$(sed -n 's/^.*Test unit written to //p' "$log")"
    if [ -n "$found" ]; then
      while IFS= read -r input; do
        echo "test: the input it failed on is kept as $input (to reproduce: $fuzzer $input)" >&2
      done <<< "$found"
    else
      echo "test: it wrote no input it failed on" >&2
    fi
    exit 1
  fi
done
echo "test: all $ntests tests passed, release build warning-free, fuzz runs clean (${#fuzzers[@]} targets, 10 seconds each)"
