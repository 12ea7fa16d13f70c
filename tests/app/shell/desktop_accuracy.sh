#!/bin/bash
# desktop_accuracy.sh TARNWICK TONE_PROBE EXPECTED_PITCH [SWAP_COUNTER]: the `a` key
# switches the analysis to the accuracy mode and back: the lit key goes from the
# linear elements' pitch to the accuracy mode's (both from expected_pitch, the
# program's own analysis without a window) and back, and the mode line under the
# frame rate changes with it.
set -u
APP=$1
PITCH=$3
OUT=${DESKTOP_TEST_OUT:-$PWD/desktop_out}/accuracy
mkdir -p "$OUT" && rm -rf "${OUT:?}"/*
source "$(dirname "$0")/desktop_lib.sh"

# The mode line, as a picture of its black text.
mode_line() { "$CONVERT" "$OUT/keys.png" -crop 130x13+10+34 +repage "$OUT/$1.png"; }

read -r _ linear_key linear_f < <("$PITCH") || fail "expected_pitch did not run"
read -r _ accurate_key accurate_f < <("$PITCH" --accuracy) || fail "expected_pitch --accuracy did not run"
[ "$linear_key" != "$accurate_key" ] || fail "both modes light key $linear_key: the test cannot tell them apart"
ok "initial bar: $linear_f Hz (key $linear_key) linear, $accurate_f Hz (key $accurate_key) in accuracy mode"

start_app "$APP"
expect_key "$linear_key" 40
mode_line linear
(( $(count_colour keys 130x13+10+34 000000) > 20 )) || fail "no mode line"

# The switch rebuilds the analysis before the next frame.
xdotool key --window "$WID" a
expect_key "$accurate_key" 100
mode_line accurate
changed=$(compare -metric AE "$OUT/linear.png" "$OUT/accurate.png" null: 2>&1)
changed=${changed%%[!0-9]*}
((${changed:-0} > 20)) || fail "the mode line did not change"
ok "a: accuracy mode, key $accurate_key, mode line changed ($changed pixels)"

xdotool key --window "$WID" a
expect_key "$linear_key" 100
mode_line back
changed=$(compare -metric AE "$OUT/linear.png" "$OUT/back.png" null: 2>&1)
changed=${changed%%[!0-9]*}
((${changed:-1} == 0)) || fail "the mode line is not the linear one again"
ok "a again: linear elements, key $linear_key"
