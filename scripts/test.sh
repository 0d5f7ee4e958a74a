#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build directory of their own, and runs them.
# A sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANTIX_SANITIZE=ON
cmake --build build/asan -j "$jobs"

cd build/asan
status=0
# -noreset: the X server keeps its atoms between the GUI test processes (see
# tests/support/gui/WindowManagerAtoms.cpp).
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --output-on-failure -j "$jobs" --timeout 600 "$@" || status=$?
exit $status
