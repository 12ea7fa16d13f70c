#!/bin/bash
# desktop_design.sh TARNWICK EXPECTED_PITCH TARNWICK_SOLVE: a bar shaped in the
# window is kept as a file and reopened.
#  - started in an empty folder, the vertex at (15, 0) dragged outward and the
#    analysis at rest, key s writes bar.tarnwick.json there and says so;
#  - tarnwick-solve on that file gives, as mode 1, the pitch the program's
#    analysis settles at for the saved outline (expected_pitch --at-rest),
#    within 1e-8 relative: the window's shape and the tool's numbers are one;
#  - the window started with the saved file shows that outline (wider at
#    y = 0 than at y = -90);
#  - started with a bad design, it prints one line naming the file on standard
#    error and shows the initial bar.
set -u
REAL_APP=$1
PITCH=$2
SOLVE=$3
OUT=${DESKTOP_TEST_OUT:-$PWD/desktop_out}/design
mkdir -p "$OUT" && rm -rf "${OUT:?}"/*
source "$(dirname "$0")/desktop_lib.sh"
command -v python3 >/dev/null || fail "python3 missing"
WORK=$OUT/work
mkdir -p "$WORK"
LOG=$OUT/printed.log

# launcher NAME [DESIGN]: a script that starts the program with its log in a
# file (and the design, if given), for start_app.
launcher() {
  printf '#!/bin/bash\nexec "%s" --log "%s" %s\n' "$REAL_APP" "$LOG" "${2:-}" >"$OUT/$1"
  chmod +x "$OUT/$1"
}

px() { awk -v x="$1" 'BEGIN { printf "%d", 350 + x * 350 / 150 }'; }
py() { awk -v y="$1" 'BEGIN { printf "%d", 350 - y * 350 / 150 }'; }

# width_ratio NAME: the bar's filled width in the main view on the row of
# y = 0 over that on the row of y = -90 (1 for the initial bar).
width_ratio() {
  local a b
  a=$(count_colour "$1" 690x1+5+"$(py 0)" CCCCCC)
  b=$(count_colour "$1" 690x1+5+"$(py -90)" CCCCCC)
  ((b > 0)) || fail "$1: no bar on the row of y = -90"
  awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }'
}

# The program's own lines on standard error (the analysis' construction line
# comes before --log takes standard output over).
errors() { grep -v '^CFieldWorld::CFieldWorld$' "$OUT/app.log"; }

stop_app() {
  quit_by q
  wait "$APP_PID"
  trap - EXIT
}

# 1. Drag, rest, save.
launcher tarnwick
APP_DIR=$WORK start_app "$OUT/tarnwick"
wait_rest
vx=$(px 15)
vy=$(py 0)
xdotool mousemove --window "$WID" "$vx" "$vy" mousedown 1
for ((s = 1; s <= 8; s++)); do xdotool mousemove --window "$WID" $((vx + 5 * s)) "$vy"; sleep 0.02; done
xdotool mouseup 1
expect_pixel "$(px 25)" "$vy" CCCCCC
wait_rest
xdotool mousemove --window "$WID" 500 650 key s
SAVED=$WORK/bar.tarnwick.json
for ((i = 0; i < 50; i++)); do [ -f "$SAVED" ] && break; sleep 0.1; done
[ -f "$SAVED" ] || fail "key s wrote no $SAVED"
grep -qx 'tarnwick: saved 10 points to bar.tarnwick.json' "$OUT/app.log" || fail "no line saying what was saved where"
shoot saved
ok "key s saved the dragged bar to bar.tarnwick.json"
stop_app

# 2. The tool on the saved file, against the analysis at rest on its outline.
points=$(python3 -c 'import json, sys
print(" ".join(repr(c) for p in json.load(open(sys.argv[1]))["outline"] for c in p))' "$SAVED") ||
  fail "the saved file is not a design: $(head -c 300 "$SAVED")"
read -r _ _ window_f < <("$PITCH" --at-rest $points) || fail "expected_pitch failed on the saved outline"
"$SOLVE" --json "$SAVED" >"$OUT/solve.json" 2>"$OUT/solve.err" || fail "tarnwick-solve failed: $(cat "$OUT/solve.err")"
tool_f=$(python3 -c 'import json, sys; print(repr(json.load(open(sys.argv[1]))["modes"][0]["frequency"]))' "$OUT/solve.json")
rel=$(awk -v a="$window_f" -v b="$tool_f" 'BEGIN { d = (a - b) / b; if (d < 0) d = -d; printf "%.3g", d }')
echo "window at rest $window_f Hz, tarnwick-solve $tool_f Hz, relative difference $rel"
awk -v r="$rel" 'BEGIN { exit !(r <= 1e-8) }' || fail "the saved file solves to $tool_f, the window rests at $window_f"
ok "tarnwick-solve on the saved file: the window's pitch within 1e-8 ($rel)"

# 3. The saved file reopened.
launcher reopened "$SAVED"
APP_DIR=$WORK start_app "$OUT/reopened"
wait_rest
shoot reopened
ratio=$(width_ratio reopened)
awk -v r="$ratio" 'BEGIN { exit !(r > 1.3 && r < 1.9) }' || fail "reopened: width ratio $ratio, not the widened outline"
[ -n "$(errors)" ] && fail "reopened: lines on standard error: $(errors | head -n 2)"
ok "the saved file reopens as the widened outline (width ratio $ratio)"
stop_app

# 4. A bad design at start: its line, and the initial bar.
printf '{"format": 1, "outline": [[0, 0], [1, 0]]}\n' >"$WORK/bad.tarnwick.json"
launcher bad "$WORK/bad.tarnwick.json"
APP_DIR=$WORK start_app "$OUT/bad"
wait_rest
shoot bad
(($(errors | wc -l) == 1)) || fail "bad file: $(errors | wc -l) lines on standard error, expected 1"
errors | grep -q "^tarnwick: $WORK/bad.tarnwick.json: .*(starting with the initial bar)$" ||
  fail "bad file: the line does not name the file: $(errors)"
ratio=$(width_ratio bad)
awk -v r="$ratio" 'BEGIN { exit !(r > 0.95 && r < 1.05) }' || fail "bad file: width ratio $ratio, not the initial bar"
ok "bad file: '$(errors)' and the initial bar"
stop_app
