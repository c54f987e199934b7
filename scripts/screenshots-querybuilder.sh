#!/bin/sh
# Pictures of the query builder as the screen shows it: the dialog with the worked example built (inner and
# left outer join pictures), the join properties dialog and the table viewer, taken under Xvfb.
#   scripts/screenshots-querybuilder.sh BUILD_DIR [OUT_DIR]
# The PNGs land in OUT_DIR (default BUILD_DIR/screenshots); they are for looking at, not for the repository.
set -eu
build=${1:?usage: $0 BUILD_DIR [OUT_DIR]}
out=${2:-$build/screenshots}
program=$build/tests/querybuilder/qb_screenshots
[ -x "$program" ] || { echo "build the qb_screenshots target first" >&2; exit 1; }
mkdir -p "$out"
display=:$(( 90 + $$ % 9 ))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT INT TERM
sleep 1
DISPLAY=$display QT_QPA_PLATFORM=xcb "$program" "$out"
