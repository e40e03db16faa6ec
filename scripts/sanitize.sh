#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer in its own build folder
# and runs every test there. Any report fails the run: undefined behaviour aborts at its first
# finding, and leaks fail the process at exit. Only third-party noise is suppressed
# (scripts/sanitize.supp, one comment per entry).
#
# Usage: scripts/sanitize.sh [build|test]   (default: build, then test)
#   SHELVORA_SANITIZE_DIR=folder   the build folder (default: build-asan)
#   JOBS=n                         compile jobs (default: all cores)
#   TEST_JOBS=n                    tests run at once (default: cores; each process is larger and
#                                  slower under the sanitizers)
#   extra arguments after the mode go to ctest, e.g. scripts/sanitize.sh test -R Xlsx
#
# Not part of CI: a clean build and run take about 35 minutes on six cores.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${SHELVORA_SANITIZE_DIR:-$here/build-asan}
mode=${1:-all}
[ $# -gt 0 ] && shift
jobs=${JOBS:-$(nproc)}
test_jobs=${TEST_JOBS:-$(nproc)}

# Share the compiler cache between clones in different folders.
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

sanitize_flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

build() {
  if [ ! -f "$build_dir/build.ninja" ]; then
    # The same options as the ordinary build (RelWithDebInfo, no benchmarks or galleries), plus
    # the sanitizers in every compile and link.
    cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DSHELVORA_BUILD_BENCH=OFF -DSHELVORA_BUILD_GALLERIES=OFF \
      -DCMAKE_C_FLAGS="$sanitize_flags" -DCMAKE_CXX_FLAGS="$sanitize_flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
  fi
  cmake --build "$build_dir" --parallel "$jobs"
}

run_tests() {
  local supp="$here/scripts/sanitize.supp"
  # Qt and the system libraries are not instrumented; their one-time caches are what the
  # suppressions cover.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:strict_string_checks=0:check_initialization_order=1"
  export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export QT_QPA_PLATFORM=offscreen
  cd "$build_dir"
  ctest --output-on-failure --parallel "$test_jobs" --timeout 1800 "$@"
}

case "$mode" in
  build) build ;;
  test) run_tests "$@" ;;
  all) build; run_tests "$@" ;;
  *) echo "usage: $0 [build|test] [ctest arguments]" >&2; exit 2 ;;
esac
