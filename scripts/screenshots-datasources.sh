#!/usr/bin/env bash
# Pictures of the data-source windows (chooser, SQL Server dialog, ODBC list, connection string editor,
# fetch progress, a query page before and after fetching) as the display shows them, under a private Xvfb.
#   scripts/screenshots-datasources.sh BUILD_DIR [OUTPUT_DIR]
# The PNG files go to OUTPUT_DIR (default BUILD_DIR/screenshots/datasources); they are for looking at, not
# for committing.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=${2:-$build/screenshots/datasources}
tool=$build/tests/datasources/datasources_screenshots
[ -x "$tool" ] || { echo "screenshots: build the target datasources_screenshots first" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "screenshots: Xvfb is missing (apt-get install xvfb)" >&2; exit 2; }
mkdir -p "$out"

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
# Private settings and data folders, so no user's settings are read or written; the test run's ODBC data
# sources, so the ODBC list shows some.
home=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$home"' EXIT
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
eval "$("$repo/scripts/odbc-env.sh" "$home/odbc")"
DISPLAY=$display QT_QPA_PLATFORM=xcb AppData=$home/appdata XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_RUNTIME_DIR=$home "$tool" "$out"
