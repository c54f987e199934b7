#!/bin/sh
# Builds bench_view, makes the benchmark data once per size (cached in the build folder) and runs it
# offscreen for each size. Usage: bench/run-view.sh [build-dir] [N...]   (defaults: build, 100000 1000000)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build}
[ $# -gt 0 ] && shift
sizes=${*:-100000 1000000}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target bench_view >/dev/null
for n in $sizes; do
    data=$("$here/bench-data.sh" "$build" "$n")
    echo "== N = $n"
    QT_QPA_PLATFORM=offscreen "$build/bench/bench_view" "$data"
done
