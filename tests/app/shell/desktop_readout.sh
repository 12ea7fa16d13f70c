#!/bin/bash
# desktop_readout.sh TARNWICK SOUND_PROBE TARNWICK_SOLVE: the window as a tuner,
# read as a person reads it.
#  - after a drag of the vertex at (15, 0) and its release, the readout (read
#    from a screenshot by OCR) gives the frequency, note, octave and cents that
#    tarnwick-solve prints for the dragged outline, and the picked vertex's
#    coordinates;
#  - every tone burst after the release sounds that pitch in whole hertz
#    (within 0.1 cent): no unconverged estimate of the new mesh;
#  - at rest: under 15 % of one core over 5 s, and no printed line (they go to
#    the --log file);
#  - key space: a sound that dies away, whose strongest peak is the exact
#    pitch within 0.1 cent;
#  - key a: the accuracy mode settles (off the frame) on the partials, error
#    bars, ratios and mode types tarnwick-solve --order 2 prints, and its pitch
#    is sounded once it settles.
set -u
REAL_APP=$1
SOUND=$2
SOLVE=$3
OUT=${DESKTOP_TEST_OUT:-$PWD/desktop_out}/readout
mkdir -p "$OUT" && rm -rf "${OUT:?}"/*
source "$(dirname "$0")/desktop_lib.sh"
command -v tesseract >/dev/null || fail "tesseract missing (apt-get install tesseract-ocr)"

# The program with its log in a file, started through a wrapper that keeps its pid.
LOG=$OUT/printed.log
printf '#!/bin/bash\nexec "%s" --log "%s" "$@"\n' "$REAL_APP" "$LOG" >"$OUT/tarnwick"
chmod +x "$OUT/tarnwick"

# The words that carry the reading: a line's first three (frequency, note,
# cents; or "vertex (X, Y)"), without the unit that follows; a comma read
# for a point, or a capital for a small letter, is no error in a reading of
# numbers and note names.
fields() { echo "$1" | tr ',A-Z' '.a-z' | awk -v n="${2:-3}" '{ for (i = 1; i <= n; ++i) printf "%s%s", $i, i < n ? " " : "\n" }'; }

# ocr NAME WxH+X+Y [WANT [N]]: the text of one readout line of screenshot
# NAME. The bitmap font is enlarged and smoothed first; other enlargements are
# read while the first N words (fields) do not give WANT's (OCR can miss a
# glyph, never invent the right line). Without WANT: every reading, one a line.
ocr() {
  local shot=$1 crop=$2 want=${3:-} n=${4:-3} text opt i=0
  local letters=${OCR_LETTERS:-0123456789.,+-#()/ABCDEFGcefrtvx }
  for opt in "-filter point -resize 500% -blur 0x2 -threshold 50%" "-scale 300% -blur 0x1.5 -resize 200%" \
             "-filter point -resize 600% -blur 0x2.5 -threshold 45%"; do
    i=$((i + 1))
    # shellcheck disable=SC2086
    "$CONVERT" "$OUT/$shot.png" -crop "$crop" +repage -bordercolor white -border 10 $opt "$OUT/ocr-$shot-$i.png"
    text=$(tesseract "$OUT/ocr-$shot-$i.png" - --psm 7 -c tessedit_char_whitelist="$letters" 2>/dev/null |
           tr -s ' ' | sed 's/^ //; s/ $//')
    [ -z "$want" ] && echo "$text"
    [ -n "$want" ] && [ "$(fields "$text" "$n")" = "$(fields "$want" "$n")" ] && break
  done
  [ -n "$want" ] && echo "$text"
}
# Rows of the readout: the pitch line and the state line in the band above the
# solid, the picked element in the band below it.
PITCH_ROW=300x18+701+237
PICKED_ROW=300x14+701+387

px() { awk -v x="$1" 'BEGIN { printf "%d", 350 + x * 350 / 150 }'; }
py() { awk -v y="$1" 'BEGIN { printf "%d", 350 - y * 350 / 150 }'; }
wx() { awk -v p="$1" 'BEGIN { printf "%.17g", 150 * (2 * p - 700) / 700 }'; }

# Its working folder, where key s saves the bar, with the program's picture.
WORK=$OUT/work
mkdir -p "$WORK"
cp "$(dirname "$REAL_APP")/cancel.ppm" "$WORK/" 2>/dev/null
APP_DIR=$WORK start_app "$OUT/tarnwick" TARNWICK_PCM=tonecapture TONE_CAPTURE_FILE="$CAPTURE"
wait_rest
ok "window $WID; the analysis rests"

# 1. Drag the vertex at (15, 0) outward by 40 pixels and release it.
vx=$(px 15)
vy=$(py 0)
to_x=$((vx + 40))
xdotool mousemove --window "$WID" "$vx" "$vy" mousedown 1
for ((s = 1; s <= 8; s++)); do xdotool mousemove --window "$WID" $((vx + 5 * s)) "$vy"; sleep 0.02; done
# Held still until the drag's tone has stopped, so that every burst after the
# mark belongs to the release.
sleep 1.2
mark=$(size)
xdotool mouseup 1
expect_pixel "$(px 25)" "$vy" CCCCCC
wait_rest
x=$(wx "$to_x")
printf -- "-15 -100\n15 -100\n15 -50\n%s 0\n15 50\n15 100\n-15 100\n-15 50\n-15 0\n-15 -50\n" "$x" >"$OUT/outline.txt"
"$SOLVE" "$OUT/outline.txt" >"$OUT/solve.txt" 2>&1 || fail "tarnwick-solve failed: $(tail -n 2 "$OUT/solve.txt")"
read -r f note cents < <(awk '$1 == 1 && NF >= 5 {print $2, $3, $4}' "$OUT/solve.txt")
[ -n "${f:-}" ] || fail "no mode 1 in tarnwick-solve's table"
want="$f $note $cents c"
shoot dragged
cp "$OUT/dragged.png" "$OUT/window.png"  # the README's picture (docs/window.png)
got=$(ocr dragged $PITCH_ROW "$want")
[ "$(fields "$got")" = "$(fields "$want")" ] || fail "readout says '$got', tarnwick-solve '$want' (see $OUT/ocr-dragged-*.png)"
ok "readout after the drag: $got, as tarnwick-solve"
want_vertex=$(awk -v x="$x" 'BEGIN { printf "vertex (%.4f, 0.0000)", x }')
got=$(ocr dragged $PICKED_ROW "$want_vertex")
[ "$(fields "$got")" = "$(fields "$want_vertex")" ] || fail "picked vertex reads '$got', expected '$want_vertex'"
ok "picked vertex: $got"

# 2. The tone after the release: only the settled pitch, whole hertz.
hz=$(awk -v f="$f" 'BEGIN { printf "%d", f }')
check_bursts() {
  tail -c +$(($1 + 1)) "$CAPTURE" >"$OUT/since.raw"
  "$SOUND" bursts "$OUT/since.raw" >"$OUT/bursts.txt" || fail "capture is not whole bursts: $(head -n 2 "$OUT/bursts.txt")"
  n=$(awk '$1 == "bursts" {print $2}' "$OUT/bursts.txt")
  awk -v f="$hz" '$1 == "burst" { c = 1200 * log($3 / f) / log(2); if (c < 0) c = -c; if (c > 0.1) { print; bad = 1 } }
    END { exit bad }' "$OUT/bursts.txt" >"$OUT/bad.txt" || fail "bursts other than $hz Hz after the release: $(head -n 3 "$OUT/bad.txt" | tr '\n' ' ')"
}
check_bursts "$mark"
if ((n == 0)); then
  # The pitch settled later than the tone's second: hear it at a click.
  mark=$(size)
  xdotool mousemove --window "$WID" 600 650 click 2
  sleep 1.3
  check_bursts "$mark"
  ((n > 0)) || fail "no tone at a click after the release"
fi
ok "$n bursts after the release, all at $hz Hz within 0.1 cent"

# 3. At rest: the CPU and the printed lines over 5 s.
sleep 1.2  # the tone's second after the last mouse event
wait_rest
tick=$(getconf CLK_TCK)
read -r u0 s0 < <(awk '{print $14, $15}' "/proc/$APP_PID/stat")
lines0=$(wc -l <"$LOG")
t0=$(now_ms)
sleep 5
read -r u1 s1 < <(awk '{print $14, $15}' "/proc/$APP_PID/stat")
lines1=$(wc -l <"$LOG")
t1=$(now_ms)
cpu=$(awk -v t=$((u1 + s1 - u0 - s0)) -v hz="$tick" -v ms=$((t1 - t0)) 'BEGIN { printf "%.1f", 100 * t / hz / (ms / 1000) }')
echo "CPU at rest: $cpu % of one core over $((t1 - t0)) ms"
awk -v c="$cpu" 'BEGIN { exit !(c < 15) }' || fail "CPU at rest $cpu %, the bound is 15 %"
((lines1 == lines0)) || fail "$((lines1 - lines0)) lines printed at rest: $(tail -n 2 "$LOG" | tr '\n' ' ')"
grep -q '^SetValueLinearSystem$' "$LOG" || fail "the --log file lacks the analysis' lines"
(($(grep -vc '^CFieldWorld::CFieldWorld$' "$OUT/app.log") == 0)) || fail "lines on standard output despite --log: $(head -n 2 "$OUT/app.log")"
ok "at rest: $cpu % CPU, no printed line; the lines went to the log"

# 4. Key space: the struck bar at the exact pitch.
mark=$(size)
xdotool mousemove --window "$WID" 600 650 key space
for ((i = 0; i < 50; i++)); do (($(size) - mark >= 144000)) && break; sleep 0.1; done
(($(size) - mark >= 144000)) || fail "space gave $(( ($(size) - mark) / 2 )) samples, expected 1.5 s"
read -r _ samples peak decay < <("$SOUND" strike "$CAPTURE" $((mark / 2)))
err=$(awk -v p="$peak" -v f="$f" 'BEGIN { c = 1200 * log(p / f) / log(2); printf "%.4f", c < 0 ? -c : c }')
echo "struck bar: $samples samples, peak $peak Hz, $err cents from $f, decay $decay"
awk -v e="$err" 'BEGIN { exit !(e < 0.1) }' || fail "struck bar at $peak Hz, $err cents from $f"
awk -v d="$decay" 'BEGIN { exit !(d < 0.3) }' || fail "struck bar does not die away (last/first quarter $decay)"
ok "space: $peak Hz ($err cents from the pitch), dying away"

# 5. Key a: the accuracy mode, its graded partials with their error bars and
#    types, and its pitch sounded once settled. The tool solves the outline
#    the window saved (key s: its corners to the last bit; the graded mesh
#    tells a vertex moved by a rounding apart) meanwhile.
xdotool mousemove --window "$WID" 600 650 key s
for ((i = 0; i < 50; i++)); do [ -f "$WORK/bar.tarnwick.json" ] && break; sleep 0.1; done
[ -f "$WORK/bar.tarnwick.json" ] || fail "key s wrote no bar.tarnwick.json"
mark=$(size)
xdotool key --window "$WID" a
"$SOLVE" --order 2 "$WORK/bar.tarnwick.json" >"$OUT/solve2.txt" 2>&1 &
solve_pid=$!
sleep 0.5
wait_rest
wait "$solve_pid" || fail "tarnwick-solve --order 2 failed: $(tail -n 2 "$OUT/solve2.txt")"
# Its table: mode, frequency, error bar, note, cents, ratio, type.
row() { awk -v m="$1" '$1 == m && NF >= 8 {sub(/^[^0-9]*/, "", $3); print $2, $3, $4, $5, $6, $7, $8}' "$OUT/solve2.txt"; }
read -r f1 err1 note1 cents1 _ type1 n1 < <(row 1)
[ -n "${f1:-}" ] || fail "no mode 1 in tarnwick-solve --order 2's table"
shoot accurate
got=$(ocr accurate $PITCH_ROW "$f1 $note1 $cents1 c")
[ "$(fields "$got")" = "$(fields "$f1 $note1 $cents1")" ] || fail "accuracy readout '$got', tarnwick-solve --order 2 '$f1 $note1 $cents1'"
want="settled +-$err1 c"
got=$(OCR_LETTERS='0123456789.+-Hzcdelst= ' ocr accurate 300x14+701+251 "$want" 3)
[ "$(fields "$got")" = "$(fields "$want")" ] || fail "state line reads '$got', expected '$want'"
ratios=
types="$type1 $n1"
for m in 2 3; do
  read -r fm errm notem centsm ratiom typem nm < <(row $m)
  want="f$m $fm $notem $centsm c +-$errm"
  got=$(ocr accurate "300x14+701+$((387 + 14 * (m - 1)))" "$want" 6)
  [ "$(fields "$got" 6)" = "$(fields "$want" 6)" ] || fail "mode $m reads '$got', tarnwick-solve '$want'"
  ratios="$ratios${ratios:+ }f$m/f1 $ratiom"
  types="$types, $typem $nm"
