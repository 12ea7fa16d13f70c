#!/bin/bash
# tarnwick-solve as scripts use it: exit statuses, standard output and error kept
# apart, standard input as the outline.
# Usage: solve_cli.sh TARNWICK_SOLVE DATA_DIR WORK_DIR
set -u
solve=$1
data=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Bad input from standard input: status 2, one line on standard error naming
# <stdin> and the line, nothing on standard output.
printf '0 0\n1 0\n1 x\n' | "$solve" - >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 2 ] || fail "bad stdin outline: status $status"
[ -s "$work/out" ] && fail "bad stdin outline: standard output not empty"
[ "$(cat "$work/err")" = "tarnwick-solve: <stdin>:3: y is not a number" ] || fail "bad stdin outline: $(cat "$work/err")"

"$solve" --help >"$work/out" 2>"$work/err" || fail "--help: status $?"
grep -q '^Usage: tarnwick-solve' "$work/out" || fail "--help: no usage"
[ -s "$work/err" ] && fail "--help: standard error not empty"

# The initial bar: the table and the JSON hold the same numbers; the exports
# read back (a dense solve of K and M, meshio for the VTK file).
python=${PYTHON:-/usr/bin/python3}
check="$python $(dirname "$0")/solve_cli_check.py"
mkdir -p "$work/matrices"
"$solve" >"$work/table.txt" 2>"$work/err" || fail "table run: status $?"
"$solve" --json --export-matrices "$work/matrices" --vtk "$work/bar.vtk" >"$work/report.json" 2>"$work/err" \
  || fail "json run: status $? $(cat "$work/err")"
[ -s "$work/err" ] && fail "json run: standard error not empty: $(cat "$work/err")"
$check json "$work/report.json" "$work/table.txt" || fail "json"
$check matrices "$work/report.json" "$work/matrices" || fail "matrices"
$check vtk "$work/report.json" "$work/bar.vtk" "$work/matrices" || fail "vtk"

# VTK's own reader on both element orders of the waisted bar: linear
# tetrahedra, and quadratic ones with the mode shapes on every node.
for order in 1 2; do
  "$solve" --json --order $order --thickness 6 --vtk "$work/waisted_$order.vtk" "$data/waisted_bar.txt" \
    >"$work/waisted_$order.json" 2>"$work/err" || fail "order $order vtk run: status $? $(cat "$work/err")"
  $check vtk-reader "$work/waisted_$order.json" "$work/waisted_$order.vtk" "$data/waisted_bar.txt" 6 \
    || fail "order $order vtk, VTK's reader"
done

# The example outline of the README, from standard input.
"$solve" --json - <"$data/waisted_bar.txt" >"$work/waisted.json" 2>"$work/err" || fail "waisted bar: status $?"
$check json "$work/waisted.json" - || fail "waisted bar: json"

# The tool never claims output it did not write: a report that cannot be
# written (a full disk, standard output closed) fails with one line, and the
# exports asked for with it are not left behind.
mkdir -p "$work/unwritten"
"$solve" --export-matrices "$work/unwritten" --vtk "$work/unwritten/bar.vtk" >/dev/full 2>"$work/err"
status=$?
[ $status -eq 1 ] || fail "report to /dev/full: status $status"
[ "$(cat "$work/err")" = "tarnwick-solve: cannot write the report to standard output: No space left on device" ] \
  || fail "report to /dev/full: $(cat "$work/err")"
[ -z "$(ls -A "$work/unwritten")" ] || fail "report to /dev/full left $(ls -A "$work/unwritten")"
"$solve" >&- 2>"$work/err"
status=$?
[ $status -eq 1 ] || fail "closed stdout: status $status"
[ "$(cat "$work/err")" = "tarnwick-solve: standard output is closed: nowhere to write the report" ] \
  || fail "closed stdout: $(cat "$work/err")"

# Two outputs that are one file: refused before the solve, nothing written.
mkdir -p "$work/clash"
"$solve" --vtk "$work/clash/K.mtx" --export-matrices "$work/clash" >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 2 ] || fail "clash: status $status"
[ "$(cat "$work/err")" = "tarnwick-solve: --vtk $work/clash/K.mtx and --export-matrices $work/clash both write $work/clash/K.mtx" ] \
  || fail "clash: $(cat "$work/err")"
[ -s "$work/out" ] && fail "clash: standard output not empty"
[ -z "$(ls -A "$work/clash")" ] || fail "clash left $(ls -A "$work/clash")"

