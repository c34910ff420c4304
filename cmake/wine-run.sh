#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest: wine-run.sh WINE64 PROGRAM ARGS...
# Under many parallel starts Wine now and then fails to start a program: it
# exits non-zero before the program has written anything. Such a start is
# tried again, twice at most, and noted in retried-starts.log in the prefix.
# A program that ran and failed, having printed anything at all, is not.
set -u
wine=$1
shift
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
    "$wine" "$@" <&0 >"$out" 2>"$err"
    status=$?
    if [ $status -eq 0 ] || [ -s "$out" ] || [ -s "$err" ]; then
        break
    fi
    echo "$(date -u +%FT%TZ) start $attempt of $* ended with status $status and no output" \
        >>"${WINEPREFIX:-.}/retried-starts.log"
done
cat "$out"
cat "$err" >&2
exit $status
