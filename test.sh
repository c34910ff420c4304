#!/usr/bin/env bash
# Builds everything and runs every test: a Release build, a build under
# AddressSanitizer and UndefinedBehaviorSanitizer, a clang build, the fuzz
# targets over their seed and regression files, and the Windows x64 build
# under Wine, which also checks that its cvhost.exe imports the sample as the
# Linux cvhost does.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
jobs=$(nproc)

# With ONDREL_DISCARD_BUILDS=1 (CI) the build folders of the stages between
# build/ and the last are removed once their stage has passed, so the run
# never holds more than one sanitizer build on disk.
discard() {
    if [ "${ONDREL_DISCARD_BUILDS:-0}" = 1 ]; then rm -rf "$@" || echo "could not remove all of $*" >&2; fi
}

run_suite() {
    local dir=$1 start=$SECONDS
    shift
    echo "== $dir: configure and build"
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    echo "== $dir: tests"
    ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 600
    echo "== $dir: done in $((SECONDS - start)) s"
    if [ "$dir" != build ]; then discard "$dir"; fi
}

# Tests read the shared corpus and must leave it as they found it (media
# extracted from a corpus file goes to a temporary folder, never beside it).
corpus=../shared/corpus
corpus_listing() { [ -d "$corpus" ] && find "$corpus" -mindepth 1 | sort; }
corpus_before=$(corpus_listing || true)

run_suite build -DCMAKE_BUILD_TYPE=Release -DONDREL_BUILD_TESTS=ON -DONDREL_BUILD_BENCH=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDREL_SANITIZE=ON -DONDREL_BUILD_TESTS=ON -DONDREL_BUILD_BENCH=OFF
# clang must build every target as gcc does.
CC=clang CXX=clang++ run_suite build-clang -DCMAKE_BUILD_TYPE=Release -DONDREL_BUILD_TESTS=ON -DONDREL_BUILD_BENCH=ON
# Each fuzz target runs every seed and regression file once, without mutation.
start=$SECONDS
echo "== build-fuzz: fuzz targets over the seed and regression files"
FUZZ_JOBS=$jobs scripts/fuzz.sh check
echo "== build-fuzz: done in $((SECONDS - start)) s"
discard build-fuzz
start=$SECONDS
./build-windows.sh --test -DONDREL_NATIVE_CVHOST="$PWD/build/cvhost"
echo "== build-windows: done in $((SECONDS - start)) s"
if [ "$(corpus_listing || true)" != "$corpus_before" ]; then
    echo "The tests changed $corpus:" >&2
    diff <(echo "$corpus_before") <(corpus_listing) >&2 || true
    exit 1
fi
echo "All tests passed in $SECONDS s."
