#!/usr/bin/env bash
# Imports one file with a native cvhost and with the Windows cvhost.exe (run
# through an emulator) and fails unless both exit with the same status and
# print the same standard output and standard error, plain and with --json.
# Line ends aside: the Windows program's CR LF counts as LF.
# Usage: compare_with_native.sh NATIVE_CVHOST FILE WINDOWS_CVHOST EMULATOR...
set -uo pipefail
native=$1 file=$2 windows=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

result=0
for mode in plain --json; do
    args=(import "$file")
    [ "$mode" = --json ] && args+=(--json)
    "$native" "${args[@]}" >"$work/native.out" 2>"$work/native.err"
    native_status=$?
    "$@" "$windows" "${args[@]}" >"$work/windows.out" 2>"$work/windows.err"
    windows_status=$?
    sed -i 's/\r$//' "$work/windows.out" "$work/windows.err"
    # Status 2 means that cvhost could not run the import: nothing to compare.
    if [ $native_status -gt 1 ]; then
        echo "$mode: the native cvhost could not import $file (status $native_status)"
        cat "$work/native.err"
        result=1
    fi
    if [ $native_status -ne $windows_status ]; then
        echo "$mode: exit status $native_status natively, $windows_status on Windows"
        result=1
    fi
    for stream in out err; do
        if ! diff -u --label native --label windows "$work/native.$stream" "$work/windows.$stream"; then
            echo "$mode: standard $stream differs"
            result=1
        fi
    done
    echo "$mode: exit status $native_status, $(wc -l <"$work/native.out") lines of output on both"
done
exit $result
