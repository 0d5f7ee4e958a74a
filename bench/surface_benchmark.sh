#!/bin/sh
# The load benchmark: a generated 500,000-line 3D surfacing program through
# "gcode-sim --quiet" (load and whole-program simulation as File/Open does it)
# and, when it is installed, through LinuxCNC's stand-alone interpreter "rs274 -g",
# each with its wall time and peak memory (/usr/bin/time -v).
#
#   bench/surface_benchmark.sh [GCODE_SIM] [LINES]
#
# Use a plain release build for figures (see the README's developer notes).
set -e
here=$(dirname "$0")
sim=${1:-build/release/bin/gcode-sim}
lines=${2:-500000}
program=$(mktemp /tmp/surface-XXXXXX.nc)
trap 'rm -f "$program" "$program.out"' EXIT

python3 "$here/make_surface_program.py" "$program" "$lines"
echo "program: $lines lines, $(wc -c < "$program") bytes"

measure() {
    /usr/bin/time -v "$@" > "$program.out" 2> "$program.time" || { cat "$program.time"; exit 1; }
    printf '  wall %s s, peak %s KB\n' \
        "$(grep 'Elapsed (wall clock)' "$program.time" | sed 's/.*: //')" \
        "$(grep 'Maximum resident' "$program.time" | sed 's/.*: //')"
    rm -f "$program.time"
}

echo "gcode-sim --quiet:"
measure "$sim" --quiet "$program"
head -1 "$program.out" | sed 's/^/  /'

if command -v rs274 > /dev/null; then
    echo "rs274 -g:"
    measure rs274 -g "$program"
else
    echo "rs274 is not installed (Debian package linuxcnc-uspace): no comparison"
fi