done
# The ratios' numbers (the labels between them are read less surely).
numbers() { echo "$1" | tr ',' '.' | grep -oE '[0-9]+[.][0-9]{4}' | tr '\n' ' '; }
readings=$(ocr accurate 300x14+701+429)
found=
while read -r got; do [ "$(numbers "$got")" = "$(numbers "$ratios")" ] && found=1; done <<<"$readings"
[ -n "$found" ] || fail "ratios read '$(echo "$readings" | tr '\n' '|')', tarnwick-solve '$ratios'"
got=$(OCR_LETTERS='0123456789abdeginorst, ' ocr accurate 300x14+701+443 "$types" 6)
[ "$(fields "$got" 6)" = "$(fields "$types" 6)" ] || fail "mode types read '$got', tarnwick-solve '$types'"
ok "a: $f1 $note1 $cents1 +-$err1; overtones, error bars, ratios and types as tarnwick-solve --order 2 ($ratios; $types)"
read -r _ samples peak decay < <("$SOUND" strike "$CAPTURE" $((mark / 2)))
err=$(awk -v p="$peak" -v f="$f1" 'BEGIN { c = 1200 * log(p / f) / log(2); printf "%.4f", c < 0 ? -c : c }')
awk -v e="$err" -v n="$samples" 'BEGIN { exit !(n >= 72000 && e < 0.1) }' ||
  fail "after a: $samples samples, peak $peak Hz, $err cents from $f1"
ok "a sounded the accurate pitch once settled: $peak Hz ($err cents)"
