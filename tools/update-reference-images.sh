#!/usr/bin/env bash
# Writes the reference images of the GUI tests again (tests/data/shell,
# tests/data/widgets, tests/data/windows, tests/data/tooltable) from the
# current drawing code, after a deliberate change of the look: builds the GUI
# test executables in build/dev and runs them under xvfb-run with
# CORVANTIX_UPDATE_REFERENCES set. Review the changed PNGs (git diff shows
# which) before committing them.
#   tools/update-reference-images.sh [GTEST_FILTER]
set -euo pipefail
cd "$(dirname "$0")/.."

filter="${1:-*}"
cmake -S . -B build/dev -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/dev -j3 --target corvantix_shell_tests corvantix_widgets_tests corvantix_windows_tests \
    corvantix_tooltable_tests
for tests in corvantix_shell_tests corvantix_widgets_tests corvantix_windows_tests corvantix_tooltable_tests; do
    CORVANTIX_UPDATE_REFERENCES=1 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        "build/dev/bin/$tests" --gtest_filter="$filter"
done
git status --short -- tests/data
