#!/bin/sh
# scripts/install-deps against a stand-in dpkg-query, so that it runs on any
# machine and never installs: the line it prints when every package is there,
# and --check naming a missing package without calling apt-get, even as root.
# Usage: install_deps_test.sh PATH_TO_INSTALL_DEPS
set -eu

script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# Reports every package asked for as installed, except those named in $ABSENT.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
shift 2
for p in "$@"; do
    case " ${ABSENT-} " in *" $p "*) ;; *) echo "$p install ok installed" ;; esac
done
STUB
# Any call of apt-get is a failure of the test: leave a mark and fail.
cat >"$work/bin/apt-get" <<STUB
#!/bin/sh
touch "$work/apt-get-ran"
exit 1
STUB
chmod +x "$work/bin/dpkg-query" "$work/bin/apt-get"

failed=0
# expect NAME WANT_CODE WANT_STDOUT WANT_STDERR_PART [ARGS...]; an empty
# WANT_STDERR_PART wants nothing on stderr.
expect() {
    name=$1 want_code=$2 want_out=$3 want_err=$4
    shift 4
    code=0
    PATH="$work/bin:$PATH" sh "$script" "$@" >"$work/out" 2>"$work/err" || code=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    err_ok=true
    if [ -z "$want_err" ]; then
        [ -z "$err" ] || err_ok=false
    else
        case "$err" in *"$want_err"*) ;; *) err_ok=false ;; esac
    fi
    if [ "$code" -ne "$want_code" ] || [ "$out" != "$want_out" ] || ! $err_ok ||
        [ -e "$work/apt-get-ran" ]; then
        echo "FAIL $name: exit $code (want $want_code)"
        echo "  stdout: $out"
        echo "  want:   $want_out"
        echo "  stderr: $err (want it to hold \"$want_err\")"
        [ -e "$work/apt-get-ran" ] && echo "  apt-get was called"
        failed=1
    fi
    rm -f "$work/apt-get-ran"
}

present="railstrike: all build packages are present"
ABSENT="" expect "all present" 0 "$present" ""
ABSENT="" expect "all present, --check" 0 "$present" "" --check
ABSENT="cmake xauth" expect "two missing, --check" 1 "" "missing packages: cmake xauth" --check
ABSENT="" expect "unknown argument" 2 "" "usage: scripts/install-deps" --bogus
exit $failed
