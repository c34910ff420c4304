#!/usr/bin/env bash
# Imports every file of a corpus folder through cvhost and prints one line per
# file: its name, cvhost's exit status and a SHA-256 of the host document
# (`cvhost import --json`). Two runs give the same lines exactly when every
# file gives the same host document, so comparing the output of two builds
# shows what a change did to the imports.
#
# Usage: scripts/corpus-digest.sh [CORPUS_DIR] > digest.txt
#   CVHOST   the command that runs cvhost (default: build/cvhost); under Wine,
#            e.g. "env WINEPREFIX=... /usr/lib/wine/wine64 build-windows/cvhost.exe"
#   JOBS     parallel imports (default: nproc)
#   TIMEOUT  seconds per import before it counts as hung (default: 120)
#
# Each file is imported from its own copy in a fixed temporary folder, so the
# media it extracts never lands in the corpus and paths in the document are
# the same from run to run; runs started at once wait for each other there.
set -euo pipefail
cd "$(dirname "$0")/.."

corpus=${1:-../shared/corpus/real}
cvhost=${CVHOST:-build/cvhost}
jobs=${JOBS:-$(nproc)}
timeout_s=${TIMEOUT:-120}
work=/tmp/ondrel-corpus-digest
exec 9>"$work.lock"
flock 9
rm -rf "$work"
mkdir -p "$work"

digest_one() {
    local file=$1 name dir status sum
    name=$(basename "$file")
    dir=$work/${name%.*}
    mkdir -p "$dir"
    cp "$file" "$dir/$name"
    status=0
    # shellcheck disable=SC2086
    (cd "$dir" && timeout "$timeout_s" $cvhost import "$name" --json >document.json 2>/dev/null) \
        || status=$?
    sum=$(tr -d '\r' <"$dir/document.json" | sha256sum | cut -c1-16)
    rm -rf "$dir"
    echo "$name $status $sum"
}
export -f digest_one
export work cvhost timeout_s
case $cvhost in /*) ;; *) [ -e "${cvhost%% *}" ] && cvhost=$PWD/$cvhost ;; esac
export cvhost

find "$corpus" -maxdepth 1 -type f -name '*.fbx' -print0 | sort -z \
    | xargs -0 -n1 -P"$jobs" bash -c 'digest_one "$0"' | sort
rm -rf "$work"
