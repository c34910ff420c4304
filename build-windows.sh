#!/usr/bin/env bash
# Cross-builds the Windows x64 programs into build-windows/ (Release):
# ondrel.dll, the host module cvhostmod.dll with its two test variants,
# cvhost.exe and the test programs, all without DLLs beyond the system's.
# With --test, then runs every test under Wine.
# Usage: ./build-windows.sh [--test] [cmake-option...]
# cvhost.exe under Wine, afterwards:
#   WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all /usr/lib/wine/wine64 build-windows/cvhost.exe import FILE
set -euo pipefail
cd "$(dirname "$0")"

run_tests=0
if [ "${1:-}" = --test ]; then
    run_tests=1
    shift
fi
scripts/install-deps.sh --windows
jobs=$(nproc)

echo "== build-windows: configure and build"
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DONDREL_BUILD_TESTS=ON -DONDREL_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build build-windows -j"$jobs"
if [ $run_tests -eq 1 ]; then
    echo "== build-windows: tests under Wine"
    ctest --test-dir build-windows -j"$jobs" --output-on-failure --timeout 600
fi
