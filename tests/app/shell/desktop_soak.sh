#!/bin/bash
# desktop_soak.sh TARNWICK [SEED] [SECONDS]: a seeded random session. For SECONDS
# (default 30) it presses on outline vertices, edge midpoints and the bar's inside
# (after drags they may have moved: then the press finds an edge, the region or
# nothing), drags in random directions with random step counts (now and then a
# long sweep that the outline often refuses), pauses, and resets
# the bar by the picture now and then; at the end it quits with the `q` key.
# Fails on a crash, a sanitizer report (LeakSanitizer's at the exit included,
# where it runs), a line beginning with "Error!" or an exit status other than 0.
# It samples the resident memory every 2 s (printed every 10 s); with SECONDS of
# 90 or more it fails when the memory still grows once the session has settled
# (after half the run, at most the first minute: the heap takes about a minute
# to reach its working set): the last sample within
# 5 MB of the first of the later samples, and their slope within 2 MB a minute.
# The slope is the least of the rises between four consecutive windows of the
# later samples (each window's median): a leak grows through the whole run, so
# 6 MB a minute fails a 120 s run three times over, while a heap that settles
# in steps (1-2 MB up and down in flat runs of four minutes, and single steps
# of several MB seen on a loaded machine) rises in one or two
# windows only. (A least-squares slope read one such step as 2-5 MB a minute.)
# The same SEED gives the same sequence of mouse events.
set -u
APP=$1
SEED=${2:-1}
SECONDS_WANTED=${3:-30}
OUT=${DESKTOP_TEST_OUT:-$PWD/desktop_out}/soak
mkdir -p "$OUT" && rm -rf "${OUT:?}"/*
source "$(dirname "$0")/desktop_lib.sh"

RANDOM=$SEED
start_app "$APP" TARNWICK_PCM=none
ok "window $WID, seed $SEED, ${SECONDS_WANTED} s"

# Pixels of the initial bar's vertices (camera fitted to it: 350 pixels per 150 units).
vertex_x=(315 385 385 385 385 385 315 315 315 315)
vertex_y=(583 583 467 350 233 117 117 233 350 467)

SAMPLE_MS=2000
settle_s=$((SECONDS_WANTED / 2 < 60 ? SECONDS_WANTED / 2 : 60))
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status" 2>/dev/null || echo 0; }
alive() { kill -0 "$APP_PID" 2>/dev/null || fail "the program died (seed $SEED, after $1 actions)"; }

end=$(($(now_ms) + SECONDS_WANTED * 1000))
next_sample=$(($(now_ms) + SAMPLE_MS))
: >"$OUT/rss.txt"  # seconds since the start, resident kB
actions=0
drags=0
resets=0
while (($(now_ms) < end)); do
  if ((RANDOM % 12 == 0)); then
    xdotool mousemove --window "$WID" 850 118 click 1
    ((resets++))
  else
    k=$((RANDOM % 10))
    case $((RANDOM % 3)) in
      0) x=${vertex_x[$k]} y=${vertex_y[$k]} ;;                      # a vertex
      1) j=$(((k + 1) % 10))                                          # an edge's midpoint
         x=$(((vertex_x[k] + vertex_x[j]) / 2)) y=$(((vertex_y[k] + vertex_y[j]) / 2)) ;;
      2) x=$((330 + RANDOM % 40)) y=$((150 + RANDOM % 400)) ;;        # inside the bar
    esac
    if ((RANDOM % 5 == 0)); then  # a long sweep: across the bar, often refused
      dx=$((RANDOM % 41 - 20))
      dy=$((RANDOM % 41 - 20))
    else
      dx=$((RANDOM % 9 - 4))
      dy=$((RANDOM % 9 - 4))
    fi
    steps=$((1 + RANDOM % 12))
    xdotool mousemove --window "$WID" "$x" "$y" mousedown 1
    for ((s = 1; s <= steps; s++)); do
      xdotool mousemove --window "$WID" $((x + s * dx)) $((y + s * dy))
      ((RANDOM % 4 == 0)) && sleep 0.0$((RANDOM % 5))
    done
    xdotool mouseup 1
    ((drags++))
  fi
  ((actions++))
  sleep 0.$((RANDOM % 3))$((RANDOM % 10))
  alive "$actions"
  if (($(now_ms) >= next_sample)); then
    t_ms=$(($(now_ms) - APP_START_MS))
    rss=$(rss_kb)
    echo "$((t_ms / 1000)).$((t_ms % 1000 / 100)) $rss" >>"$OUT/rss.txt"
    ((t_ms / 1000 % 10 < SAMPLE_MS / 1000)) && echo "rss $((t_ms / 1000)) s: $rss kB"
    next_sample=$((next_sample + SAMPLE_MS))
  fi
done
sleep 1  # the last idle passes
alive "$actions"
ok "$actions actions ($drags drags, $resets resets), still running"

grep -q 'AddressSanitizer\|LeakSanitizer\|runtime error:' "$OUT/app.log" &&
  fail "sanitizer report: $(grep -m1 'AddressSanitizer\|runtime error:' "$OUT/app.log")"
grep -q '^Error!' "$OUT/app.log" && fail "error line: $(grep -m1 '^Error!' "$OUT/app.log")"
ok "no sanitizer report, no error line ($(grep -c '^Cad false$' "$OUT/app.log") refused moves)"

if ((SECONDS_WANTED >= 90)); then
  # Samples after the settling time: the least windowed rise (kB/min), first and last.
  read -r n slope first last < <(python3 - "$settle_s" "$OUT/rss.txt" <<'PY'
import statistics, sys
start = float(sys.argv[1])
samples = [tuple(map(float, line.split())) for line in open(sys.argv[2]) if line.strip()]
later = [(t, kb) for t, kb in samples if t >= start]
windows = 4
size = len(later) // windows
slope = 0.0
if size >= 2:
    parts = [later[k * size:(k + 1) * size] for k in range(windows)]
    times = [statistics.median(t for t, _ in part) for part in parts]
    levels = [statistics.median(kb for _, kb in part) for part in parts]
    slope = min(60 * (levels[k + 1] - levels[k]) / (times[k + 1] - times[k]) for k in range(windows - 1))
print(len(later), round(slope), int(later[0][1]) if later else 0, int(later[-1][1]) if later else 0)
PY
  )
  ((n >= 10)) || fail "only $n memory samples after ${settle_s} s"
  ((slope <= 2048)) || fail "resident memory grows by $slope kB a minute after ${settle_s} s ($first -> $last kB)"
  ((last - first <= 5120)) || fail "resident memory grew from $first kB at ${settle_s} s to $last kB"
  ok "resident memory flat after ${settle_s} s: $first -> $last kB, $slope kB a minute ($n samples)"
fi

quit_by q
expect_clean_exit "quit at the end"
ok "q: exit status 0, no sanitizer report at the exit"
