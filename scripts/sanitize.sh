#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer in its own build folder
# and runs every test there. Any report fails the run: undefined behaviour aborts at its first
# finding, and leaks fail the process at exit. Only third-party noise is suppressed
# (scripts/sanitize.supp, one comment per entry).
#
# A report ends the process of its slice, and the slice's later tests would never run: each failed
# entry's tests are run again, in new processes, from the first one that had not run, until every
# one has. Each process writes its reports to a file of its own (log_path), and the run ends
# listing every failing test with the first line of its first report.
#
# Usage: scripts/sanitize.sh [build|test|slice]   (default: build, then test)
#   SHELVORA_SANITIZE_DIR=folder   the build folder (default: build-asan)
#   SHELVORA_SANITIZE_REPORTS=dir  where the reports go (default: <build folder>/sanitizer-reports)
#   JOBS=n                         compile jobs (default: all cores)
#   TEST_JOBS=n                    tests run at once (default: cores; each process is larger and
#                                  slower under the sanitizers)
#   extra arguments after the mode go to ctest, e.g. scripts/sanitize.sh test -R Xlsx
#   scripts/sanitize.sh slice NAME [VAR=value...] -- COMMAND [ARGS...]
#                                  runs one GoogleTest slice (its environment, its command) the
#                                  same way: every test, past a crash, then the list of failures
#
# Not part of CI's gate: a clean build and run take about 35 minutes on six cores.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${SHELVORA_SANITIZE_DIR:-$here/build-asan}
mode=${1:-all}
[ $# -gt 0 ] && shift
jobs=${JOBS:-$(nproc)}
test_jobs=${TEST_JOBS:-$(nproc)}
reports=${SHELVORA_SANITIZE_REPORTS:-$build_dir/sanitizer-reports}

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

sanitizer_environment() {
  local supp="$here/scripts/sanitize.supp"
  mkdir -p "$reports"
  # Only this run's reports, so that each is told apart by the process that wrote it.
  rm -f "$reports"/asan.* "$reports"/ubsan.* "$reports"/*.run*.log "$reports"/.*.run*
  # Qt and the system libraries are not instrumented; their one-time caches are what the
  # suppressions cover. Each process writes its reports to <reports>/<kind>.<pid>.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:strict_string_checks=0:check_initialization_order=1:log_path=$reports/asan"
  export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
  export QT_QPA_PLATFORM=offscreen
}

# The first line that says what a report found, from the report files named in $@.
first_report_line() {
  local file line
  for file in "$@"; do
    [ -f "$file" ] || continue
    line=$(grep -m1 -E 'ERROR: [A-Za-z]+Sanitizer|runtime error:' "$file" || true)
    [ -n "$line" ] && { echo "$line"; return; }
  done
  echo "(no sanitizer report: see the output)"
}

# The tests GoogleTest lists (Suite.Name per line), from --gtest_list_tests output on stdin.
listed_tests() {
  local suite="" line
  while IFS= read -r line; do
    line=${line%%#*}
    line=${line%"${line##*[![:space:]]}"}
    [ -z "$line" ] && continue
    if [[ $line == "  "* ]]; then
      echo "$suite${line#  }"
    elif [[ $line == *. ]]; then
      suite=$line
    fi
  done
}

failures_file=""

# slice NAME [VAR=value...] -- COMMAND [ARGS...]: runs every test of one slice, each process
# starting from the first test the one before did not reach, and appends "NAME|test|report" to
# $failures_file for every failing test. Answers 1 when any failed.
run_slice() {
  local name=$1; shift
  local -a environment=() command=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do environment+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  command=("$@")
  local safe=${name//[^A-Za-z0-9_.-]/_}
  # GoogleTest lists every test the filter matches, whatever the shard; a shard runs those whose
  # place in that list, counted from 0, leaves its index when divided by the number of shards.
  local total=1 index=0 variable
  for variable in "${environment[@]}"; do
    case $variable in
      GTEST_TOTAL_SHARDS=*) total=${variable#*=} ;;
      GTEST_SHARD_INDEX=*) index=${variable#*=} ;;
    esac
  done
  local -a listed=() remaining=()
  mapfile -t listed < <(env "${environment[@]}" "${command[@]}" --gtest_list_tests | listed_tests)
  local place
  for place in "${!listed[@]}"; do
    (( place % total == index )) && remaining+=("${listed[$place]}")
  done
  # The slice's own list is fixed now: the processes below name their tests, unsharded.
  local -a plain=()
  for variable in "${environment[@]}"; do
    case $variable in GTEST_TOTAL_SHARDS=*|GTEST_SHARD_INDEX=*) ;; *) plain+=("$variable") ;; esac
  done
  local -a kept=()
  local argument
  for argument in "${command[@]:1}"; do
    case $argument in --gtest_filter=*) ;; *) kept+=("$argument") ;; esac
  done
  local round=0 failed=0
  while [ ${#remaining[@]} -gt 0 ]; do
    round=$((round + 1))
    local output="$reports/$safe.run$round.log" marker="$reports/.$safe.run$round"
    : > "$marker"
    local filter
    filter=$(IFS=:; echo "${remaining[*]}")
    local status=0
    env "${plain[@]}" "${command[0]}" "${kept[@]}" "--gtest_filter=$filter" > "$output" 2>&1 || status=$?
    local -a new_reports=()
    mapfile -t new_reports < <(find "$reports" -maxdepth 1 -type f \( -name 'asan.*' -o -name 'ubsan.*' \) -newer "$marker" | sort)
    rm -f "$marker"
    # What ran: a test with a verdict passed or failed; one with none was running when the
    # process ended.
    local -A reached=()
    local running="" first_failure="" line test
    while IFS= read -r line; do
      case $line in
        "[ RUN      ] "*) running=${line#"[ RUN      ] "}; reached[$running]=1; first_failure="" ;;
        "[       OK ] "*) running="" ;;
        "[  FAILED  ] "*)
          test=${line#"[  FAILED  ] "}; test=${test%% (*}
          if [ -n "$running" ] && [ "$test" = "$running" ]; then
            echo "$name|$running|${first_failure:-test failure}" >> "$failures_file"
            failed=1
            running=""
          fi
          ;;
        *Failure*) [ -n "$running" ] && [ -z "$first_failure" ] && first_failure=$line ;;
      esac
    done < "$output"
    # Undefined behaviour found beside AddressSanitizer reports on the standard error whatever
    # log_path says: the process's own output is read after its report files.
    if [ -n "$running" ]; then
      echo "$name|$running|$(first_report_line "${new_reports[@]}" "$output")" >> "$failures_file"
      failed=1
    elif [ "$status" -ne 0 ] && [ ${#new_reports[@]} -gt 0 ]; then
      # Every test ended, and the process failed after them: a leak at exit.
      echo "$name|(at the end of the process)|$(first_report_line "${new_reports[@]}" "$output")" >> "$failures_file"
      failed=1
    fi
    local -a left=()
    for test in "${remaining[@]}"; do [ -n "${reached[$test]:-}" ] || left+=("$test"); done
    if [ ${#reached[@]} -eq 0 ] && [ ${#left[@]} -gt 0 ]; then
      # The process died before its first test: the rest cannot be reached this way.
      echo "$name|${left[0]} and $(( ${#left[@]} - 1 )) more never started|$(first_report_line "${new_reports[@]}")" >> "$failures_file"
      failed=1
      break
    fi
    remaining=("${left[@]}")
    unset reached
  done
  return $failed
}

# The command and environment ctest gives an entry, as run_slice takes them.
run_entry_again() {
  local name=$1 listing command_line
  listing=$(ctest -N -V -R "^${name//./\\.}\$")
  command_line=$(sed -n 's/^[0-9]*: Test command: //p' <<< "$listing" | head -n1)
  local -a environment=() command=()
  mapfile -t environment < <(awk '/Environment variables:/ {on=1; next} on && /^[0-9]+:  / {sub(/^[0-9]+:  /, ""); print; next} {on=0}' <<< "$listing")
  eval "command=($command_line)"
  local directory
  directory=$(sed -n 's/^[0-9]*: Working Directory: //p' <<< "$listing" | head -n1)
  (cd "${directory:-.}" && run_slice "$name" "${environment[@]}" -- "${command[@]}") || true
}

print_failures() {
  if [ ! -s "$failures_file" ]; then
    echo "Sanitizer run: every test passed."
    return 0
  fi
  echo
  echo "Failing tests (entry: test: first report):"
  local entry test report
  while IFS='|' read -r entry test report; do
    echo "  $entry: $test: $report"
  done < "$failures_file"
  echo "Reports and outputs: $reports"
  return 1
}

run_tests() {
  sanitizer_environment
  failures_file="$reports/failing-tests.txt"
  : > "$failures_file"
  cd "$build_dir"
  local status=0
  ctest --output-on-failure --parallel "$test_jobs" --timeout 1800 "$@" || status=$?
  if [ "$status" -ne 0 ] && [ -s Testing/Temporary/LastTestsFailed.log ]; then
    local name
    while IFS=: read -r _ name; do
      case $name in
        build.*) echo "$name|(the check itself)|see the output above" >> "$failures_file" ;;
        *) echo "Running the tests of $name again, past each failure..."; run_entry_again "$name" ;;
      esac
    done < Testing/Temporary/LastTestsFailed.log
  fi
  print_failures
}

run_one_slice() {
  sanitizer_environment
  failures_file="$reports/failing-tests.txt"
  : > "$failures_file"
  run_slice "$@" || true
  print_failures
}

case "$mode" in
  build) build ;;
  test) run_tests "$@" ;;
  slice) run_one_slice "$@" ;;
  all) build; run_tests "$@" ;;
  *) echo "usage: $0 [build|test|slice] [ctest arguments]" >&2; exit 2 ;;
esac
