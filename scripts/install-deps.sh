#!/usr/bin/env bash
# Installs the Debian packages Ririvar needs to build, run and test.
# Quiet and quick: packages already installed are skipped, apt-get update runs
# only when something is missing. Uses sudo when not run as root.
#   scripts/install-deps.sh            build + runtime packages
#   scripts/install-deps.sh test       ... plus what the tests need (and the de_DE.UTF-8 locale they run in)
#   scripts/install-deps.sh bench      ... plus what the benchmarks compare against
set -euo pipefail

build=(build-essential cmake pkg-config qt6-base-dev unixodbc-dev libsqlite3-dev mdbtools-dev libpq-dev qt6-documentation-tools qt6-tools-dev)
runtime=(libqt6sql6-sqlite libqt6sql6-odbc libqt6sql6-psql libqt6sql6-mysql qt6-qpa-plugins
         libsqliteodbc odbc-postgresql odbc-mdbtools tdsodbc mdbtools fonts-dejavu-core sqlite3 python3)
tests=(postgresql unixodbc mariadb-server-core mariadb-client-core locales)
bench=(sqlite3-tools python3-pandas time)

want=("${build[@]}" "${runtime[@]}")
for extra in "$@"; do
    case "$extra" in
        test)  want+=("${tests[@]}") ;;
        bench) want+=("${bench[@]}") ;;
        *) echo "install-deps: unknown set '$extra' (test, bench)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${want[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$p")
done

sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq >/dev/null
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The tests run under a non-English UTF-8 locale (scripts/run-tests.sh): generate it when it is missing.
if [[ " ${want[*]} " == *" locales "* ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
    echo "install-deps: generating the de_DE.UTF-8 locale" >&2
    "${sudo[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
