#!/usr/bin/env bash
# Builds the JSON fuzz target with clang's libFuzzer and the address and undefined-behaviour
# sanitizers, then fuzzes for a bounded time from the seed corpus.
# Usage: run_fuzz.sh <source dir> <build dir> [seconds] [heap|pool]
# heap (the default): every node from the global heap, with the sanitizer's red zones around each.
# pool: nodes from the node pool the game uses (the pool marks its free blocks for the sanitizer).
# Exit 77 (CTest's skip) when clang++ or its fuzzer runtime is missing.
set -euo pipefail

SRC=${1:?source dir}
OUT=${2:?build dir}
SECONDS_TO_RUN=${3:-20}
MEMORY=${4:-heap}
CXX=${FUZZ_CXX:-clang++}

case "$MEMORY" in
  heap) MEMORY_FLAGS=(-DJSON_NO_POOL) ;;
  pool) MEMORY_FLAGS=() ;;
  *)
    echo "json_fuzz: unknown node memory '$MEMORY' (heap or pool)" >&2
    exit 2
    ;;
esac

if ! command -v "$CXX" >/dev/null 2>&1; then
  echo "json_fuzz: skipped, $CXX not found"
  exit 77
fi

mkdir -p "$OUT"
probe="$OUT/fuzz_probe.cpp"
printf '#include <cstdint>\n#include <cstddef>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' >"$probe"
if ! "$CXX" -std=c++20 -fsanitize=fuzzer,address,undefined "$probe" -o "$OUT/fuzz_probe" >"$OUT/fuzz_probe.log" 2>&1; then
  echo "json_fuzz: skipped, $CXX cannot link -fsanitize=fuzzer (is the compiler-rt package installed?):"
  cat "$OUT/fuzz_probe.log"
  exit 77
fi

echo "json_fuzz: nodes from the $MEMORY"
"$CXX" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  ${MEMORY_FLAGS[@]+"${MEMORY_FLAGS[@]}"} -I"$SRC/src" "$SRC"/src/json/*.cpp "$SRC/tests/fuzz/json_fuzz.cpp" \
  -o "$OUT/json_fuzz"

# libFuzzer reports a failure with exit code 77 by default, which CTest would count as a skip.
# Fuzz in a copy of the seeds, so the corpus in the source tree does not grow.
corpus="$OUT/json_fuzz_corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$SRC"/tests/fuzz/corpus/* "$corpus"/

cd "$OUT"
exec ./json_fuzz -error_exitcode=1 -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 "$corpus"
