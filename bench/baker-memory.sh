#!/usr/bin/env bash
# The baker's peak memory (largest resident set, from GNU time) and wall time for a full bake
# (--force) into a scratch folder, at 1 thread, at its default (the cores this process may run on)
# and at 64 threads. The goal: under 500 MB at any thread count.
#
# Usage: bench/baker-memory.sh [BUILD_DIR]   (default build)
set -euo pipefail
build=${1:-build}
baker="$build/tools/baker/baker"
[ -x "$baker" ] || { echo "baker-memory.sh: $baker is not built" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "baker-memory.sh: /usr/bin/time is missing (package time)" >&2; exit 2; }
data="$(dirname "$0")/../assets/src/data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for jobs in 1 default 64; do
  args=()
  [ "$jobs" = default ] || args=(--jobs "$jobs")
  rm -rf "$work/out"
  /usr/bin/time -o "$work/time" -f "%M %e" "$baker" --out "$work/out" --data "$data" --force "${args[@]}" >/dev/null
  read -r kb seconds <"$work/time"
  awk -v j="$jobs" -v kb="$kb" -v s="$seconds" \
    'BEGIN { printf "jobs %-8s peak %6.1f MB  wall %5.2f s  %s\n", j, kb / 1024, s, kb / 1024 < 500 ? "ok" : "OVER 500 MB" }'
done
