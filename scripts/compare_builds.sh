#!/bin/bash
# compare_builds.sh [ROOT]: builds the pitch table driver (tests/invariance) and
# only the libraries it needs with -O3 -march=native (g++) and with clang, runs
# it in each and compares the output with the normal build's (build/, made first
# if missing) bit for bit: mesh counts, connectivity and coordinate hashes and
# the pitch in %a. Exits non-zero and shows the differing lines when a build
# meshes or solves differently.
set -eu
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
jobs=$(nproc)
out=$root/build-compare
mkdir -p "$out"

table() {  # table DIR: configure DIR with the given flags, build the driver, print its table
  local dir=$1
  shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_GUI=OFF -DTARNWICK_BENCH=OFF "$@" \
      >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
  fi
  cmake --build "$dir" -j "$jobs" --target pitch_table >"$dir.build.log" 2>&1 || { tail -30 "$dir.build.log"; exit 1; }
  "$dir/tests/invariance/pitch_table"
}

[ -x "$root/build/tests/invariance/pitch_table" ] || cmake --build "$root/build" -j "$jobs" --target pitch_table >/dev/null
"$root/build/tests/invariance/pitch_table" >"$out/normal.txt"
table "$out/gcc-native" -DCMAKE_CXX_COMPILER=g++ "-DCMAKE_CXX_FLAGS=-O3 -march=native" >"$out/gcc-native.txt"
table "$out/clang" -DCMAKE_CXX_COMPILER=clang++ >"$out/clang.txt"

status=0
for variant in gcc-native clang; do
  if cmp -s "$out/normal.txt" "$out/$variant.txt"; then
    echo "compare_builds: $variant: the same table bit for bit"
  else
    echo "compare_builds: $variant differs from the normal build:"
    diff "$out/normal.txt" "$out/$variant.txt" || true
    status=1
  fi
done
exit $status
