#!/bin/sh
# scripts/build-jobs against a stand-in nproc and made-up memory tables: the
# smaller of the core count and one job per 600 MB available, never below one,
# and the core count alone when the memory is unknown.
# Usage: build_jobs_test.sh PATH_TO_BUILD_JOBS
set -eu

script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/nproc" <<'STUB'
#!/bin/sh
echo "$CORES"
STUB
chmod +x "$work/bin/nproc"

failed=0
# expect NAME CORES MEM_AVAILABLE_KB WANT; an empty MEM_AVAILABLE_KB leaves the
# line out of the table, "none" names a table that does not exist.
expect() {
    name=$1 cores=$2 available=$3 want=$4
    table="$work/meminfo"
    printf 'MemTotal:       25165824 kB\nMemFree:          123456 kB\n' >"$table"
    if [ -n "$available" ] && [ "$available" != none ]; then
        printf 'MemAvailable:   %s kB\n' "$available" >>"$table"
    fi
    [ "$available" = none ] && table="$work/no-such-file"
    got=$(CORES=$cores PATH="$work/bin:$PATH" sh "$script" "$table" 2>"$work/err") || got="exit $?"
    if [ "$got" != "$want" ] || [ -s "$work/err" ]; then
        echo "FAIL $name: $got (want $want); stderr: $(cat "$work/err")"
        failed=1
    fi
}

expect "memory is the limit" 16 1843200 3              # 1.8 GB: three jobs of 600 MB
expect "cores are the limit" 4 24192060 4
expect "just under one job's memory" 8 614399 1       # never below one
expect "exactly two jobs' memory" 8 1228800 2
expect "no MemAvailable line" 6 "" 6
expect "no memory table" 3 none 3

[ "$failed" -eq 0 ] && echo "build-jobs: all cases pass"
exit "$failed"
