#!/bin/sh
# scripts/store-crash-test for a few rounds against the built storage tests: its
# closing line, and the usage errors it gives before running anything.
# Usage: store_crash_test.sh PATH_TO_SCRIPT PATH_TO_TEST_STORAGE
set -u

script=$1
binary=$2
failed=0

out=$(SEED=3 "$script" 3 "$binary" 2>&1)
code=$?
case "$out" in
    "store crash test: 3 rounds (seed 3), "*" none lost") ;;
    *) echo "FAIL: three rounds printed: $out"; failed=1 ;;
esac
[ "$code" -eq 0 ] || { echo "FAIL: three rounds exited $code"; failed=1; }

"$script" none "$binary" >/dev/null 2>&1
[ $? -eq 2 ] || { echo "FAIL: a ROUNDS that is no number did not exit 2"; failed=1; }
"$script" 3 /nonexistent/test_storage >/dev/null 2>&1
[ $? -eq 2 ] || { echo "FAIL: a missing test binary did not exit 2"; failed=1; }
exit $failed
