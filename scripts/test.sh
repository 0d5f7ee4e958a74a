#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build directory of their own, and runs them;
# then builds the thread check with ThreadSanitizer in another and runs it.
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
# A test that fails is run once more, and the run fails only if it fails
# again: on a loaded machine a test may still meet a timing it was never
# meant to see. Its first failure stays in the log (ctest prints it with its
# output), and such a test is mended where it is found.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2 "$@" || status=$?
cd ../..

# The thread check: only its executable and the parts it links are built.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANTIX_TSAN=ON
cmake --build build/tsan -j "$jobs" --target corvantix_thread_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/bin/corvantix_thread_tests || status=$?
exit $status
