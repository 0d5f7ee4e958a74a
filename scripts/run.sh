#!/usr/bin/env bash
# Installs what is missing, builds the program (optimised) and starts it.
# Without a display the program runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANTIX_BUILD_TESTS=OFF
cmake --build build/release -j "$jobs"

program=build/release/bin/corvantix
if [ ! -x "$program" ]; then
    echo "The build did not produce $program." >&2
    exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
fi
exec "$program" "$@"
