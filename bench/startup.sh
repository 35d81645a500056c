#!/usr/bin/env bash
# Times the game's start-up as whole processes, launched from here:
#   headless  `tiletrio --headless --quiet --data-dir D`: launch to exit on the interactive main menu;
#   window    `tiletrio --quiet --data-dir D --screenshot F --screenshot-frames 1` under X: launch to
#             the "first frame presented at" log line (the frame on screen), and launch to exit (which
#             adds a software-drawn screenshot and its PNG file).
# Each binary gets its own data folder, made warm by one uncounted run. With --peer the two binaries
# run in turn, A B A B ..., and the ratios A/B are taken pair by pair, so a drift in the machine's
# speed cancels out. Prints the minimum, median and maximum of each figure, in milliseconds.
#
# Usage: bench/startup.sh [-n RUNS] [--peer OTHER_TILETRIO] [--headless-only | --window-only] [TILETRIO]
# TILETRIO defaults to build/tiletrio. Without DISPLAY the window figures run under xvfb-run.
set -euo pipefail

runs=10
peer=""
modes="headless window"
binary=""
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    --peer) peer="$2"; shift 2 ;;
    --headless-only) modes="headless"; shift ;;
    --window-only) modes="window"; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) binary="$1"; shift ;;
  esac
done
binary=${binary:-build/tiletrio}
for b in "$binary" ${peer:+"$peer"}; do
  [ -x "$b" ] || { echo "startup.sh: $b is not an executable" >&2; exit 2; }
done
case "$runs" in ''|*[!0-9]*) echo "startup.sh: -n needs a number of runs" >&2; exit 2 ;; esac

if [[ " $modes " == *" window "* ]] && [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "startup.sh: no DISPLAY and no xvfb-run (scripts/deps.sh)" >&2; exit 2; }
  args=(-n "$runs")
  [ -n "$peer" ] && args+=(--peer "$peer")
  [ "$modes" = "window" ] && args+=(--window-only)
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "${args[@]}" "$binary"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) * 1000 }'; }

# One run of binary $1 (label $2) in mode $3; appends "total_ms first_frame_ms" to $work/$2.$3.
run_once() {
  local bin="$1" label="$2" mode="$3" data="$work/data-$2"
  mkdir -p "$data"
  local t0 t1 first="-"
  if [ "$mode" = headless ]; then
    t0=$(now)
    "$bin" --headless --quiet --data-dir "$data" >/dev/null 2>&1 || echo "startup.sh: $bin exited $?" >&2
    t1=$(now)
  else
    t0=$(now)
    "$bin" --quiet --data-dir "$data" --screenshot "$work/shot-$label.png" --screenshot-frames 1 \
      >/dev/null 2>&1 || echo "startup.sh: $bin exited $?" >&2
    t1=$(now)
    rm -f "$work/shot-$label.png"
    local stamp
    stamp=$(grep -h "first frame presented at" "$data"/tiletrio*.log 2>/dev/null | tail -1 |
      sed -n 's/.*presented at \([0-9.]*\).*/\1/p' || true)
    if [ -n "$stamp" ] && awk -v s="$stamp" -v t="$t0" 'BEGIN { exit !(s > t) }'; then first=$(ms "$t0" "$stamp"); fi
  fi
  echo "$(ms "$t0" "$t1") $first" >>"$work/$label.$mode"
}

# min / median / max of the numbers on standard input ("-" lines skipped).
stats() {
  grep -v '^-$' | sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "n/a"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "min %8.1f  median %8.1f  max %8.1f", v[1], m, v[NR] }'
}
ratios() { paste -d' ' "$1" "$2" | awk -v c="$3" '$c != "-" && $(c + 2) != "-" && $(c + 2) > 0 { print $c / $(c + 2) }' |
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "n/a"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "min %8.3f  median %8.3f  max %8.3f", v[1], m, v[NR] }'; }

echo "start-up of $binary${peer:+ (A) against $peer (B)}; $runs counted runs after one warm-up; ms"
for mode in $modes; do
  run_once "$binary" A "$mode"
  [ -n "$peer" ] && run_once "$peer" B "$mode"
  rm -f "$work/A.$mode" "$work/B.$mode"
  for ((i = 0; i < runs; i++)); do
    run_once "$binary" A "$mode"
    [ -n "$peer" ] && run_once "$peer" B "$mode"
  done
  if [ "$mode" = headless ]; then
    echo "headless, launch to exit on the menu:  A $(cut -d' ' -f1 "$work/A.$mode" | stats)"
    [ -n "$peer" ] && echo "                                      B $(cut -d' ' -f1 "$work/B.$mode" | stats)"
    [ -n "$peer" ] && echo "                                    A/B $(ratios "$work/A.$mode" "$work/B.$mode" 1)"
  else
    echo "window, launch to first frame shown:   A $(cut -d' ' -f2 "$work/A.$mode" | stats)"
    [ -n "$peer" ] && echo "                                      B $(cut -d' ' -f2 "$work/B.$mode" | stats)"
    [ -n "$peer" ] && echo "                                    A/B $(ratios "$work/A.$mode" "$work/B.$mode" 2)"
    echo "window, launch to exit after 1 frame:  A $(cut -d' ' -f1 "$work/A.$mode" | stats)"
    [ -n "$peer" ] && echo "                                      B $(cut -d' ' -f1 "$work/B.$mode" | stats)"
    [ -n "$peer" ] && echo "                                    A/B $(ratios "$work/A.$mode" "$work/B.$mode" 1)"
  fi
done
exit 0
