#!/usr/bin/env bash
# run-qtest.sh PROGRAM [ARGUMENTS...] - runs one Qt Test program for CTest and reports skips honestly.
#
# Qt Test exits with 0 when every test function passed or skipped, so CTest alone would count a skipped
# test as passed. This wrapper passes the program's output through and then, when the program succeeded but
# its totals line counts skipped functions:
#   - in a CI run (CI=true or CI=1) it fails: every prerequisite must be there;
#   - otherwise it exits with 77, which CTest registers as "Skipped" (SKIP_RETURN_CODE).
# A failure always stays a failure, whatever was skipped besides.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: run-qtest.sh PROGRAM [ARGUMENTS...]" >&2; exit 2; }

out=$(mktemp "${TMPDIR:-/tmp}/run-qtest.XXXXXX")
trap 'rm -f "$out"' EXIT
"$@" | tee "$out"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || exit "$status"

skipped=$(sed -n 's/^Totals: .*, \([0-9][0-9]*\) skipped,.*/\1/p' "$out" | tail -1)
if [ -n "$skipped" ] && [ "$skipped" -gt 0 ]; then
    case "${CI:-}" in
        [Tt][Rr][Uu][Ee] | 1)
            echo "run-qtest: $skipped test function(s) skipped in a CI run (CI=$CI), where nothing may be missing" >&2
            exit 1 ;;
    esac
    exit 77
fi
exit 0
