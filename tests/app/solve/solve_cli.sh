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

# The example outline of the README, from standard input.
"$solve" --json - <"$data/waisted_bar.txt" >"$work/waisted.json" 2>"$work/err" || fail "waisted bar: status $?"
$check json "$work/waisted.json" - || fail "waisted bar: json"

[ $failures -eq 0 ] && echo "all solve_cli checks passed"
exit $failures
