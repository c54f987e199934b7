#!/usr/bin/env bash
# Pictures of the Comparison page with the demo pair, taken under a real X server (Xvfb), one per step a
# user takes: not compared, compared, next difference, hide matching, grouped with a total, the two-field
# dialog, the Format menu, a failed comparison. Look at them after a change to the page.
#   scripts/screenshots-compare.sh [BUILD_DIR] [OUT_DIR]     (defaults: build, BUILD_DIR/shots-compare)
set -euo pipefail
build=${1:-build}
out=${2:-$build/shots-compare}
here=$(cd "$(dirname "$0")" && pwd)
shots="$build/tests/view/view_shots"
[ -x "$shots" ] || { echo "screenshots-compare: $shots is missing; build the target view_shots" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "screenshots-compare: xvfb-run is missing (apt-get install xvfb xauth)" >&2; exit 2; }

demo="$build/demo"
python3 "$here/make-demo.py" "$demo" >/dev/null
demo=$(cd "$demo" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A fresh settings folder, so the pictures show the default options whatever the user has stored.
AppData="$scratch" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1400x900x24" \
    "$shots" "Provider=SQLite;Data Source=$demo/left.db" "select * from orders" \
             "Provider=SQLite;Data Source=$demo/right.db" "select * from orders order by id" "$out"
