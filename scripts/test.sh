#!/bin/bash
# Sets everything up and runs every test: the unit and desktop tests, the same
# suite built with AddressSanitizer and UndefinedBehaviorSanitizer and with the
# CAD, mesh and solid checkers run after every edit, and the fuzz targets for a
# bounded number of inputs. Compiler warnings fail the builds. Exits non-zero
# on any failure.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
jobs=$(nproc)
status=0

echo "== build and test"
bash "$root/scripts/build.sh" "$root/build" -DTARNWICK_WERROR=ON
ctest --test-dir "$root/build" -j "$jobs" --output-on-failure || status=1
bash "$root/scripts/compare_builds.sh" "$root" || status=1  # the -O3 -march=native and clang builds mesh and solve bit for bit alike

echo "== build and test with AddressSanitizer + UndefinedBehaviorSanitizer, invariants checked after every edit"
bash "$root/scripts/build.sh" "$root/build-asan" -DTARNWICK_SANITIZE=ON -DTARNWICK_BENCH=OFF -DTARNWICK_CHECK_INVARIANTS=ON -DTARNWICK_WERROR=ON
ctest --test-dir "$root/build-asan" -j "$jobs" --output-on-failure || status=1

echo "== fuzz targets"
CC=clang CXX=clang++ bash "$root/scripts/build.sh" "$root/build-fuzz" -DTARNWICK_FUZZ=ON -DTARNWICK_WERROR=ON
ctest --test-dir "$root/build-fuzz" -j "$jobs" --output-on-failure || status=1

[ $status -eq 0 ] && echo "All tests passed." || echo "Some tests FAILED."
exit $status
