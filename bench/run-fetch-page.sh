#!/bin/sh
# Fetch of the benchmark's left.db on a query page (offscreen, grid ready) against the platform's copy alone,
# in the same process: prints both times, their ratio, the longest gap between two paints of the page during
# the fetch, and the peak memory. The data is made once per size (bench-data.sh).
#   bench/run-fetch-page.sh [build-dir] [N]     (defaults: build beside bench/, 1000000)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build}
n=${2:-1000000}
cmake --build "$build" -j2 --target bench_fetch_page >/dev/null
data=$("$here/bench-data.sh" "$build" "$n")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# warm the page cache once so both runs read from memory
cat "$data/left.db" >/dev/null
QT_QPA_PLATFORM=offscreen AppData=$home XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home \
    "$build/bench/bench_fetch_page" "$data"
