#!/bin/sh
# Names the table or index of each page a benchmark run wrote to the store's log, and adds them up.
# Usage: scripts/name_log_pages.sh FOLDER ROWS [PAGES_FILE]
#   FOLDER holds log_pages.txt ("page frames" per line) and store.sqlite (the bench store after the
#   run, under the benchmarks' fixed test key), as SHELVORA_BENCH_PAGE_MAP leaves them.
#   ROWS divides the frames (the rows the run imported). PAGES_FILE, in FOLDER, names another list
#   of the same form instead (read_pages.txt: the pages read from the file).
set -eu
folder=$1
rows=$2
pages=${3:-log_pages.txt}
key="x'$(printf 'a%.0s' $(seq 64))'"
sqlcipher "$folder/store.sqlite" <<SQL
PRAGMA key = "$key";
CREATE TEMP TABLE log_pages (page INTEGER PRIMARY KEY, frames INTEGER);
.mode list
.separator " "
.import $folder/$pages log_pages
.mode column
.headers on
SELECT COALESCE(d.name, '(free or other)') AS tree, SUM(p.frames) AS frames,
       ROUND(SUM(p.frames) * 1.0 / $rows, 3) AS per_row, COUNT(*) AS pages
FROM log_pages p LEFT JOIN (SELECT name, pageno FROM dbstat) d ON d.pageno = p.page
GROUP BY 1 ORDER BY 2 DESC;
SELECT SUM(frames) AS frames, ROUND(SUM(frames) * 1.0 / $rows, 3) AS per_row FROM log_pages;
SQL
