#!/bin/bash
# pg-start.sh - throwaway PostgreSQL cluster on 127.0.0.1 with a free random port.
#
#   eval "$(scripts/pg-start.sh)"     # exports PGHOST PGPORT PGUSER PGPASSWORD PGDATABASE PG_TEST_DIR
#   ... tests ...
#   scripts/pg-stop.sh "$PG_TEST_DIR"
#
# Needs Debian's postgresql (server) package.  Works as root (runs the server as
# the 'postgres' system user via runuser: postgres refuses to run as root) and as
# an ordinary user (runs it as that user).  Prints only shell 'export' lines on
# stdout; progress and errors go to stderr.  Env knobs: PG_BASE (parent folder,
# default $TMPDIR or /tmp), PG_DB (default testdb), PG_USER (default app),
# PG_PASSWORD (default random).
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bindir/initdb" ] || { echo "pg-start: no PostgreSQL server; apt-get install -y postgresql" >&2; exit 1; }

db=${PG_DB:-testdb}
user=${PG_USER:-app}
password=${PG_PASSWORD:-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')}
dir=$(mktemp -d "${PG_BASE:-${TMPDIR:-/tmp}}/pgtest.XXXXXX")
chmod 755 "$dir"

if [ "$(id -u)" = 0 ]; then
    chown postgres:postgres "$dir"
    as_pg() { runuser -u postgres -- "$@"; }
else
    as_pg() { "$@"; }
fi

done_ok=
cleanup() {  # on any failure: stop a half-started server, remove the folder
    [ -n "$done_ok" ] && return
    [ -f "$dir/data/postmaster.pid" ] && as_pg "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1
    rm -rf "$dir"
}
trap cleanup EXIT

if ! as_pg test -w "$dir"; then
    echo "pg-start: $dir is not reachable for the server user (a parent folder with mode 700?); set PG_BASE" >&2
    exit 1
fi

free_port() {  # random port in 20000-59999 that nothing on 127.0.0.1 answers on (pure bash)
    local p
    while :; do
        p=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
    done
}

as_pg "$bindir/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
      -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }

started=
for attempt in 1 2 3 4 5; do
    port=$(free_port)
    # fsync=off etc.: test data only, never for real data
    if as_pg "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
         -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
         start >/dev/null 2>&1; then
        started=1; break
    fi
    echo "pg-start: port $port failed (attempt $attempt), retrying" >&2
done
[ -n "$started" ] || { cat "$dir/server.log" >&2; exit 1; }

# superuser connects over the Unix socket in $dir (trust); the test role uses TCP + password.
# Admin access later:  runuser -u postgres -- psql -h "$PG_TEST_DIR" -p "$PGPORT" -U postgres   (as root)
# Names and password go in as psql variables, quoted by psql (:"name" an identifier, :'value' a literal).
as_pg "$bindir/psql" -q -v ON_ERROR_STOP=1 -v user="$user" -v password="$password" -v db="$db" \
      -h "$dir" -p "$port" -U postgres -d postgres >/dev/null <<'SQL'
CREATE ROLE :"user" LOGIN PASSWORD :'password';
CREATE DATABASE :"db" OWNER :"user";
SQL

# Every value quoted for the shell (printf %q), so a password holding ";", "$" or quotes survives eval.
{
    printf 'export PGHOST=%q\n' 127.0.0.1
    printf 'export PGPORT=%q\n' "$port"
    printf 'export PGUSER=%q\n' "$user"
    printf 'export PGPASSWORD=%q\n' "$password"
    printf 'export PGDATABASE=%q\n' "$db"
    printf 'export PG_TEST_DIR=%q\n' "$dir"
} >"$dir/env"
echo "pg-start: PostgreSQL $("$bindir/postgres" -V | awk '{print $3}') on 127.0.0.1:$port, db=$db user=$user dir=$dir" >&2
cat "$dir/env"
done_ok=1
