#!/bin/bash
# desktop_tune.sh TARNWICK TARNWICK_SOLVE: the tuner run live in the profile mode.
#  1. A flat profile design whose target (its "target" note at its "a4") and
#     ratios a shallow cut reaches: key t moves the underside step by step
#     (the main view changes) and the readout says "reached"; the saved
#     design solves (tarnwick-solve) to the target within the tolerances.
#  2. The initial profile (key p) with the default target, an octave and a
#     half below its f1: key t, then a key once a step has been applied
#     stops the run; the shown profile stays, and key s saves it: the
#     saved design solves to the kept step's f1.
set -u
REAL_APP=$1
SOLVE=$2
OUT=${DESKTOP_TEST_OUT:-$PWD/desktop_out}/tune
mkdir -p "$OUT" && rm -rf "${OUT:?}"/*
source "$(dirname "$0")/desktop_lib.sh"
command -v tesseract >/dev/null || fail "tesseract missing (apt-get install tesseract-ocr)"
command -v python3 >/dev/null || fail "python3 missing"
WORK=$OUT/work
mkdir -p "$WORK"
LOG=$OUT/printed.log
logged_app tarnwick

# f1's cents above HZ and the ratios' above R2, R3 for a saved design, by tarnwick-solve.
solved_cents() {
  "$SOLVE" --json "$1" >"$OUT/solve.json" 2>&1 || fail "tarnwick-solve failed: $(tail -n 2 "$OUT/solve.json")"
  python3 - "$OUT/solve.json" "$2" "$3" "$4" <<'PY'
import json, math, sys
p = json.load(open(sys.argv[1]))["profile"]["partials"]
hz, r2, r3 = map(float, sys.argv[2:5])
c = lambda a, b: 1200 * math.log2(a / b)
print("%.2f %.2f %.2f" % (c(p[0]["frequency"], hz), c(p[1]["ratio"], r2), c(p[2]["ratio"], r3)))
PY
}
# The window's stderr line of a step or the end: its three deviations.
deviations_of() { sed -n 's/.*f1 \([-+0-9.]*\) cents, ratio 2 \([-+0-9.]*\) cents, ratio 3 \([-+0-9.]*\) cents.*/\1 \2 \3/p' <<<"$1"; }
# wait_log PATTERN SECONDS: until the program's output has a line matching PATTERN.
wait_log() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do grep -q "$1" "$OUT/app.log" && return 0; sleep 0.1; done
  fail "no line '$1' within $2 s"
}
# The tuner's lines in the readout, under the profile's editing line.
TUNE_ROW=160x14+701+300
# ocr_has NAME WANT: the tuner's line of screenshot NAME read by OCR (several
# scalings tried) contains WANT; GOT is the last reading.
ocr_has() {
  local opt i=0
  for opt in "-filter point -resize 400% -blur 0x1.5 -threshold 55%" "-filter point -resize 500% -blur 0x2 -threshold 50%" \
             "-scale 300% -blur 0x1.5 -resize 200%" "-filter point -resize 600% -blur 0x2.5 -threshold 45%"; do
    i=$((i + 1))
    # shellcheck disable=SC2086
    "$CONVERT" "$OUT/$1.png" -crop $TUNE_ROW +repage -bordercolor white -border 10 $opt "$OUT/ocr-$1-$i.png"
    GOT=$(tesseract "$OUT/ocr-$1-$i.png" - --psm 7 2>/dev/null | tr -s ' ')
    grep -q "$2" <<<"$GOT" && return 0
  done
  return 1
}
MAIN_VIEW=700x700+0+0

# 1. A reachable target, from a design file: the known shallow cut's partials
# (-40 and 40 cut 1 deep, the middle 1.5) as the ratios, F4 at an A4 that
# puts it on the cut's f1.
python3 - "$WORK/flat.tarnwick.json" <<'PY'
import json, sys
o = [[-200 + 40 * i, 0] for i in range(11)] + [[200, 20], [100, 20], [0, 20], [-100, 20], [-200, 20]]
json.dump({"format": 1, "mode": "profile", "width": 50, "target": "F4", "a4": 436.944,
           "targets": [1, 2.8192, 5.3994], "outline": o}, open(sys.argv[1], "w"))
