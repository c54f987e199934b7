#!/usr/bin/env bash
# The program's main job for `make run`: make a small demo pair of SQLite files, then
#   - with a display (DISPLAY or WAYLAND_DISPLAY set): open the ririvar window on the pair, through a saved
#     comparison "Demo" in a settings folder of the build (build/demo-settings, chosen with the "AppData"
#     variable and _user=demo), so the user's own settings are never read or written;
#   - without one: compare the pair with ririvar-cli and print the text report. Exit status 1 from
#     ririvar-cli means "the results differ", which is what the demo shows, so it counts as success here;
#     2 (an error) fails the run.
#   scripts/run-demo.sh BUILD_DIR          RIRIVAR_DEMO=cli forces the command-line demo
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
cli="$build/app/ririvar-cli"
gui="$build/app/ririvar"
demo="$build/demo"

python3 "$here/make-demo.py" "$demo"
demo=$(cd "$demo" && pwd)
build=$(cd "$build" && pwd)
echo

# The saved comparison "Demo" and the comparison options of the demo, in a settings folder of the build.
demo_settings() {
    local folder="$build/demo-settings/Zirideva"
    mkdir -p "$folder"
    cat >"$folder/ririvar_demo.INI" <<INI
Compare_CaseInsensitive=0
Compare_DateTimeMask=yyyy-MM-dd HH:mm:ss
Compare_DecimalPoints=4
Compare_IgnoreWhiteSpace=0
Demo_Con1=Provider=SQLite;Data Source=$demo/left.db
Demo_Con2=Provider=SQLite;Data Source=$demo/right.db
Demo_qry1="select * from orders"
Demo_qry2="select * from orders order by id"
INI
}

open_window() {
    AppData="$build/demo-settings" "$gui" _user=demo --saved Demo "$@"
}

if [ "${RIRIVAR_DEMO:-}" != cli ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$gui" ]; then
    demo_settings
    echo "Opening the Ririvar window on the demo pair (saved comparison \"Demo\"; settings in $build/demo-settings)."
    echo "Close the window to end the demo."
    open_window
    exit 0
fi

[ -x "$cli" ] || { echo "run-demo: $cli is missing; build first (make build)" >&2; exit 2; }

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
echo
if [ -x "$gui" ]; then
    demo_settings
    echo "No display here, so the demo ran without a window. On a desktop, \`make run\` opens the window on"
    echo "the same pair; or open it yourself:"
    echo "  AppData=$build/demo-settings $gui _user=demo --saved Demo"
fi
