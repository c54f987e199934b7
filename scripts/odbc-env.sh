#!/bin/bash
# odbc-env.sh DIR - a private unixODBC configuration for tests; no system file is touched.
#
#   eval "$(scripts/odbc-env.sh /tmp/x)"     # exports ODBCSYSINI and ODBCINI
#
# Writes DIR/odbcinst.ini with Debian's ODBC drivers under their Debian names (absolute library paths) and
# DIR/odbc.ini with the test data sources:
#   ririvar_pg      psqlODBC on the server of PGHOST/PGPORT/PGDATABASE (when PGPORT is set)
#   ririvar_sqlite  sqliteodbc on $RIRIVAR_ODBC_SQLITE_FILE (default DIR/odbc-sqlite.db; the tests create it)
#   ririvar_access  MDBTools on $RIRIVAR_ACCESS_FILE (when set)
# With ODBCSYSINI set, unixODBC reads only these two files.
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
lib=/usr/lib/x86_64-linux-gnu/odbc
[ -d "$lib" ] || lib=$(dirname "$(find /usr/lib -name psqlodbcw.so -print -quit 2>/dev/null || echo /usr/lib/odbc/x)")
cat >"$dir/odbcinst.ini" <<INI
[SQLite3]
Driver=$lib/libsqlite3odbc.so

[PostgreSQL Unicode]
Driver=$lib/psqlodbcw.so

[FreeTDS]
Driver=$lib/libtdsodbc.so

[MDBTools]
Driver=$lib/libmdbodbc.so
INI
sqlite_file=${RIRIVAR_ODBC_SQLITE_FILE:-$dir/odbc-sqlite.db}
{
    if [ -n "${PGPORT:-}" ]; then
        cat <<INI
[ririvar_pg]
Driver=PostgreSQL Unicode
Servername=${PGHOST:-127.0.0.1}
Port=$PGPORT
Database=${PGDATABASE:-testdb}
BoolsAsChar=0

INI
    fi
    cat <<INI
[ririvar_sqlite]
Driver=SQLite3
Database=$sqlite_file

INI
    if [ -n "${RIRIVAR_ACCESS_FILE:-}" ]; then
        cat <<INI
[ririvar_access]
Driver=MDBTools
Database=$RIRIVAR_ACCESS_FILE

INI
    fi
} >"$dir/odbc.ini"
echo "export ODBCSYSINI=$dir"
echo "export ODBCINI=$dir/odbc.ini"
echo "export RIRIVAR_ODBC_SQLITE_FILE=$sqlite_file"
