#!/bin/bash
# pg-stop.sh DIR - stop the cluster started by pg-start.sh and delete DIR.
# DIR defaults to $PG_TEST_DIR.
set -euo pipefail
dir=${1:-${PG_TEST_DIR:-}}
[ -n "$dir" ] && [ -f "$dir/env" ] || { echo "pg-stop: usage: pg-stop.sh DIR (the PG_TEST_DIR from pg-start.sh)" >&2; exit 1; }
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
if [ -f "$dir/data/postmaster.pid" ]; then
    if [ "$(id -u)" = 0 ]; then
        runuser -u postgres -- "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    else
        "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    fi
fi
rm -rf "$dir"
echo "pg-stop: stopped and removed $dir" >&2
