#!/bin/sh
# Times fetching the benchmark's left.db through the database layer into a result table, against the floor
# `sqlite3 left.db "select * from t" >/dev/null`, in one run: the median of 3 whole-process wall times of
# each, and their ratio. The data is made once per size and cached in BUILD/benchdata/N (shared with
# run-engine.sh).
#   bench/run-fetch.sh [build-dir] [N]     (defaults: build-platform beside bench/, 1000000)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-platform}
n=${2:-1000000}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target bench_fetch >/dev/null
data=$("$here/bench-data.sh" "$build" "$n")
command -v sqlite3 >/dev/null || { echo "run-fetch: sqlite3 is not installed (scripts/install-deps.sh)" >&2; exit 1; }

now() { date +%s.%N; }
median3() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
# warm the page cache once so both sides read from memory
sqlite3 "$data/left.db" "select * from t" >/dev/null

floor=""; ours=""
for i in 1 2 3; do
    t0=$(now); sqlite3 "$data/left.db" "select * from t" >/dev/null; t1=$(now)
    floor="$floor $(awk "BEGIN{print $t1 - $t0}")"
    t0=$(now); "$build/bench/bench_fetch" "$data" >"$build/bench_fetch.out"; t1=$(now)
    ours="$ours $(awk "BEGIN{print $t1 - $t0}")"
    sed 's/^/  /' "$build/bench_fetch.out"
done
f=$(median3 $floor); o=$(median3 $ours)
printf 'N = %s\nfloor  sqlite3 select * : %.3f s (median of 3)\nbench_fetch        : %.3f s (median of 3)\nratio              : %.2fx the floor\n' \
    "$n" "$f" "$o" "$(awk "BEGIN{print $o / $f}")"
