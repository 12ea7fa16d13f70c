#!/bin/bash
# Sets everything up, builds and runs Tarnwick. With a display it opens the
# window; without one (no DISPLAY) it runs the program for a few seconds on a
# virtual display and saves a screenshot beside the build.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build"
app_dir=$root/build/app

if [ -n "${DISPLAY:-}" ]; then
  cd "$app_dir"  # the program reads cancel.ppm from its working directory
  exec ./tarnwick
fi

shot=$root/build/tarnwick-screenshot.png
cd "$app_dir"
bash "$root/tests/with-xvfb.sh" bash -c '
  ./tarnwick &
  pid=$!
  sleep 4
  import -window root "$1"
  kill $pid
  wait $pid 2>/dev/null
  exit 0' screenshot "$shot"
echo "No display: Tarnwick ran on a virtual display; screenshot saved to $shot"
