#!/bin/sh
# Regenerates the reference traces of the cycle oracle programs with the
# stand-alone RS-274 interpreter "rs274" (Debian package linuxcnc-uspace). The
# tests read the committed .rs274 files and never need the tool.
set -e
cd "$(dirname "$0")"
for f in oracle_*.ngc; do
    rs274 -g "$f" > "${f%.ngc}.rs274"
done
