#!/bin/sh
# Records gcode-sim's output on every golden program (records and planner
# samples) and on the programs under tests/data/motion, or compares a fresh run
# with a recorded one byte for byte. Use it around a change that must not
# alter what the interpreter or the planner produce:
#
#   tools/golden/compare.sh record BUILD_DIR OUT_DIR
#   tools/golden/compare.sh compare BUILD_DIR OUT_DIR    (exit 1 on a difference)
#
# With ALL=1 in the environment it also takes every G-code file the repository
# tracks (.nc, .ngc, .gcode), each three ways: the records, the dialog scripts
# (--scripts) and the summary (--quiet).
set -u
mode=${1:-}; build=${2:-}; out=${3:-}
if [ -z "$mode" ] || [ -z "$build" ] || [ -z "$out" ]; then
    echo "usage: $0 record|compare BUILD_DIR OUT_DIR" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
sim="$build/bin/gcode-sim"
[ -x "$sim" ] || { echo "no $sim" >&2; exit 2; }

case "$mode" in
    record) dest="$out" ;;
    compare) dest=$(mktemp -d) ;;
    *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
mkdir -p "$dest"

# One program: stdout, stderr and exit code in one file, options from its
# .args file (a path after an option is beside the program).
run() {
    program=$1; name=$2; shift 2
    dir=$(dirname "$program")
    set -- "$@"
    extra=""
    if [ -f "${program%.nc}.args" ]; then
        prev=""
        for word in $(cat "${program%.nc}.args"); do
            case "$prev" in --*) word="$dir/$word" ;; esac
            extra="$extra $word"; prev=$word
        done
    fi
    # A program that never ends (a main program closed by M99 starts again)
    # is cut at a size and a time, the same way on every run.
    # The redirections stay inside the subshell (dash drops them from one
    # that ends in exec), and so does the wait, so the shell's note of a cut
    # lands in the program's .err, the same on every run.
    # shellcheck disable=SC2086
    (ulimit -f 131072; timeout 120 "$sim" $extra "$@" "$program" > "$dest/$name.out" 2> "$dest/$name.err"; exit $?) 2> /dev/null
    echo "exit $?" >> "$dest/$name.err"
    # The summary ends with the wall time, which no two runs share.
    case "$name" in
        *.quiet) sed -i -E 's/, [0-9.]+ seconds$/, (time) seconds/' "$dest/$name.out" ;;
    esac
}

for p in "$root"/tests/interpreter/golden/*.nc; do
    n=$(basename "$p" .nc)
    run "$p" "golden.$n"
    run "$p" "golden.$n.plan" --plan
done
for p in "$root"/tests/interpreter/golden/bad/*.nc; do
    run "$p" "bad.$(basename "$p" .nc)"
done
for p in "$root"/tests/data/motion/*.nc; do
    n=$(basename "$p" .nc)
    run "$p" "motion.$n"
    run "$p" "motion.$n.plan" --plan
done

if [ "${ALL:-0}" = 1 ]; then
    git -C "$root" ls-files -- '*.nc' '*.ngc' '*.gcode' |
        while IFS= read -r f; do
            n=all.$(printf '%s' "$f" | tr '/' '_')
            run "$root/$f" "$n"
            run "$root/$f" "$n.scripts" --scripts
            run "$root/$f" "$n.quiet" --quiet
        done
fi

[ "$mode" = record ] && { echo "recorded $(ls "$dest" | wc -l) files in $dest"; exit 0; }
if diff -r "$out" "$dest" > "$dest.diff"; then
    echo "identical ($(ls "$dest" | wc -l) files)"
    rm -rf "$dest" "$dest.diff"
    exit 0
fi
echo "differences: $dest.diff"
head -20 "$dest.diff"
exit 1
