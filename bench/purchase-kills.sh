#!/usr/bin/env bash
# The kill-during-purchase campaign at a larger scale than the test suite runs it: child processes
# buying the sandbox store's products are killed at random instants, and after each kill the next
# start must leave every paid order delivered exactly once (the test
# PurchaseSafetyTest.KillingTheProcessWhileItBuys...). Prints the kills, the orders paid and the
# stage of the delivery each kill left on disk.
#
# Usage: bench/purchase-kills.sh [KILLS] [TESTS_E2E]
# KILLS defaults to 2000; TESTS_E2E to build/tests/tests_e2e.
set -euo pipefail

kills=${1:-2000}
program=${2:-build/tests/tests_e2e}
case "$kills" in ''|*[!0-9]*) echo "KILLS must be a whole number: $kills" >&2; exit 2 ;; esac
[ -x "$program" ] || { echo "no test program at $program (run ./test first)" >&2; exit 2; }
log=$(mktemp "${TMPDIR:-/tmp}/purchase-kills.XXXXXX")
status=0
TILETRIO_PURCHASE_KILLS="$kills" "$program" \
  --gtest_filter='PurchaseSafetyTest.KillingTheProcessWhileItBuys*' >"$log" 2>&1 || status=$?
grep -E '^\[ kills \]|Failure|^\[  (PASSED|FAILED) ' "$log" || true
if [ "$status" -ne 0 ]; then echo "failed; the whole output is in $log" >&2; exit "$status"; fi
rm -f "$log"
