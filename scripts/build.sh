#!/bin/bash
# build.sh DIR [--target NAME] [CMAKE OPTIONS...]: configures and builds
# Tarnwick in DIR: everything (the programs, tests, benchmarks), or with
# --target only NAME and what it links (e.g. --target tarnwick, the window).
# The options start from the full program build, whatever an earlier configure
# of DIR left in its cache; the given ones override them. DIR gets the compile
# database (compile_commands.json) for editors and tools.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
target=()
if [ "${1:-}" = --target ]; then
  target=(--target "$2")
  shift 2
fi
mkdir -p "$dir"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARNWICK_GUI=ON -DTARNWICK_BENCH=ON -DTARNWICK_SANITIZE=OFF -DTARNWICK_FUZZ=OFF -DTARNWICK_CHECK_INVARIANTS=OFF -DTARNWICK_WERROR=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" -j "$(nproc)" ${target[@]+"${target[@]}"}
