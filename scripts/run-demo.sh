#!/usr/bin/env bash
# The program's main job for `make run`: make a small demo pair of SQLite files and compare them with
# ririvar-cli, printing the text report. Exit status 1 from ririvar-cli means "the results differ", which is
# what the demo shows, so it counts as success here; 2 (an error) fails the run.
#   scripts/run-demo.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
cli="$build/app/ririvar-cli"
demo="$build/demo"

[ -x "$cli" ] || { echo "run-demo: $cli is missing; build first (make build)" >&2; exit 2; }
python3 "$here/make-demo.py" "$demo"
demo=$(cd "$demo" && pwd)
echo

# Options are given explicitly so the demo shows the same thing whatever the user's stored settings say.
compare() {
    local status=0
    "$cli" --left "Provider=SQLite;Data Source=$demo/left.db" --left-sql "select * from orders" \
           --right "Provider=SQLite;Data Source=$demo/right.db" --right-sql "select * from orders order by id" \
           --decimals 4 --datetime-mask "yyyy-MM-dd HH:mm:ss" "$@" || status=$?
    if [ "$status" -gt 1 ]; then
        echo "run-demo: ririvar-cli failed (exit status $status)" >&2
        exit "$status"
    fi
    return 0
}

compare --case-sensitive --keep-whitespace
echo
echo "== The same pair with letter case and white space ignored (summary only):"
compare --case-insensitive --ignore-whitespace --summary
echo
echo "== Every row as an HTML report (ririvar-cli prints the counts on standard error):"
compare --case-sensitive --keep-whitespace --format html --rows all --output "$demo/report.html"
echo "HTML report: $demo/report.html"
