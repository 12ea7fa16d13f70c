# Shared helpers of the desktop tests, sourced by desktop_*.sh. They drive the
# real program on the X server in $DISPLAY (see with-xvfb.sh): find its window,
# take screenshots, read pixels, send mouse events with xdotool.
# Artifacts (log, screenshots, captured sound) stay in $OUT for a failed run.

CONVERT=/usr/bin/convert
[ -x "$CONVERT" ] || CONVERT=convert
for tool in xdotool import xwd "$CONVERT"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool missing (apt-get install xdotool imagemagick x11-apps)"; exit 1; }
done
"$CONVERT" -version 2>/dev/null | grep -q ImageMagick || { echo "FAIL: ImageMagick convert missing"; exit 1; }

fail() {
  echo "FAIL: $*"
  [ -f "$OUT/app.log" ] && { echo "--- program output:"; tail -n 20 "$OUT/app.log"; }
  exit 1
}
ok() { echo "ok: $*"; }

# The captured tone of a test: 15 ms bursts at 48 kHz, appended to $CAPTURE.
BURST=720
CAPTURE=$OUT/tone.raw
size() { stat -c %s "$CAPTURE" 2>/dev/null || echo 0; }

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# start_app APP [ENV=VALUE...]: starts the program from $APP_DIR (default: its
# own folder, where the build puts cancel.ppm, read from the working directory),
# with $DESKTOP_APP_PRELOAD (if set) preloaded into it alone
# and waits for its 1000 x 700 window. WINDOW_MS is when the window was found
# mapped: the search runs every 10 ms, so it is at most a few tens of
# milliseconds after the mapping.
start_app() {
  local app=$1
  shift
  local preload=()
  [ -n "${DESKTOP_APP_PRELOAD:-}" ] && preload=(LD_PRELOAD="$DESKTOP_APP_PRELOAD")
  (cd "${APP_DIR:-$(dirname "$app")}" && exec env "${preload[@]}" "$@" "$app") >"$OUT/app.log" 2>&1 &
  APP_PID=$!
  APP_START_MS=$(now_ms)
  trap 'kill $APP_PID 2>/dev/null; wait $APP_PID 2>/dev/null' EXIT
  WID=
  for ((i = 0; i < 2000; i++)); do
    WID=$(xdotool search --onlyvisible --name '^Tarnwick$' 2>/dev/null | head -n 1)
    [ -n "$WID" ] && break
    kill -0 "$APP_PID" 2>/dev/null || fail "program exited before its window appeared"
    sleep 0.01
  done
  [ -n "$WID" ] || fail "window 'Tarnwick' not found"
  WINDOW_MS=$(now_ms)
  local geometry
  geometry=$(xdotool getwindowgeometry "$WID" | awk '/Geometry/ {print $2}')
  [ "$geometry" = 1000x700 ] || fail "window geometry $geometry, expected 1000x700"
}

# logged_app NAME [ARG...]: writes $OUT/NAME, a script that starts $REAL_APP
# with its printed lines going to $LOG (--log), then ARG... and its own arguments.
logged_app() {
  local name=$1
  shift
  { printf '#!/bin/bash\nexec "%s" --log "%s"' "$REAL_APP" "$LOG"; printf ' "%s"' "$@"; printf ' "$@"\n'; } >"$OUT/$name"
  chmod +x "$OUT/$name"
}

# shoot NAME: screenshot of the window into $OUT/NAME.png
shoot() { import -window "$WID" "$OUT/$1.png" 2>/dev/null || fail "screenshot failed"; }

# first_frame MS: grabs the window every few tens of milliseconds for MS
# milliseconds after it was found (xwd, far quicker than a screenshot), then
# keeps as $OUT/first.png the first grab that shows a drawn frame (the red
# label; before its first frame a window is black) and sets FIRST_FRAME_MS to
# when that grab was taken, counted from WINDOW_MS. Fails when no grab shows a
# drawn frame.
first_frame() {
  local k=0 i
  local -a taken
  while (( $(now_ms) - WINDOW_MS < $1 && k < 100 )); do
    k=$((k + 1))
    xwd -silent -id "$WID" >"$OUT/grab$k.xwd" 2>/dev/null || fail "window grab failed"
    taken[k]=$(( $(now_ms) - WINDOW_MS ))
  done
  for ((i = 1; i <= k; i++)); do
    "$CONVERT" "xwd:$OUT/grab$i.xwd" "$OUT/first.png"
    if (( $(count_colour first 70x14+10+3 FF0000) > 20 )); then
      FIRST_FRAME_MS=${taken[i]}
      rm -f "$OUT"/grab*.xwd
      return 0
    fi
  done
  fail "no drawn frame within $1 ms of the window appearing"
}

