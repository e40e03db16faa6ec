#!/usr/bin/env bash
# Prints where a build folder's build time went, from ninja's log (.ninja_log): the summed time of
# its steps by part of the project, the span from the first step's start to the last one's end,
# and the slowest steps; then, when the folder has run its tests, the time of the test entries.
#   scripts/build_time_report.sh [build-folder] [number-of-slowest-steps]
# Ninja keeps one line per step run; a step run again (an incremental build) counts once, with its
# latest time, so after a clean build the figures are that build's. Summed time counts every step
# in full even when several ran at once; on a machine shared with other work it also grows with
# the load (printed at the end).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-$here/build}
top=${2:-15}
log=$build_dir/.ninja_log
if [ ! -f "$log" ]; then
  echo "No ninja log at $log (build the folder with Ninja first)." >&2
  exit 1
fi

awk -v top="$top" -v build_dir="$build_dir" '
function part(out) {
  if (out ~ /shelvora_core\.dir\//) return "core library"
  if (out ~ /shelvora_ui\.dir\//) return "UI library"
  if (out ~ /shelvora_ui_autogen|_autogen\//) return "Qt code generation"
  if (out ~ /shelvora_test_support\.dir\//) return "test support"
  if (out ~ /core_tests\.dir\//) return "core tests"
  if (out ~ /ui_tests\.dir\//) return "UI tests"
  if (out ~ /^bench\//) return "benchmarks"
  if (out ~ /gallery/) return "galleries"
  if (out ~ /\.o$|\.gch$/) return "other compiles"
  if (out ~ /\.a$|\/[^.\/]+$|^[^.\/]+$/) return "linking"
  return "other steps"
}
/^#/ { next }
NF >= 5 {
  # start end mtime output command-hash (milliseconds); the latest line of an output wins.
  key[$4] = $1 " " $2 " " $5
}
END {
  # A step with several outputs (the Qt code generator) logs one line per output: count it once,
  # under its shortest name.
  for (out in key) {
    k = key[out]
    if (!(k in label) || length(out) < length(label[k])) label[k] = out
  }
  n = 0; total = 0; first = -1; last = 0
  for (k in label) {
    out = label[k]
    split(k, f, " "); start[out] = f[1]; end[out] = f[2]
    d = (end[out] - start[out]) / 1000.0
    p = part(out)
    sum[p] += d; count[p]++; if (d > longest[p]) longest[p] = d
    total += d; n++
    if (first < 0 || start[out] < first) first = start[out]
    if (end[out] > last) last = end[out]
    step[n] = d; name[n] = out
  }
  if (n == 0) { print "The ninja log holds no steps."; exit }
  span = (last - first) / 1000.0
  printf "Build folder %s: %d steps, summed %.1f min, span %.1f min (first start to last end)\n\n",
    build_dir, n, total / 60, span / 60
  printf "%-20s %6s %11s %6s %11s\n", "part", "steps", "summed min", "share", "longest s"
  # Parts by summed time, largest first.
  m = 0
  for (p in sum) order[++m] = p
  for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++)
    if (sum[order[j]] > sum[order[i]]) { t = order[i]; order[i] = order[j]; order[j] = t }
  for (i = 1; i <= m; i++) {
    p = order[i]
    printf "%-20s %6d %11.1f %5.0f%% %11.1f\n", p, count[p], sum[p] / 60, 100 * sum[p] / total, longest[p]
  }
  # The slowest steps (selection of the top entries; the log is small).
  printf "\nSlowest steps:\n"
  for (k = 1; k <= top && k <= n; k++) {
    best = 0
    for (i = 1; i <= n; i++) if (!(i in shown) && (best == 0 || step[i] > step[best])) best = i
    shown[best] = 1
    printf "%8.1f s  %s\n", step[best], name[best]
  }
}' "$log"

# The test phase: ctest keeps the last run time of every entry in its cost file.
costs=$build_dir/Testing/Temporary/CTestCostData.txt
if [ -f "$costs" ]; then
  awk -v top=5 '
  /^---/ { exit }
  NF == 3 {
    # name runs seconds; entries are "<executable>.shard_<n>" or "road.<name>".
    group = $1; sub(/\..*/, "", group)
    sum[group] += $3; count[group]++; total += $3
    name[++n] = $1; secs[n] = $3
  }
  END {
    if (n == 0) exit
    printf "\nTest entries (last ctest run, seconds each entry ran): %d entries, summed %.1f min\n", n, total / 60
    for (g in sum) printf "%-20s %6d %11.1f min\n", g, count[g], sum[g] / 60
    printf "Slowest entries:\n"
    for (k = 1; k <= top && k <= n; k++) {
      best = 0
      for (i = 1; i <= n; i++) if (!(i in shown) && (best == 0 || secs[i] > secs[best])) best = i
      shown[best] = 1
      printf "%8.1f s  %s\n", secs[best], name[best]
    }
  }' "$costs"
fi
printf '\nLoad average now: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
