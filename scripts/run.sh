#!/bin/bash
# Sets everything up, builds the program alone (no tests, no benchmarks) and
# runs it. With a display it opens the window, its progress lines going to
# build/tarnwick.log; without one (no DISPLAY) it runs the program on a virtual
# display, drags one vertex of the bar and saves a screenshot of the window
# beside the build.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build" --target tarnwick
app_dir=$root/build/app

if [ -n "${DISPLAY:-}" ]; then
  log=$root/build/tarnwick.log
  echo "Tarnwick is running; its printed lines go to $log (close the window or press q to quit)."
  # Standard error stays on the terminal: a program that cannot start says why there.
  exec "$app_dir/tarnwick" --log "$log"
fi

shot=$root/build/tarnwick-screenshot.png
cd "$app_dir"
# On the virtual display: wait for the window, let the first solve settle, drag the
# vertex at (15, 0) outward by 40 pixels, and photograph the window itself.
bash "$root/tests/with-xvfb.sh" bash -c '
  ./tarnwick >/dev/null &
  pid=$!
  wid=
  for ((i = 0; i < 100; i++)); do
    wid=$(xdotool search --onlyvisible --name "^Tarnwick\$" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "the window did not appear" >&2; kill $pid; exit 1; }
  sleep 1.5
  xdotool mousemove --window "$wid" 385 350 mousedown 1
  for ((s = 1; s <= 8; s++)); do xdotool mousemove --window "$wid" $((385 + 5 * s)) 350; sleep 0.03; done
  xdotool mouseup 1
  sleep 1.5
  import -window "$wid" "$1"
  kill $pid
  wait $pid 2>/dev/null
  exit 0' screenshot "$shot"
echo "No display: Tarnwick ran on a virtual display; screenshot of its window saved to $shot"
