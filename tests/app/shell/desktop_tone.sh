#!/bin/bash
# desktop_tone.sh TARNWICK TONE_PROBE EXPECTED_PITCH: the pitch sounded while the
# mouse is used. The tone goes to an ALSA file device; a scripted drag of known
# length must give 15 ms bursts of the program's frequency, no more than one per
# 100 ms of interaction (plus one) and no fewer than one per 200 ms of it, and
# nothing once a second has passed after the last mouse event.
set -u
APP=$1
PROBE=$2
read -r want_hz _ < <("$3") || { echo "FAIL: expected_pitch did not run"; exit 1; }
OUT=${DESKTOP_TEST_OUT:-$PWD/desktop_out}/tone
mkdir -p "$OUT" && rm -rf "${OUT:?}"/*
source "$(dirname "$0")/desktop_lib.sh"
bursts() { echo $(( $(size) / (2 * BURST) )); }

start_app "$APP" TARNWICK_PCM=tonecapture TONE_CAPTURE_FILE="$CAPTURE"
ok "window $WID"

# The first second after start counts as interaction (the program may spend it
# starting up, so there may be no burst at all); then the tone stops.
sleep 1.5
before=$(bursts)
sleep 1
(( $(bursts) == before )) || fail "tone goes on without mouse use ($before then $(bursts) bursts)"
startup_limit=$(( ($(now_ms) - APP_START_MS) / 100 + 1 ))
(( before <= startup_limit )) || fail "$before bursts in the first second"
ok "$before bursts after start, then silence"

# A middle-button drag (a pan) over the main view for about two seconds, whose
# last step is large: once the bar shows at its final place, the program has
# handled the last mouse events, so the interaction it saw ended before then.
first_event=$(now_ms)
xdotool mousemove --window "$WID" 200 300 mousedown 2
for ((s = 1; s <= 39; s++)); do
  xdotool mousemove --window "$WID" $((200 + 5 * s)) 300
  sleep 0.05
done
xdotool mousemove --window "$WID" 455 300
xdotool mouseup 2
last_event=$(now_ms)
expect_pixel 605 350 CCCCCC  # the bar's middle, 255 pixels right of the centre
seen=$(now_ms)
sleep 1.3
after=$(bursts)
sleep 1
(( $(bursts) == after )) || fail "tone goes on more than a second after the last mouse event"

# The program saw the interaction from its first mouse event to its last one, and
# goes on sounding for a second after that. Its first event came at most a frame
# after first_event and its last one between last_event and seen, so it lasted
# at least shortest and at most longest milliseconds. A burst follows the one
# before once 100 ms have passed after it (15 ms long), on the next frame: one
# per 100 ms at most, and with 85 ms for that frame (the idle step's solver work
# included) and the machine's delays, at least one per 200 ms.
drag=$((after - before))
longest=$((seen - first_event + 1000))
shortest=$((last_event - first_event - 50 + 1000))
most=$((longest / 100 + 1))
least=$((shortest / 200))
(( drag <= most )) || fail "$drag bursts in at most $longest ms of interaction, at most $most allowed"
(( drag >= least )) || fail "only $drag bursts in at least $shortest ms of interaction, at least $least expected"
ok "$drag bursts in $shortest-$longest ms of interaction (between $least and $most)"

report=$("$PROBE" "$CAPTURE" $BURST) || fail "capture is not whole 15 ms bursts: $report"
echo "$report" | awk -v f="$want_hz" '$1 == "burst" { d = $3 - f; if (d < 0) d = -d; if (d > 0.01 * f) bad = 1 }
  END { exit bad }' || fail "bursts are not at $want_hz Hz: $(echo "$report" | head -n 5)"
ok "all $(echo "$report" | awk '$1 == "bursts" {print $2}') bursts are 15 ms at $want_hz Hz"
