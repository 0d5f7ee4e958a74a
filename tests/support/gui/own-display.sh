#!/usr/bin/env bash
# Runs a test executable on an X server of its own, so that its windows keep
# the keyboard focus and the pointer whatever other tests run meanwhile; the
# real-input tests need no longer run alone. The server picks a free display
# itself and names it when it is ready (-displayfd), so two of these started
# together never meet. -noreset: the server keeps its atoms between the
# executable's processes (tests/support/gui/WindowManagerAtoms.cpp).
# CORVANTIX_SCREEN gives another screen size (WIDTHxHEIGHTxDEPTH).
set -u
screen=${CORVANTIX_SCREEN:-1280x1024x24}
coproc XSERVER { exec Xvfb -displayfd 1 -screen 0 "$screen" -noreset -nolisten tcp 2>/dev/null; }
server=$XSERVER_PID
if ! read -r -t 60 display <&"${XSERVER[0]}"; then
    echo "own-display: the X server did not start" >&2
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    exit 1
fi
DISPLAY=":$display" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
