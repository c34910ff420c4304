#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, ASan + UBSan) and runs them.
#
# Usage: scripts/fuzz.sh COMMAND [TARGET...]      (TARGET: e.g. import_fuzz; default: every target)
#   build   configure and build the targets into build-fuzz/fuzz/
#   check   build, then run each target once over every seed file and every
#           regression file, without mutation; fails on the first crash, leak,
#           timeout or memory overrun
#   run     build, then run a campaign of each target, all at once, seeded from
#           the shared corpus (real and broken), the regression files and the sample
#
# Environment:
#   FUZZ_BUILD    build folder (default build-fuzz)
#   FUZZ_JOBS     build jobs, and parallel runs of check (default 3)
#   FUZZ_SECONDS  run: wall-clock seconds per campaign (default 1800)
#   FUZZ_WORKERS  run: worker processes per target (default 2)
#   FUZZ_MAX_LEN  run: largest input the mutations make (default 131072)
#   FUZZ_FLAGS    run: more libFuzzer options, e.g. -use_value_profile=1
#   FUZZ_TMP      run: where each run writes its input (default /dev/shm when
#                 writable, a memory file system, else FUZZ_OUT)
#   FUZZ_OUT      run: campaign folder (default build-fuzz/campaign), per target:
#                 corpus/ (inputs that found new paths), findings/ (inputs that
#                 crashed, leaked, hung or ran out of memory), log, cpu
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

command=${1:-}
[ $# -gt 0 ] && shift
build=${FUZZ_BUILD:-build-fuzz}
jobs=${FUZZ_JOBS:-3}
corpus=../shared/corpus
regressions=tests/fuzz_findings
dict=fuzz/fbx.dict
# What one run may take: the parser's allowance for the largest seed with the
# sanitizers' overhead on top, well below this.
rss_limit_mb=2048

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}

targets() {
    if [ $# -gt 0 ]; then
        printf '%s\n' "$@"
    else
        find fuzz -maxdepth 1 -name '*_fuzz.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort
    fi
}

build_targets() {
    scripts/install-deps.sh >&2
    CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDREL_BUILD_FUZZ=ON \
        -DONDREL_BUILD_TESTS=OFF -DONDREL_BUILD_BENCH=OFF >/dev/null
    # shellcheck disable=SC2046
    cmake --build "$build" -j"$jobs" --target $(targets "$@")
}

# The files every run starts from: the corpus, the regression files and the sample.
seed_dirs=("$corpus/real" "$corpus/broken" "$regressions" samples)
seed_files() {
    for dir in "${seed_dirs[@]}"; do
        if [ -d "$dir" ]; then find "$dir" -maxdepth 1 -type f -name '*.fbx'; fi
    done | sort
}

sanitizer_options() {
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}

# One process runs a batch of files, each once; what a failing run prints
# (and the input libFuzzer keeps of it) stays in the log folder.
check_batch() {
    local program=$1 logs=$2
    shift 2
    local log
    log=$(mktemp -p "$logs" run.XXXXXX)
    TMPDIR=$logs "$program" -timeout=120 -rss_limit_mb="$rss_limit_mb" -close_fd_mask=1 \
        -artifact_prefix="$logs/" "$@" >/dev/null 2>"$log" || { cat "$log" >&2; return 1; }
}

check_targets() {
    sanitizer_options
    export -f check_batch
    export rss_limit_mb
    local target files count logs status=0
    files=$(seed_files)
    count=$(echo "$files" | grep -c . || true)
    [ "$count" -gt 0 ] || { echo "fuzz check: no seed files in ${seed_dirs[*]}" >&2; return 1; }
    logs=$(mktemp -d)
    for target in $(targets "$@"); do
        # shellcheck disable=SC2016
        if echo "$files" | xargs -d '\n' -n 40 -P "$jobs" bash -c 'check_batch "$@"' _ "$root/$build/fuzz/$target" "$logs"; then
            echo "fuzz check: $target ran $count files cleanly"
        else
            echo "fuzz check: $target FAILED (output above)" >&2
            status=1
        fi
    done
    rm -rf "$logs"
    return $status
}

run_campaigns() {
    sanitizer_options
    local out=${FUZZ_OUT:-$build/campaign} seconds=${FUZZ_SECONDS:-1800} workers=${FUZZ_WORKERS:-2}
    local max_len=${FUZZ_MAX_LEN:-131072} target dir tmp seeds=() pids=() status=0
    local tmp_base=${FUZZ_TMP:-}
    if [ -z "$tmp_base" ]; then
        if [ -w /dev/shm ]; then tmp_base=/dev/shm; else tmp_base=$out; fi
    fi
    for dir in "${seed_dirs[@]}"; do
        if [ -d "$dir" ]; then seeds+=("$(realpath "$dir")"); fi
    done
    # shellcheck disable=SC2064 # the folders are known now
    trap "rm -rf $tmp_base/ondrel-fuzz-*.$$" EXIT
    for target in $(targets "$@"); do
        dir=$out/$target
        mkdir -p "$dir/corpus" "$dir/findings"
        tmp=$tmp_base/ondrel-fuzz-$target.$$
        mkdir -p "$tmp"
        echo "fuzz run: $target for ${seconds}s with $workers workers, log in $dir/log"
        # The first folder gathers the inputs that find new paths; the others
        # are only read. The CPU time of the workers goes to cpu.
        # shellcheck disable=SC2086 # FUZZ_FLAGS holds several options
        (cd "$dir" && TMPDIR=$tmp "$root/$build/fuzz/$target" -fork="$workers" -ignore_crashes=1 \
            -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" -max_len="$max_len" -timeout=25 \
            -rss_limit_mb="$rss_limit_mb" -dict="$root/$dict" -artifact_prefix=findings/ -close_fd_mask=1 \
            -print_final_stats=1 ${FUZZ_FLAGS:-} corpus "${seeds[@]}" >log 2>&1
            code=$?
            times >cpu
            exit $code) &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    for target in $(targets "$@"); do
        echo "fuzz run: $target: $(find "$out/$target/findings" -type f | wc -l) findings;" \
            "CPU (user system) $(tail -1 "$out/$target/cpu"); $(grep -E '^#[0-9]+' "$out/$target/log" | tail -1)"
    done
    return $status
}

case $command in
build) build_targets "$@" ;;
check) build_targets "$@" && check_targets "$@" ;;
run) build_targets "$@" && run_campaigns "$@" ;;
*) usage ;;
esac
