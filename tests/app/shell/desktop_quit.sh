#!/bin/bash
# desktop_quit.sh TARNWICK CLOSE_WINDOW: the ways out of the program. `q`, Escape
# and the window's close button (its WM_DELETE_WINDOW message, sent by
# CLOSE_WINDOW as a window manager would) each end it with status 0 and, in the
# sanitizer build with leak detection on, no leak report. The q run first drags
# a vertex and waits for the idle passes, so the release covers a used analysis,
# a drawn texture and a sounded tone.
set -u
APP=$1
CLOSE=$2
OUT=${DESKTOP_TEST_OUT:-$PWD/desktop_out}/quit
mkdir -p "$OUT" && rm -rf "${OUT:?}"/*
source "$(dirname "$0")/desktop_lib.sh"

# drawn: retried until the window shows the red label of a drawn frame.
drawn() {
  local i
  for ((i = 0; i < 100; i++)); do
    shoot frame
    (($(count_colour frame 70x14+10+3 FF0000) > 20)) && return 0
    sleep 0.1
  done
  fail "$1: no drawn frame"
}

for way in q Escape close; do
  start_app "$APP" TARNWICK_PCM=tonecapture TONE_CAPTURE_FILE="$CAPTURE"
  drawn "$way"
  if [ "$way" = q ]; then
    xdotool mousemove --window "$WID" 385 350 mousedown 1
    for ((s = 1; s <= 6; s++)); do xdotool mousemove --window "$WID" $((385 + 4 * s)) 350; done
    xdotool mouseup 1
    sleep 1
    (($(size) > 0)) || fail "q: no tone sounded while dragging"
  fi
  case $way in
    close) "$CLOSE" "$WID" || fail "close: the close message was not sent" ;;
    *) quit_by "$way" ;;
  esac
  expect_clean_exit "$way"
  cp "$OUT/app.log" "$OUT/app-$way.log"
  ok "$way: exit status 0, no sanitizer report"
done
