#!/usr/bin/env bash
# Builds the plug-in and the stand-in Corvane host (Release) and imports an FBX
# file through it, printing the host document.
# Usage: ./run.sh [FILE.fbx] [--json]   (no FILE: the shipped sample)
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target ondrel cvhost cvhostmod >/dev/null

file=samples/cube.fbx
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    file=$1
    shift
fi
exec build/cvhost import "$file" "$@"
