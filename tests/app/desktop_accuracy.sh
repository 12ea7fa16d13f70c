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

# key_lit NAME: the lit key of screenshot NAME (-1 when none is lit).
key_lit() {
  local white=(0 2 4 5 7 9 11) black_x=(756 794 869 906 944) black=(1 3 6 8 10) k
  for k in 0 1 2 3 4 5 6; do
    near "$(pixel "$1" $((737 + 375 * k / 10)) 636)" FFE633 && { echo "${white[$k]}"; return; }
  done
  for k in 0 1 2 3 4; do
    near "$(pixel "$1" "${black_x[$k]}" 530)" CCCC00 && { echo "${black[$k]}"; return; }
  done
  echo -1
}

# expect_key KEY TRIES: retried (every 0.1 s, TRIES times) until the keyboard lights KEY.
expect_key() {
  local i lit=
  for ((i = 0; i < $2; i++)); do
    shoot keys
    lit=$(key_lit keys)
    [ "$lit" = "$1" ] && return 0
    sleep 0.1
  done
  fail "key $lit lit, expected $1"
}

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
