#!/bin/sh
# scripts/run-benchmarks against stand-in benchmark executables that write the
# JSON Google Benchmark writes: a clean run passes, and a benchmark that errors,
# skips, fails or writes nothing fails the whole run, naming it.
# Usage: run_benchmarks_test.sh PATH_TO_RUN_BENCHMARKS
set -eu

script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# stand_in FOLDER NAME KIND: a bench_NAME in FOLDER that behaves as KIND says.
stand_in() {
    cat >"$1/bench_$2" <<STUB
#!/bin/sh
for arg in "\$@"; do case \$arg in --benchmark_out=*) out=\${arg#--benchmark_out=} ;; esac; done
case $3 in
    clean) printf '{"benchmarks": [{"name": "BM_A", "real_time": 1.0}]}\n' >"\$out" ;;
    error) printf '{"benchmarks": [{"name": "BM_A",\n  "error_occurred": true,\n  "error_message": "the sandbox does not load"}]}\n' >"\$out" ;;
    fails) exit 3 ;;
    silent) ;;
esac
STUB
    chmod +x "$1/bench_$2"
}

failed=0
# expect NAME WANT_CODE WANT_STDERR_PART FOLDER; an empty WANT_STDERR_PART
# wants nothing on stderr.
expect() {
    code=0
    sh "$script" "$4" >"$work/out" 2>"$work/err" || code=$?
    if [ -z "$3" ]; then err_ok=$([ -s "$work/err" ] && echo false || echo true)
    else err_ok=$(grep -q -- "$3" "$work/err" && echo true || echo false); fi
    if [ "$code" != "$2" ] || [ "$err_ok" != true ]; then
        echo "FAIL $1: exit $code (want $2), stderr:"
        cat "$work/err"
        failed=1
    fi
}

mkdir "$work/clean" "$work/error" "$work/fails" "$work/silent" "$work/empty"
stand_in "$work/clean" a clean
stand_in "$work/clean" b clean
for kind in error fails silent; do
    stand_in "$work/$kind" a clean
    stand_in "$work/$kind" b "$kind"
done

expect "every benchmark clean" 0 "" "$work/clean"
expect "a benchmark errors or skips" 1 "bench_b reported an error or a skip" "$work/error"
expect "the error message is shown" 1 "the sandbox does not load" "$work/error"
expect "a benchmark fails" 1 "bench_b failed" "$work/fails"
expect "a benchmark writes nothing" 1 "bench_b wrote no figures" "$work/silent"
expect "no benchmark at all" 1 "no bench_\* executable" "$work/empty"
[ -f "$work/clean/bench_b.json" ] || { echo "FAIL the figures are kept"; failed=1; }
exit $failed
