#!/usr/bin/env bash
# Runs every test of the build folder through CTest, headless, with the databases the tests meet:
#   - a throwaway PostgreSQL server on 127.0.0.1 (free port), stopped on every way out;
#   - a throwaway MariaDB server on 127.0.0.1 for the MySQL route (free port), stopped on every way out;
#   - a private unixODBC configuration with the data sources ririvar_pg, ririvar_sqlite, ririvar_access;
#   - the Access fixtures of tests/fixtures (or $RIRIVAR_FIXTURES); the ODBC data source gets a copy;
#   - a private cache folder (XDG_CACHE_HOME) for Access snapshots;
#   - the time zone Europe/Berlin (an hour skipped by daylight saving every spring) and the German UTF-8
#     locale (two-digit short years, German month names), so nothing can lean on UTC or English patterns.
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
MY_PID=
cleanup() {
    if [ -n "$PG_TEST_DIR" ]; then "$repo/scripts/pg-stop.sh" "$PG_TEST_DIR" 2>/dev/null || true; fi
    if [ -n "$MY_PID" ]; then kill "$MY_PID" 2>/dev/null && wait "$MY_PID" 2>/dev/null || true; fi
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

# MariaDB (about 3 s: an empty data folder, then the server on a free port with a database and a user).
start_mariadb() {
    local dir=$1 user port password i
    user=$(id -un)
    password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
    mkdir -p "$dir"
    mariadb-install-db --no-defaults --datadir="$dir/data" --user="$user" --auth-root-authentication-method=normal \
        --skip-test-db >"$dir/install.log" 2>&1 || return 1
    for _ in 1 2 3 4 5; do
        port=$((20000 + RANDOM % 40000))
        mariadbd --no-defaults --datadir="$dir/data" --user="$user" --port="$port" --bind-address=127.0.0.1 \
            --socket="$dir/sock" --pid-file="$dir/pid" --skip-name-resolve --innodb-buffer-pool-size=16M \
            --log-error="$dir/error.log" >/dev/null 2>&1 &
        MY_PID=$!
        for i in $(seq 100); do
            [ -S "$dir/sock" ] && break
            kill -0 "$MY_PID" 2>/dev/null || break
            sleep 0.1
        done
        if [ -S "$dir/sock" ]; then
            mariadb --no-defaults -S "$dir/sock" -u root -e "CREATE DATABASE testdb;
                CREATE USER 'app'@'%' IDENTIFIED BY '$password'; GRANT ALL ON testdb.* TO 'app'@'%';" || return 1
            export RIRIVAR_MYSQL_HOST=127.0.0.1 RIRIVAR_MYSQL_PORT=$port RIRIVAR_MYSQL_USER=app \
                   RIRIVAR_MYSQL_PASSWORD=$password RIRIVAR_MYSQL_DATABASE=testdb
            return 0
        fi
        MY_PID=
    done
    return 1
}
if command -v mariadbd >/dev/null 2>&1 && command -v mariadb-install-db >/dev/null 2>&1; then
    start_mariadb "$work/mariadb" || echo "run-tests: the MariaDB test server did not start; the MySQL tests will skip" >&2
else
    echo "run-tests: no MariaDB server installed (scripts/install-deps.sh test); the MySQL tests will skip" >&2
fi

# Private unixODBC configuration
eval "$("$repo/scripts/odbc-env.sh" "$work/odbc")"
export RIRIVAR_ODBC=1

# The tests themselves (not the servers above) run in Berlin time under the German UTF-8 locale: German date
# and time patterns, collation and character classes. Numbers in the C library and system messages stay C:
# the database drivers print and parse numbers through the C library, and tests match English messages.
export TZ=Europe/Berlin
test_locale=$(locale -a 2>/dev/null | grep -ix 'de_DE.utf-\?8' | head -n 1 || true)
unset LC_ALL LANGUAGE || true
if [ -n "$test_locale" ]; then
    export LANG=$test_locale LC_NUMERIC=C.UTF-8 LC_MESSAGES=C.UTF-8
else
    echo "run-tests: the de_DE.UTF-8 locale is not generated (scripts/install-deps.sh test); running under C.UTF-8" >&2
    case "${CI:-}" in [Tt][Rr][Uu][Ee] | 1) exit 1 ;; esac
    export LANG=C.UTF-8
fi

cd "$build"
ctest --output-on-failure "$@"
