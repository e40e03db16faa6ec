#!/usr/bin/env bash
# One entry point for people and CI:
#   ./shelvora.sh run    install what is missing, build, start the application
#   ./shelvora.sh test   install what is missing, build, run every test (arguments after it go
#                        to ctest: ./shelvora.sh test -L road)
#   ./shelvora.sh build  install what is missing, build only
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cmd=${1:-}
# The tests build in a folder of their own with lighter optimisation (-Og) and without line tables
# (Release: no -g1), so that a clean build plus every test stays within CI's budget; the application
# keeps -O2 and its line tables in build/.
if [ "$cmd" = test ]; then
  build_dir=${SHELVORA_BUILD_DIR:-$here/build-test}
  build_type=Release
  optimisation=(-DSHELVORA_OPTIMIZATION=-Og -DSHELVORA_UI_OPTIMIZATION=-Og)
else
  build_dir=${SHELVORA_BUILD_DIR:-$here/build}
  build_type=RelWithDebInfo
  optimisation=()
fi

bash "$here/scripts/setup.sh"

# Share the compiler cache between clones in different folders.
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

# One compile of the larger source batches takes up to 3 GiB: with one job per core, a machine with
# many cores and less memory swaps until the build stalls. One job per 3 GiB available, at most one
# per core.
default_jobs() {
  local cores avail_kib by_memory
  cores=$(nproc)
  avail_kib=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || true)
  by_memory=$(( ${avail_kib:-0} / (3 * 1024 * 1024) ))
  (( by_memory < 1 )) && by_memory=1
  echo $(( by_memory < cores ? by_memory : cores ))
}

build() {
  if [ ! -f "$build_dir/build.ninja" ]; then
    # The benchmarks and screen galleries are developer tools that no test runs; leaving them out
    # saves a fifth of a clean build.
    cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
      -DSHELVORA_BUILD_BENCH=OFF -DSHELVORA_BUILD_GALLERIES=OFF "${optimisation[@]}"
  fi
  cmake --build "$build_dir" --parallel "${SHELVORA_JOBS:-$(default_jobs)}"
}

case "$cmd" in
  build) build ;;
  run)
    build
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
      echo "No display found: starting under a virtual X display (Xvfb)." >&2
      exec xvfb-run -a -s "-screen 0 1440x900x24" "$build_dir/src/shelvora"
    fi
    exec "$build_dir/src/shelvora"
    ;;
  test)
    build
    cd "$build_dir"
    # Most tests wait on the disk (each opens, writes and syncs its own encrypted store), so four
    # run per core.
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "${SHELVORA_TEST_JOBS:-$(( $(nproc) * 4 ))}" --timeout 600 \
      "${@:2}"
    ;;
  *)
    echo "usage: $0 run|test|build" >&2
    exit 2
    ;;
esac
