#!/bin/bash
# desktop_edit.sh TARNWICK TONE_PROBE EXPECTED_PITCH [SWAP_COUNTER]: editing the bar
# as a person does, with the pitch checked against the program's own analysis run
# without a window (expected_pitch) for the same outline:
#  - at start the lit key and the tone of the first second are the bar's pitch;
#  - a left drag of the vertex at (15, 0) outward widens the outline there, and the
#    lit key and the tone follow the widened bar's pitch;
#  - a drag that would make the outline cross itself prints "Cad false" and leaves
#    the outline as it was;
#  - a click on the picture brings the initial bar and its key back.
# With SWAP_COUNTER (a preload library counting buffer swaps) it also prints the
# frame rate, quiet and while dragging (informational).
set -u
APP=$1
PROBE=$2
PITCH=$3
SWAPS=${4:-}
OUT=${DESKTOP_TEST_OUT:-$PWD/desktop_out}/edit
mkdir -p "$OUT" && rm -rf "${OUT:?}"/*
source "$(dirname "$0")/desktop_lib.sh"

# World point (x, y) of the main view in window pixels, for the camera fitted to the
# initial bar (centre 0, half height 150 world units over 350 pixels).
px() { awk -v x="$1" 'BEGIN { printf "%d", 350 + x * 350 / 150 }'; }
py() { awk -v y="$1" 'BEGIN { printf "%d", 350 - y * 350 / 150 }'; }
# World coordinate of a main-view pixel, as the shell maps the pointer, rounding
# for rounding: the normalized position (2 p - 700) / 700 first, then scaled by
# the half height (one division of 150 (2 p - 700) by 700 can differ by an ulp).
wx() { awk -v p="$1" 'BEGIN { printf "%.17g", 150 * ((2 * p - 700) / 700) }'; }

# bursts_since OFFSET HZ WHAT: every burst captured after byte OFFSET sounds HZ
# (within the whole-hertz truncation); at least one such burst.
bursts_since() {
  local offset=$1 hz=$2 report
  tail -c +$((offset + 1)) "$CAPTURE" >"$OUT/since.raw"
  report=$("$PROBE" "$OUT/since.raw" $BURST) || fail "$3: capture is not whole 15 ms bursts: $report"
  local n
  n=$(echo "$report" | awk '$1 == "bursts" {print $2}')
  ((n > 0)) || fail "$3: no tone captured"
  echo "$report" | awk -v f="$hz" '$1 == "burst" { d = $3 - f; if (d < 0) d = -d; if (d > 1.5) bad = 1 }
    END { exit bad }' || fail "$3: bursts are not at $hz Hz: $(echo "$report" | head -n 6 | tr '\n' ' ')"
  ok "$3: $n bursts at $hz Hz"
}

# A middle click without motion: interaction (so the tone sounds for a second) and nothing else.
poke() { xdotool mousemove --window "$WID" 600 650 click 2; }

initial=(-15 -100 15 -100 15 -50 15 0 15 50 15 100 -15 100 -15 50 -15 0 -15 -50)
read -r start_hz start_key start_f < <("$PITCH") || fail "expected_pitch did not run"
ok "initial bar: $start_f Hz, key $start_key"

preload=()
[ -n "$SWAPS" ] && preload=(LD_PRELOAD="$SWAPS" SWAP_COUNT_FILE="$OUT/swaps")
start_app "$APP" TARNWICK_PCM=tonecapture TONE_CAPTURE_FILE="$CAPTURE" "${preload[@]}"

# 1. Start: the key, and the tone of the first second (the start counts as interaction).
expect_key "$start_key"
sleep 1.2
if (($(size) > 0)); then
  bursts_since 0 "$start_hz" "tone of the first second"
else
  # A slow start (a sanitizer build) can spend the whole first second before the
  # first frame: then the pitch is heard at the next interaction.
  ok "no tone in the first second: the start took it all"
  mark=$(size)
  poke
  sleep 1.2
  bursts_since "$mark" "$start_hz" "tone at the first click"
fi

# frame_rate WHAT: frames per second over about a second, from the swap counter.
frame_rate() {
  [ -n "$SWAPS" ] || return 0
  local c0 t0 c1 t1
  read -r c0 t0 <"$OUT/swaps"
  sleep 1
  read -r c1 t1 <"$OUT/swaps"
  ((t1 > t0)) && echo "FPS $1: $(awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) 'BEGIN { printf "%.1f", c * 1000 / t }')"
}
frame_rate quiet

# 2. Drag the vertex at (15, 0) outward by 40 pixels.
vx=$(px 15)
vy=$(py 0)
inside=$(px 25)  # beyond the old side, inside the widened bar
[ "$(pixel keys "$inside" "$vy")" = FFFFFF ] || fail "($inside,$vy) is not outside the initial bar"
to_x=$((vx + 40))
xdotool mousemove --window "$WID" "$vx" "$vy" mousedown 1
if [ -n "$SWAPS" ]; then
  # A slow back-and-forth drag long enough to measure the frame rate while dragging.
  (for ((s = 0; s < 40; s++)); do
     xdotool mousemove --window "$WID" $((vx + (s % 10 < 5 ? s % 5 : 5 - s % 5) * 4)) "$vy"
     sleep 0.05
   done) &
  dragger=$!
  frame_rate dragging
  wait "$dragger"
fi
for ((s = 1; s <= 8; s++)); do xdotool mousemove --window "$WID" $((vx + 5 * s)) "$vy"; sleep 0.02; done
xdotool mouseup 1
expect_pixel "$inside" "$vy" CCCCCC
expect_pixel "$to_x" $((vy - 30)) FFFFFF  # only the middle of the side moved
shoot widened
ok "the outline is wider at the dragged vertex"

moved=("${initial[@]}")
moved[6]=$(wx "$to_x")
read -r wide_hz wide_key wide_f < <("$PITCH" "${moved[@]}") || fail "expected_pitch did not run for the widened bar"
ok "widened bar (vertex at x = ${moved[6]}): $wide_f Hz, key $wide_key"
expect_key "$wide_key"
sleep 1.2  # the tone of the drag stops, the pitch settles
mark=$(size)
poke
sleep 1.2
bursts_since "$mark" "$wide_hz" "tone after the drag"

# 3. A drag across the bar that would make the outline cross itself: one pointer
# step from the vertex to beyond the far side.
xdotool mousemove --window "$WID" "$to_x" "$vy" mousedown 1
expect_pixel "$to_x" "$vy" FFFF00 60  # the picked vertex is marked
shoot before_cross
lines=$(grep -c '^Cad false$' "$OUT/app.log")
xdotool mousemove --window "$WID" $(px -22) "$vy"
for ((i = 0; i < 40; i++)); do
  (($(grep -c '^Cad false$' "$OUT/app.log") > lines)) && break
  sleep 0.1
done
(($(grep -c '^Cad false$' "$OUT/app.log") > lines)) || fail "no \"Cad false\" for a self-crossing drag"
sleep 0.3
shoot after_cross
xdotool mouseup 1
# The main view below the status text, before and after: the same pixels.
for shot in before_cross after_cross; do
  "$CONVERT" "$OUT/$shot.png" -crop 690x640+5+55 +repage "$OUT/${shot}_view.png"
done
changed=$(compare -metric AE "$OUT/before_cross_view.png" "$OUT/after_cross_view.png" null: 2>&1)
changed=${changed%%[!0-9]*}
((${changed:-1} == 0)) || fail "the refused drag changed $changed pixels of the outline"
ok "\"Cad false\" and the outline unchanged"

# 4. The picture resets the bar: the initial outline and its key.
xdotool mousemove --window "$WID" 850 118 click 1
expect_pixel "$inside" "$vy" FFFFFF
expect_pixel "$(px 0)" "$vy" CCCCCC
expect_key "$start_key"
ok "reset: the initial bar and key $start_key"

grep -q '^Error!' "$OUT/app.log" && fail "the program reported an error: $(grep -m1 '^Error!' "$OUT/app.log")"
kill -0 "$APP_PID" 2>/dev/null || fail "the program is gone"
ok "no error lines"
