#!/bin/sh
# Makes the benchmark pair for N rows once and prints its folder: BUILD/benchdata/N with left.db, right.db
# and expected.json from bench/gen.py (made again when any of the three is missing).
#   data=$(bench/bench-data.sh BUILD N)
set -e
build=$1
n=$2
gen=${RIRIVAR_BENCH_GEN:-$(cd "$(dirname "$0")" && pwd)/gen.py}
data=$build/benchdata/$n
if [ ! -f "$data/expected.json" ] || [ ! -f "$data/left.db" ] || [ ! -f "$data/right.db" ]; then
    echo "bench-data: generating $n rows in $data" >&2
    python3 "$gen" "$n" --out "$data" >&2
fi
echo "$data"
