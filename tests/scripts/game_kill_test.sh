#!/bin/sh
# scripts/game-kill-test for a few kills against the built game kill test: its
# closing line, and the usage errors it gives before running anything.
# Usage: game_kill_test.sh PATH_TO_SCRIPT PATH_TO_TEST_GAME_KILL
set -u

script=$1
binary=$2
failed=0

out=$(SEED=3 "$script" 3 "$binary" 2>&1)
code=$?
case "$out" in
    "game kill test: 3 kills (seed 3), "*" nothing committed lost") ;;
    *) echo "FAIL: three kills printed: $out"; failed=1 ;;
esac
[ "$code" -eq 0 ] || { echo "FAIL: three kills exited $code"; failed=1; }

"$script" 0 "$binary" >/dev/null 2>&1
[ $? -eq 2 ] || { echo "FAIL: a ROUNDS of 0 did not exit 2"; failed=1; }
"$script" 3 /nonexistent/test_game_kill >/dev/null 2>&1
[ $? -eq 2 ] || { echo "FAIL: a missing test binary did not exit 2"; failed=1; }
exit $failed
