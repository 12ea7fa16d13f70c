#!/bin/bash
# desktop_layout.sh TARNWICK TONE_PROBE EXPECTED_PITCH: the window as a person
# sees it. Checks the separators, the keyboard with the program's key lit, the picture
# in the top panel, the labels, the spinning panel, the middle-button pan and
# the reset by a click on the picture, and the grey picture without cancel.ppm.
# The middle panel shows the vibrating solid in grey faces and black edges.
set -u
APP=$1  # $2, the tone probe, is not needed here
read -r want_hz lit _ < <("$3") || { echo "FAIL: expected_pitch did not run"; exit 1; }
OUT=${DESKTOP_TEST_OUT:-$PWD/desktop_out}/layout
mkdir -p "$OUT" && rm -rf "${OUT:?}"/*
source "$(dirname "$0")/desktop_lib.sh"

[ "$lit" = "$(semitone_of "$want_hz")" ] || fail "key $lit is not the key of $want_hz Hz"
start_app "$APP" TARNWICK_PCM=none
first_frame 600
ok "window $WID 1000x700; the program's pitch is $want_hz Hz, key $lit"

expect_pixel 600 600 FFFFFF    # background of the main view
shoot start

# Separators: the column edge at x = 700 (a 1-pixel line on a pixel boundary lands
# on 699 or 700) and the panel borders at y = 700/3 and 1400/3 from the top.
(( $(count_colour start 2x1+699+350 000000) == 1 )) || fail "no single black separator at x=700 (y=350)"
for x in 695 705; do [ "$(pixel start $x 350)" = FFFFFF ] || fail "($x,350) not white beside the separator"; done
for y in 233 466; do
  (( $(count_colour start 1x2+850+$y 000000) == 1 )) || fail "no single black panel border at y=$y (x=850)"
done
ok "separators"

# Keyboard: seven white keys and five black keys, only the pitch's key lit.
white_semitones=(0 2 4 5 7 9 11)
for k in 0 1 2 3 4 5 6; do
  x=$((737 + 375 * k / 10))
  c=$(pixel start $x 636)
  if [ "${white_semitones[$k]}" = "$lit" ]; then want=FFE633; else want=F2FFFF; fi
  near "$c" "$want" || fail "white key $k at ($x,636) is $c, expected $want"
done
black_x=(756 794 869 906 944)
black_semitones=(1 3 6 8 10)
for k in 0 1 2 3 4; do
  c=$(pixel start "${black_x[$k]}" 530)
  if [ "${black_semitones[$k]}" = "$lit" ]; then want=CCCC00; else want=000000; fi
  near "$c" "$want" || fail "black key $k at (${black_x[$k]},530) is $c, expected $want"
done
ok "keyboard, key $lit lit"

# The picture fills the top panel: frame, pale background, red arrow.
near "$(pixel start 850 118)" E0ECF8 || fail "picture centre is $(pixel start 850 118)"
near "$(pixel start 850 173)" B02020 || fail "picture arrow is $(pixel start 850 173)"
near "$(pixel start 719 118)" 404040 || fail "picture frame is $(pixel start 719 118)"
[ "$(pixel start 705 118)" = FFFFFF ] || fail "picture spills out of its panel"
ok "picture"

# Labels: red "tarnwick", and the frame rate in black once half a second has passed
# on the toolkit's clock, empty before. That clock starts in the toolkit's
# initialisation, just before the window is made (20-80 ms before it maps here,
# sanitizer build included), and the window is found at most a few tens of
# milliseconds after it maps. So the first drawn frame, grabbed within
# FIRST_FRAME_BOUND ms of the window being found, is less than half a second into
# that clock as long as those two take under 150 ms together. A later first frame
# fails the check instead of skipping it.
FIRST_FRAME_BOUND=350
(( $(count_colour start 70x14+10+3 FF0000) > 20 )) || fail "no red label at the top-left"
((FIRST_FRAME_MS <= FIRST_FRAME_BOUND)) ||
  fail "first drawn frame grabbed ${FIRST_FRAME_MS} ms after the window appeared; the check needs it within ${FIRST_FRAME_BOUND} ms"
(( $(count_colour first 110x13+10+19 000000) == 0 )) || fail "frame-rate label drawn before half a second"
ok "no frame-rate label on the first frame, grabbed ${FIRST_FRAME_MS} ms after the window appeared"
for ((i = 0; i < 40; i++)); do
  shoot fps
  (( $(count_colour fps 110x13+10+19 000000) > 20 )) && break
  sleep 0.1
done
(( $(count_colour fps 110x13+10+19 000000) > 20 )) || fail "no frame-rate label"
ok "labels"

# The middle panel spins: two frames apart, its picture differs. The slab looks the
# same after half a turn, and at a few hundred frames a second the time between two
# screenshots can be just that, so several unequal gaps are tried.
shoot spin1
"$CONVERT" "$OUT/spin1.png" -crop 300x232+701+235 +repage "$OUT/spin1_panel.png"
changed=0
for gap in 0.05 0.13 0.29 0.41; do
  sleep "$gap"
  shoot spin2
  "$CONVERT" "$OUT/spin2.png" -crop 300x232+701+235 +repage "$OUT/spin2_panel.png"
  changed=$(compare -metric AE "$OUT/spin1_panel.png" "$OUT/spin2_panel.png" null: 2>&1)
  changed=${changed%%[!0-9]*}
  ((${changed:-0} > 0)) && break
done
((${changed:-0} > 0)) || fail "middle panel does not move"
ok "middle panel spins ($changed pixels changed)"
# The vibrating solid: grey faces and the black edges of the deformed and the
# undeformed surface.
# Seen edge-on the slab shows little face, so a few frames are tried.
for ((i = 0; i < 20; i++)); do
  shoot solid
  faces=$(count_colour solid 300x232+701+235 CCCCCC)
  edges=$(count_colour solid 300x232+701+235 000000)
  ((faces > 100 && edges > 100)) && break
  sleep 0.07
done
((faces > 100 && edges > 100)) || fail "middle panel shows $faces grey and $edges black pixels"
ok "middle panel: the solid in grey faces ($faces pixels) and black edges ($edges pixels)"

# Middle-button drag 70 pixels to the right pans the outline by 70 pixels.
expect_pixel 350 350 CCCCCC
expect_pixel 420 350 FFFFFF
xdotool mousemove --window "$WID" 300 200 mousedown 2
for ((s = 1; s <= 7; s++)); do xdotool mousemove --window "$WID" $((300 + 10 * s)) 200; done
xdotool mouseup 2
expect_pixel 420 350 CCCCCC
ok "middle-button pan"

# A click on the picture resets the bar and refits the cameras: the pan is gone.
xdotool mousemove --window "$WID" 850 118 click 1
expect_pixel 420 350 FFFFFF
expect_pixel 350 350 CCCCCC
shoot reset
ok "reset by the picture"
kill "$APP_PID" 2>/dev/null
wait "$APP_PID" 2>/dev/null

# Without cancel.ppm the top panel is plain grey and still there (a copy of the
# program alone in a folder: it looks for the picture beside itself).
mkdir -p "$OUT/empty"
cp "$APP" "$OUT/empty/tarnwick"
APP_DIR=$OUT/empty start_app "$OUT/empty/tarnwick" TARNWICK_PCM=none
expect_pixel 850 118 808080
expect_pixel 850 173 808080
ok "grey picture without cancel.ppm"