PY
logged_app opened "$WORK/flat.tarnwick.json"
APP_DIR=$WORK start_app "$OUT/opened" TARNWICK_PCM=null
wait_rest
shoot flat
xdotool mousemove --window "$WID" 600 650 key t
wait_log "tarnwick: tune to F4 (346.80" 5
wait_log "tarnwick: tune step 1:" 30
wait_log "tarnwick: tune reached F4" 60
sleep 0.3
wait_rest
shoot reached
moved=$("$CONVERT" "$OUT/flat.png" "$OUT/reached.png" -crop $MAIN_VIEW +repage miff:- | compare -metric AE - null: 2>&1 || true)
[ "${moved%% *}" -gt 20 ] 2>/dev/null || moved=$(compare -metric AE "$OUT/flat.png" "$OUT/reached.png" null: 2>&1)
[ "${moved%% *}" -gt 20 ] || fail "the main view did not change ($moved pixels)"
ocr_has reached "reached" || fail "the readout does not say reached: '$GOT' (see $OUT/ocr-reached-*.png)"
ok "key t: the underside moved ($moved pixels), the readout says '$GOT'"
xdotool mousemove --window "$WID" 600 650 key s
for ((i = 0; i < 50; i++)); do [ -f "$WORK/flat.tarnwick.json.bak" ] && break; sleep 0.1; done
read -r c1 c2 c3 < <(solved_cents "$WORK/flat.tarnwick.json" 346.80298 2.8192 5.3994)
python3 -c "import sys; a = list(map(float, sys.argv[1:])); sys.exit(not (abs(a[0]) <= 0.5 and abs(a[1]) <= 3 and abs(a[2]) <= 3))" \
  "$c1" "$c2" "$c3" || fail "the saved design misses the target: $c1 $c2 $c3 cents"
ok "saved; tarnwick-solve: f1 $c1, ratios $c2 / $c3 cents from the targets"
quit_by q
wait "$APP_PID"
trap - EXIT

# 2. The initial profile, the default target (C3 from its F#4), stopped by a key.
APP_DIR=$WORK start_app "$OUT/tarnwick" TARNWICK_PCM=null
wait_rest
xdotool mousemove --window "$WID" 600 650 key p
sleep 0.3
wait_rest
xdotool mousemove --window "$WID" 600 650 key t
wait_log "tarnwick: tune to C3 (130.8128 Hz), ratios 1:4:10" 5
wait_log "tarnwick: tune step 2:" 60
xdotool mousemove --window "$WID" 600 650 key x
wait_log "tarnwick: tune stopped" 10
sleep 0.3
wait_rest
kept=$(grep "tarnwick: tune stopped" "$OUT/app.log" | tail -n 1)
last=$(grep "tarnwick: tune step" "$OUT/app.log" | tail -n 1)
[ "$(deviations_of "$kept")" = "$(deviations_of "$last")" ] || fail "the kept step is not the last shown: '$kept' / '$last'"
grep -q "step 0:" <<<"$last" && fail "the run stopped before a step was applied: $last"
shoot stopped
ocr_has stopped "stopped" || fail "the readout does not say stopped: '$GOT' (see $OUT/ocr-stopped-*.png)"
xdotool mousemove --window "$WID" 600 650 key s
for ((i = 0; i < 50; i++)); do [ -f "$WORK/profile.tarnwick.json" ] && break; sleep 0.1; done
[ -f "$WORK/profile.tarnwick.json" ] || fail "key s wrote no profile.tarnwick.json"
read -r k1 k2 k3 < <(deviations_of "$kept")
read -r c1 c2 c3 < <(solved_cents "$WORK/profile.tarnwick.json" 130.81278 4 10)
[ "$c1 $c2 $c3" = "$k1 $k2 $k3" ] || [ "$(printf '%+.2f %+.2f %+.2f' "$c1" "$c2" "$c3")" = "$k1 $k2 $k3" ] ||
  fail "the saved design solves to $c1 $c2 $c3 cents, the kept step was $k1 $k2 $k3"
ok "a key stopped the run at '$kept'; the saved design solves to the same cents"
