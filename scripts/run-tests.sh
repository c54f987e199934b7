#!/usr/bin/env bash
# Runs every test of the build folder through CTest, headless, with the databases the tests meet:
#   - a throwaway PostgreSQL server on 127.0.0.1 (free port), stopped on every way out;
#   - a private unixODBC configuration with the data sources ririvar_pg, ririvar_sqlite, ririvar_access;
#   - the Access fixtures of tests/fixtures (or $RIRIVAR_FIXTURES); the ODBC data source gets a copy;
#   - a private cache folder (XDG_CACHE_HOME) for Access snapshots.
# What cannot be set up (no PostgreSQL server installed, say) is reported, and the tests that need it skip
# with a message saying so; in a CI run (CI=true) they fail instead, and so does any other skipped test.
#   scripts/run-tests.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
build=${1:-build}; shift || true
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$build" && pwd)
export QT_QPA_PLATFORM=offscreen

# One folder for everything this run makes; the server user must be able to reach it (not under /root).
work=$(mktemp -d "${TMPDIR:-/tmp}/ririvar-tests.XXXXXX")
chmod 755 "$work"
PG_TEST_DIR=
cleanup() {
    if [ -n "$PG_TEST_DIR" ]; then "$repo/scripts/pg-stop.sh" "$PG_TEST_DIR" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export XDG_CACHE_HOME=$work/cache
mkdir -p "$XDG_CACHE_HOME"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

case "${CI:-}" in
    [Tt][Rr][Uu][Ee] | 1) missing="will fail (CI=$CI)" ;;
    *) missing="will skip" ;;
esac

# Access fixtures: tests copy what they read; the ODBC data source ririvar_access reads a copy of its own.
fixtures=${RIRIVAR_FIXTURES:-$repo/tests/fixtures}
if [ -f "$fixtures/access/nwind.mdb" ]; then
    export RIRIVAR_FIXTURES=$(cd "$fixtures" && pwd)
    mkdir -p "$work/access"
    cp "$RIRIVAR_FIXTURES/access/nwind.mdb" "$work/access/nwind.mdb"
    chmod 644 "$work/access/nwind.mdb"
    export RIRIVAR_ACCESS_FILE=$work/access/nwind.mdb
else
    echo "run-tests: no Access fixtures at $fixtures; the Access tests $missing" >&2
    unset RIRIVAR_FIXTURES RIRIVAR_ACCESS_FILE || true
fi

# PostgreSQL
if ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
    if pg_env=$(PG_BASE=$work "$repo/scripts/pg-start.sh"); then
        eval "$pg_env"
        export RIRIVAR_PG_HOST=$PGHOST RIRIVAR_PG_PORT=$PGPORT RIRIVAR_PG_USER=$PGUSER \
               RIRIVAR_PG_PASSWORD=$PGPASSWORD RIRIVAR_PG_DATABASE=$PGDATABASE
    else
        echo "run-tests: the PostgreSQL test server did not start; the PostgreSQL tests $missing" >&2
        PG_TEST_DIR=
    fi
else
    echo "run-tests: no PostgreSQL server installed (scripts/install-deps.sh test); the PostgreSQL tests $missing" >&2
fi

# Private unixODBC configuration
eval "$("$repo/scripts/odbc-env.sh" "$work/odbc")"
export RIRIVAR_ODBC=1

cd "$build"
ctest --output-on-failure "$@"