# Out of time: exit 1 and one line that says so (the limit is far below the
# few milliseconds the initial bar takes).
# fails_with WHAT PREFIX COMMAND...: COMMAND exits 1 with nothing on standard
# output and one line on standard error that starts with PREFIX.
fails_with() {
  local what=$1 prefix=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [ $status -eq 1 ] || fail "$what: status $status"
  case "$(cat "$work/err")" in
    "$prefix"*) ;;
    *) fail "$what: $(cat "$work/err")" ;;
  esac
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: more than one line"
  [ -s "$work/out" ] && fail "$what: standard output not empty"
}
fails_with "time limit" "tarnwick-solve: out of time (--max-seconds 0.0005): " "$solve" --max-seconds 0.0005

# An outline as a drawing program exports it (byte-order mark, closing point,
# a repeated point, points on straight sides): the corners' report, with notes.
printf '\xef\xbb\xbf-15 -100\n15 -100\n15 -100\n15 0\n15 100\n-15 100\n-15 -100\n' >"$work/drawn.txt"
printf -- '-15 -100\n15 -100\n15 100\n-15 100\n' >"$work/corners.txt"
"$solve" --json --merge-straight-sides "$work/drawn.txt" >"$work/drawn.json" 2>"$work/err" || fail "drawn outline: status $?"
"$solve" --json "$work/corners.txt" >"$work/corners.json" 2>/dev/null || fail "corners: status $?"
[ "$(sed 's/"seconds".*//' "$work/drawn.json")" = "$(sed 's/"seconds".*//' "$work/corners.json")" ] \
  || fail "drawn outline: not the corners' report"
[ "$(cat "$work/err")" = "tarnwick-solve: note: $work/drawn.txt:3: point 3 repeats point 2; merged
tarnwick-solve: note: $work/drawn.txt:4: point 4 lies on the straight side from point 2 to point 5; merged" ] \
  || fail "drawn outline notes: $(cat "$work/err")"

# The CAD model's point limit: stated in --help, and the count in the message.
limit=$("$solve" --help | sed -n 's/.*may then have at most \([0-9]*\) points.*/\1/p')
[ -n "$limit" ] || fail "--help states no point limit"
"$solve" --help | grep -q -- '--max-seconds S' || fail "--help: no --max-seconds"
awk -v n=$((limit + 1)) 'BEGIN { for (i = 0; i < n; ++i) printf "%.6f %.6f\n", 100 * cos(6.283185307 * i / n), 100 * sin(6.283185307 * i / n) }' \
  >"$work/many.txt"
"$solve" "$work/many.txt" >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 2 ] || fail "too many points: status $status"
[ "$(cat "$work/err")" = "tarnwick-solve: $work/many.txt:$((limit + 1)): the outline has $((limit + 1)) points, more than the $limit the CAD model takes" ] \
  || fail "too many points: $(cat "$work/err")"

# CHOLMOD is loaded only for a solve that factors, on the OpenMP OpenBLAS
# whatever the system's BLAS alternative; when it cannot be loaded, the solve
# fails with one line, and the ILU, which needs none of it, still solves.
loaded() { LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -o 'file=[^ ]*' | sort -u; }
for args in --help --no-such-option; do
  loaded "$solve" $args | grep -q -e cholmod -e blas -e gomp && fail "$args loads $(loaded "$solve" $args | tr '\n' ' ')"
done
solve_loads=$(loaded "$solve")
grep -q 'libcholmod' <<<"$solve_loads" || fail "a solve does not load CHOLMOD: $solve_loads"
grep -q 'openblas-openmp/libblas.so.3' <<<"$solve_loads" || fail "CHOLMOD not on the OpenMP OpenBLAS: $solve_loads"
fails_with "missing CHOLMOD" \
  "tarnwick-solve: solve failed: cannot load the sparse Cholesky library: $work/no-such-library.so: " \
  env TARNWICK_CHOLMOD_LIBRARY="$work/no-such-library.so" "$solve"
TARNWICK_CHOLMOD_LIBRARY=$work/no-such-library.so "$solve" --solver ilu >"$work/out" 2>"$work/err" \
  || fail "missing CHOLMOD, --solver ilu: status $? $(cat "$work/err")"

[ $failures -eq 0 ] && echo "all solve_cli checks passed"
exit $failures
