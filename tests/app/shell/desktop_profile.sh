#!/bin/bash
# desktop_profile.sh TARNWICK TARNWICK_SOLVE: the bar shaped from the side.
#  - key p shows the initial 400 x 20 profile (its underside at y = 0) with
#    its dimensions;
#  - a bottom vertex dragged up with symmetric editing raises its mirror
#    image about the middle too (the saved design, key s, says so);
#  - at rest, the readout (read from a screenshot by OCR) gives f1 with its
#    note and cents, and f2/f1 and f3/f1 with their deviations from the
#    marimba's 1 : 4 : 10, as tarnwick-solve --profile prints them for the
#    saved design;
#  - key c draws the cut map under the underside once the partials have
#    settled: bars in the colours of f1, f2 and f3 at the bottom vertices,
#    f1's pointing down at the middle (a cut there lowers f1);
#  - key p again shows the plan bar as it was, and p once more the dragged
#    profile;
#  - the window started with the saved design shows the cut profile.
set -u
REAL_APP=$1
SOLVE=$2
OUT=${DESKTOP_TEST_OUT:-$PWD/desktop_out}/profile
mkdir -p "$OUT" && rm -rf "${OUT:?}"/*
source "$(dirname "$0")/desktop_lib.sh"
command -v tesseract >/dev/null || fail "tesseract missing (apt-get install tesseract-ocr)"
command -v python3 >/dev/null || fail "python3 missing"
WORK=$OUT/work
mkdir -p "$WORK"
LOG=$OUT/printed.log
logged_app tarnwick

fields() { echo "$1" | tr ',A-Z' '.a-z' | tr -s '.' | awk -v n="${2:-3}" '{ for (i = 1; i <= n; ++i) printf "%s%s", $i, i < n ? " " : "\n" }'; }
# ocr NAME WxH+X+Y WANT [N]: as desktop_readout.sh reads a readout line (a
# doubled point, a comma read as one, is no error in a reading of numbers).
ocr() {
  local shot=$1 crop=$2 want=$3 n=${4:-3} text opt i=0
  for opt in "-filter point -resize 500% -blur 0x2 -threshold 50%" "-scale 300% -blur 0x1.5 -resize 200%" \
             "-filter point -resize 600% -blur 0x2.5 -threshold 45%" "-filter point -resize 400% -blur 0x1.5 -threshold 55%"; do
    i=$((i + 1))
    # shellcheck disable=SC2086
    "$CONVERT" "$OUT/$shot.png" -crop "$crop" +repage -bordercolor white -border 10 $opt "$OUT/ocr-$shot-$i.png"
    text=$(tesseract "$OUT/ocr-$shot-$i.png" - --psm 7 -c tessedit_char_whitelist='0123456789.,+-#()/ABCDEFGcf ' 2>/dev/null |
           tr -s ' ' | sed 's/^ //; s/ $//')
    [ "$(fields "$text" "$n")" = "$(fields "$want" "$n")" ] && break
  done
  echo "$text"
}
PITCH_ROW=300x18+701+237
RATIO2_ROW=300x14+701+401
RATIO3_ROW=300x14+701+415

# The main view fits the 400 x 20 profile: 300 model units from its middle
# (x = 0, y = 10) to the view's edge, 350 pixels.
px() { awk -v x="$1" 'BEGIN { printf "%d", 350 + x * 350 / 300 }'; }
py() { awk -v y="$1" 'BEGIN { printf "%d", 350 - (y - 10) * 350 / 300 }'; }

APP_DIR=$WORK start_app "$OUT/tarnwick" TARNWICK_PCM=null
wait_rest
xdotool mousemove --window "$WID" 600 650 key p
sleep 0.3
wait_rest
shoot initial
# The profile drawn grey between its top and its underside, at the middle.
for y in 3 17; do expect_pixel "$(px -20)" "$(py $y)" CCCCCC; done
expect_pixel "$(px -20)" "$(py -6)" FFFFFF
ok "key p: the 400 x 20 profile"

# 1. Drag the bottom vertex at (-40, 0) up by 7 pixels (6 model units).
vx=$(px -40)
vy=$(py 0)
xdotool mousemove --window "$WID" "$vx" "$vy" mousedown 1
for ((s = 1; s <= 7; s++)); do xdotool mousemove --window "$WID" "$vx" $((vy - s)); sleep 0.03; done
sleep 0.3
xdotool mouseup 1
sleep 0.3
wait_rest
# Both sides cut: white under the raised vertex and under its mirror.
expect_pixel "$(px -40)" "$(py 2)" FFFFFF
expect_pixel "$(px 40)" "$(py 2)" FFFFFF
ok "the drag raised the vertex at x = -40 and its mirror at x = 40"

# 2. Saved, the design is the profile; the tool's partials of it.
xdotool mousemove --window "$WID" 600 650 key s
for ((i = 0; i < 50; i++)); do [ -f "$WORK/profile.tarnwick.json" ] && break; sleep 0.1; done
[ -f "$WORK/profile.tarnwick.json" ] || fail "key s wrote no profile.tarnwick.json"
python3 - "$WORK/profile.tarnwick.json" <<'PY' || fail "the saved profile is not the symmetric cut: $(cat "$WORK/profile.tarnwick.json")"
import json, sys
d = json.load(open(sys.argv[1]))
o = d["outline"]
assert d["mode"] == "profile" and d["width"] == 50, d
assert len(o) == 16 and abs(o[4][0] + 40) < 1 and o[6][0] == -o[4][0], o
assert o[4][1] > 4 and o[4][1] == o[6][1], o
assert all(p[1] == 0 for i, p in enumerate(o) if i <= 10 and i not in (4, 6)), o
PY
"$SOLVE" --json "$WORK/profile.tarnwick.json" >"$OUT/solve.json" 2>&1 || fail "tarnwick-solve failed: $(tail -n 2 "$OUT/solve.json")"
read -r f note cents r2 d2 r3 d3 < <(python3 -c '
import json, sys
p = json.load(open(sys.argv[1]))["profile"]["partials"]
print("%.4f %s %+.1f %.4f %+.1f %.4f %+.1f" % (p[0]["frequency"], p[0]["note"], p[0]["cents"],
      p[1]["ratio"], p[1]["deviation_cents"], p[2]["ratio"], p[2]["deviation_cents"]))' "$OUT/solve.json")
[ -n "${d3:-}" ] || fail "no three partials in tarnwick-solve's report"
ok "saved profile; tarnwick-solve: f1 $f $note $cents, f2/f1 $r2 ($d2 c), f3/f1 $r3 ($d3 c)"

# 3. The readout at rest gives the same.
shoot dragged
cp "$OUT/dragged.png" "$OUT/window.png"  # the README's picture (docs/profile.png)
want="$f $note $cents c"
got=$(ocr dragged $PITCH_ROW "$want")
[ "$(fields "$got")" = "$(fields "$want")" ] || fail "f1 reads '$got', tarnwick-solve '$want' (see $OUT/ocr-dragged-*.png)"
ok "readout f1: $got"
for row in "$RATIO2_ROW f2/f1 $r2 $d2" "$RATIO3_ROW f3/f1 $r3 $d3"; do
  read -r crop label ratio deviation <<<"$row"
  want="$label $ratio $deviation c"
  got=$(ocr dragged "$crop" "$want")
  [ "$(fields "$got")" = "$(fields "$want")" ] || fail "ratio reads '$got', tarnwick-solve '$want'"
  ok "readout: $got"
done

# 3b. Key c: the cut map, in a band under the bar between y = -20 and -80
# (its zero line at y = -48, the longest bar 19 long), none of its colours
# there before.
BAND=$(( $(px 200) - $(px -200) + 20 ))x$(( $(py -80) - $(py -20) ))+$(( $(px -200) - 10 ))+$(py -20)
# At the middle, beside the zero line (clear of its row by 2 units) above and below.
MIDDLE_ABOVE=30x$(( $(py -46) - $(py -20) ))+$(( $(px 0) - 15 ))+$(py -20)
MIDDLE_BELOW=30x$(( $(py -75) - $(py -50) ))+$(( $(px 0) - 15 ))+$(py -50)
for colour in 0000FF 009900 CC00CC; do
  n=$(count_colour dragged "$BAND" $colour)
  [ "$n" = 0 ] || fail "$n pixels of the cut map's $colour before key c"
done
xdotool mousemove --window "$WID" 600 650 key c
sleep 0.3
wait_rest
for ((i = 0; i < 20; i++)); do
  shoot cutmap
  [ "$(count_colour cutmap "$BAND" 0000FF)" -gt 20 ] && break
  sleep 0.1
done
for colour in 0000FF 009900 CC00CC; do
  n=$(count_colour cutmap "$BAND" $colour)
  [ "$n" -gt 20 ] || fail "only $n pixels of the cut map's $colour under the bar (see $OUT/cutmap.png)"
done
below=$(count_colour cutmap "$MIDDLE_BELOW" 0000FF)
above=$(count_colour cutmap "$MIDDLE_ABOVE" 0000FF)
[ "$below" -gt 3 ] && [ "$above" = 0 ] ||
  fail "f1's bar at the middle does not point down ($below pixels below, $above above; see $OUT/cutmap.png)"
xdotool mousemove --window "$WID" 600 650 key c
sleep 0.3
wait_rest
shoot nomap
n=$(count_colour nomap "$BAND" 0000FF)
[ "$n" = 0 ] || fail "key c again left $n pixels of the cut map"
ok "key c: the cut map's bars under the underside, f1 falling at the middle; c again hides it"

# 4. Key p: the plan bar as it was (its long side at x = 15), p again the cut profile.
xdotool mousemove --window "$WID" 600 650 key p
sleep 0.3
wait_rest
shoot plan
pixel_plan=$(pixel plan 350 350)
near "$pixel_plan" CCCCCC || fail "key p did not show the plan bar (centre pixel $pixel_plan)"
xdotool mousemove --window "$WID" 600 650 key p
sleep 0.3
wait_rest
expect_pixel "$(px -40)" "$(py 2)" FFFFFF
expect_pixel "$(px 40)" "$(py 2)" FFFFFF
ok "p and p again: the plan bar, then the profile as it was cut"

# 5. The saved design reopens as the cut profile.
quit_by q
wait "$APP_PID"
trap - EXIT
logged_app reopened "$WORK/profile.tarnwick.json"
APP_DIR=$WORK start_app "$OUT/reopened" TARNWICK_PCM=null
wait_rest
expect_pixel "$(px -40)" "$(py 2)" FFFFFF
expect_pixel "$(px -20)" "$(py 12)" CCCCCC
ok "the saved design opens as the cut profile"
