#!/usr/bin/env bash
# A stand-in for a test executable under the sanitizers (read by build.sanitize_slice_rerun): of
# its tests A to I, the slice of shard 0 of 2 is A, B, C, D and E; B ends the process with a sanitizer report
# in its log file, D fails as a test does, and E ends the process with undefined behaviour reported on
# the standard error (as it is beside AddressSanitizer, whatever log_path says).
set -u
filter=""
for argument in "$@"; do
  case $argument in
    # As GoogleTest does, the list ignores the shards: F and G belong to the other one.
    --gtest_list_tests) printf 'Fake.\n  A\n  F\n  B\n  G\n  C\n  H\n  D  # GetParam() = 1\n  I\n  E\n'; exit 0 ;;
    --gtest_filter=*) filter=${argument#--gtest_filter=} ;;
  esac
done
[ -n "${GTEST_TOTAL_SHARDS:-}" ] && { echo "still sharded" >&2; exit 3; }
log_path=${ASAN_OPTIONS##*log_path=}
log_path=${log_path%%:*}
IFS=: read -r -a tests <<< "$filter"
for test in "${tests[@]}"; do
  echo "[ RUN      ] $test"
  case $test in
    Fake.B)
      printf '==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x1\n' > "$log_path.$$"
      exit 1 ;;
    Fake.D)
      echo "fake_test.cpp:12: Failure"
      echo "[  FAILED  ] $test (0 ms)" ;;
    Fake.E)
      echo "planted.cpp:7:3: runtime error: load of value 2, which is not a valid value for type 'bool'" >&2
      exit 1 ;;
    *) echo "[       OK ] $test (0 ms)" ;;
  esac
done
exit 0
