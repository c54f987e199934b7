#!/usr/bin/env bash
# Benchmark of ririvar-cli against the floor (the sqlite3 shell reading both tables), sqldiff and the pandas
# peer, on the generated pairs of 100,000 and 1,000,000 rows. Prints one table: median wall time of 3 runs,
# peak memory, and ririvar-cli's time as a ratio of each peer's; then where ririvar-cli's time and memory go
# (fetch, key search, lines, matching, counting; bytes per row of each table and comparer structure; peak
# memory after the fetch and after the comparison, from its --timings).
# Checks ririvar-cli's four counts against expected.json (exit 1 on a mismatch).
#   bench/run-cli.sh [--10m] BUILD_DIR [N...]   (default N: 100000 1000000)
# --10m adds N = 10,000,000 (about 1 GB per database plus its CSV; generated once, which takes a while).
# Data: BUILD_DIR/benchdata/N from bench/gen.py, made by bench/bench-data.sh only when missing. The pandas peer
# is bench/diff_pandas.py.
set -euo pipefail
ten_million=false
if [ "${1:-}" = "--10m" ]; then
    ten_million=true
    shift
fi
build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000)
if $ten_million; then
    sizes+=(10000000)
fi

cli="$build/app/ririvar-cli"
pandas_peer=${RIRIVAR_BENCH_PANDAS:-$(cd "$(dirname "$0")" && pwd)/diff_pandas.py}
[ -x "$cli" ] || { echo "run-cli: $cli is missing; build first" >&2; exit 2; }
for tool in sqlite3 sqldiff /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "run-cli: $tool is missing (scripts/install-deps.sh bench)" >&2; exit 2; }
done

# ririvar-cli reads no stored settings here: an empty settings folder, every option given.
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
export AppData="$settings"

for n in "${sizes[@]}"; do
    "$(dirname "$0")/bench-data.sh" "$build" "$n" >/dev/null
done

python3 - "$cli" "$pandas_peer" "$build" "${sizes[@]}" <<'PY'
import json, os, statistics, subprocess, sys, tempfile, time

cli, pandas_peer, build, sizes = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
RUNS = 3

def measure(cmd):
    """Median wall time (s) and peak resident memory (MB) over RUNS runs; the last run's stdout/stderr."""
    walls, peaks = [], []
    for _ in range(RUNS):
        with tempfile.NamedTemporaryFile(mode="r") as mem:
            start = time.perf_counter()
            p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", mem.name] + cmd,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            walls.append(time.perf_counter() - start)
            lines = [l for l in mem.read().split("\n") if l.strip().isdigit()]
            peaks.append(int(lines[-1]) / 1024 if lines else float("nan"))
    return statistics.median(walls), max(peaks), p

failed = False
rows = []
phases = {}
for n in sizes:
    data = os.path.join(build, "benchdata", n)
    left, right = os.path.join(data, "left.db"), os.path.join(data, "right.db")
    expected = json.load(open(os.path.join(data, "expected.json")))
    cli_cmd = [cli, "--summary", "--decimals", "4", "--case-sensitive", "--keep-whitespace",
               "--left", f"Provider=SQLite;Data Source={left}", "--left-sql", "select * from t",
               "--right", f"Provider=SQLite;Data Source={right}", "--right-sql", "select * from t"]
    tools = {
        "floor (sqlite3 x2)": ["sh", "-c", 'sqlite3 "$1" "select * from t" >/dev/null && '
                                             'sqlite3 "$2" "select * from t" >/dev/null', "floor", left, right],
        "sqldiff": ["sqldiff", "--table", "t", left, right],
        "pandas": ["/usr/bin/python3", pandas_peer, "--decimals", "4", left, right],
        "ririvar-cli": cli_cmd,
    }
    if int(n) >= 10_000_000:
        # pandas holds both frames and their merge: about 14 GB at this size, more than the machine can spare.
        del tools["pandas"]
        print(f"N={n}: pandas left out (it would need about 14 GB)", file=sys.stderr)
    results = {}
    for name, cmd in tools.items():
        wall, peak, p = measure(cmd)
        if name != "ririvar-cli" and p.returncode != 0:
            print(f"N={n}: {name} failed (exit {p.returncode}): {p.stderr.strip()[-300:]}", file=sys.stderr)
            wall = float("nan")
        results[name] = (wall, peak)
        if name == "ririvar-cli":
            summary = [l for l in p.stdout.splitlines() if l.startswith("matching=")]
            got = dict(kv.split("=") for kv in summary[-1].split()) if summary else {}
            bad = {k: (expected[k], got.get(k)) for k in ("matching", "different", "left_only", "right_only")
                   if str(expected[k]) != got.get(k)}
            if p.returncode not in (0, 1) or bad:
                failed = True
                print(f"N={n}: ririvar-cli counts WRONG (expected, got): {bad}; exit {p.returncode}; "
                      f"{p.stderr.strip()[-300:]}", file=sys.stderr)
            else:
                print(f"N={n}: ririvar-cli counts match expected.json: {summary[-1]}", file=sys.stderr)
            t = subprocess.run(cli_cmd + ["--timings"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True)
            phases[n] = [l for l in t.stderr.splitlines() if l.startswith(("timing", "memory"))]
    cli_wall = results["ririvar-cli"][0]
    for name, (wall, peak) in results.items():
        ratio = "" if name == "ririvar-cli" else f"{cli_wall / wall:6.2f}x"
        rows.append((n, name, wall, peak, ratio))

print()
print(f"{'N':>9}  {'program':<20} {'median s':>9} {'peak MB':>9}  ririvar-cli / program")
for n, name, wall, peak, ratio in rows:
    print(f"{int(n):>9}  {name:<20} {wall:9.3f} {peak:9.1f}  {ratio}")
for n, lines in phases.items():
    print(f"\nririvar-cli time and memory, N={n} (lines 'timing  ...' are steps of compare):")
    for l in lines:
        print("  " + l)
sys.exit(1 if failed else 0)
PY
