#!/bin/sh
# Builds bench_engine, makes the benchmark data once per size (cached in the build folder) and runs it for
# N = 100000 and 1000000. Usage: bench/run-engine.sh [build-dir]   (default: build-engine beside bench/)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-engine}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target bench_engine
for n in 100000 1000000; do
    data=$("$here/bench-data.sh" "$build" "$n")
    echo "== N = $n"
    "$build/bench/bench_engine" "$data"
done
