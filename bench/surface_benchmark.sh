#!/bin/sh
# The load benchmark: three generated programs through "gcode-sim --quiet"
# (load and whole-program simulation as File/Open does it) and, when it is
# installed, through LinuxCNC's stand-alone interpreter "rs274 -g":
#   - a 500,000-line 3D surfacing program of G1 moves (make_surface_program.py),
#   - 200,000 half circles, G2 and G3 alternating (make_arc_program.py),
#   - 100,000 calls of a subroutine of two G1 moves (make_call_program.py).
# The two run side by side as whole processes, alternated, PAIRS times; the
# ratio gcode-sim / rs274 is taken pair by pair and reported as its median and
# range, with each one's median wall time and peak memory.
#
#   bench/surface_benchmark.sh [GCODE_SIM] [PAIRS]
#
# Use a plain release build for figures (see the README's developer notes).
set -e
here=$(dirname "$0")
sim=${1:-build/release/bin/gcode-sim}
pairs=${2:-7}
folder=$(mktemp -d /tmp/load-bench-XXXXXX)
trap 'rm -rf "$folder"' EXIT

python3 "$here/make_surface_program.py" "$folder/surface.nc" 500000
python3 "$here/make_arc_program.py" "$folder/arcs.nc" 200000
python3 "$here/make_call_program.py" "$folder/calls.nc" 100000

for name in surface arcs calls; do
    program="$folder/$name.nc"
    echo "$name: $(wc -l < "$program") lines, $(wc -c < "$program") bytes"
    "$sim" --quiet "$program" | sed 's/^/  /'
    if command -v rs274 > /dev/null; then
        python3 "$here/time_pairs.py" "$pairs" "$program" -- "$sim" --quiet -- rs274 -g
    else
        python3 "$here/time_pairs.py" "$pairs" "$program" -- "$sim" --quiet -- "$sim" --quiet
        echo "  rs274 is not installed (Debian package linuxcnc-uspace): gcode-sim against itself"
    fi
done