# pixel NAME X Y: hex colour RRGGBB of window pixel (X, Y), y down
pixel() { "$CONVERT" "$OUT/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

# near RRGGBB RRGGBB [TOL]: true when every channel differs by at most TOL (default 3)
near() {
  local a=$1 b=$2 tol=${3:-3} k d
  for k in 0 2 4; do
    d=$(( 16#${a:$k:2} - 16#${b:$k:2} ))
    ((d < 0)) && d=$((-d))
    ((d > tol)) && return 1
  done
  return 0
}

# expect_pixel X Y RRGGBB [TOL]: retried, the program may not have redrawn yet
expect_pixel() {
  local c i
  for ((i = 0; i < 40; i++)); do
    shoot check
    c=$(pixel check "$1" "$2")
    near "$c" "$3" "${4:-3}" && return 0
    sleep 0.1
  done
  cp "$OUT/check.png" "$OUT/fail-$1-$2.png"
  fail "pixel ($1,$2) is $c, expected $3"
}

# count_colour NAME WxH+X+Y RRGGBB: number of pixels of exactly that colour in the region
count_colour() {
  "$CONVERT" "$OUT/$1.png" -crop "$2" +repage -format %c histogram:info: |
    awk -v want="#$3" 'toupper($3) == toupper(want) {gsub(":", "", $1); n += $1} END {print n + 0}'
}

# semitone_of HZ: the key of a frequency, 0 for the class of 440 Hz, one step per semitone
semitone_of() {
  awk -v f="$1" 'BEGIN {
    g = log(f / 440) / log(2); fl = int(g); if (fl > g) fl -= 1
    h = int(12 * (g - fl) + 0.5); if (h == 12) h = 0; print h }'
}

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

# expect_key KEY [TRIES]: retried (every 0.1 s, TRIES times, default 40) until the
# keyboard lights KEY; the screenshot is left in keys.png.
expect_key() {
  local i lit=
  for ((i = 0; i < ${2:-40}; i++)); do
    shoot keys
    lit=$(key_lit keys)
    [ "$lit" = "$1" ] && return 0
    sleep 0.1
  done
  fail "key $lit lit, expected $1"
}

# expect_clean_exit WHAT [SECONDS]: waits (default 60 s: a sanitizer build
# releases slowly) for the program to end by itself, then checks that it exited
# with status 0 and printed no sanitizer or leak report. APP_STATUS is its status.
expect_clean_exit() {
  local i
  for ((i = 0; i < ${2:-60} * 10; i++)); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$APP_PID" 2>/dev/null && fail "$1: the program still runs after ${2:-60} s"
  wait "$APP_PID"
  APP_STATUS=$?
  trap - EXIT
  grep -q 'AddressSanitizer\|LeakSanitizer\|runtime error:' "$OUT/app.log" &&
    fail "$1: sanitizer report: $(grep -m1 'AddressSanitizer\|LeakSanitizer\|SUMMARY\|runtime error:' "$OUT/app.log")"
  ((APP_STATUS == 0)) || fail "$1: exit status $APP_STATUS"
}

# quit_by KEY: the key, typed with the pointer inside the main view.
quit_by() { xdotool mousemove --window "$WID" 500 650 key "$1"; }

# wait_rest: until, for a second, the log $LOG has not grown and the program
# has used under half a core (a long factorisation prints nothing while it works).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
wait_rest() {
  local n last=-1 same=0 i c c_last
  c_last=$(cpu_ticks)
  for ((i = 0; i < 300; i++)); do
    sleep 0.1
    n=$(wc -l <"$LOG")
    c=$(cpu_ticks)
    if [ "$n" = "$last" ]; then same=$((same + 1)); else same=0; fi
    last=$n
    if ((same >= 10)); then
      (( (c - c_last) * 100 / $(getconf CLK_TCK) < 50 )) && return 0
      same=0
      c_last=$c
    fi
    ((same == 0)) && c_last=$c
  done
  fail "the printed lines or the computing never stop: the analysis does not rest"
}

