#!/bin/sh
# Sets up, builds, starts the local reference services, and opens the main
# window under Wine: on the current display, or on a virtual one if none.
set -eu
. "$(dirname "$0")/env.sh"
"$ROOT/scripts/build.sh"
"$ROOT/scripts/services.sh" start
trap '"$ROOT/scripts/services.sh" stop; stop_xvfb' EXIT
if [ -z "${DISPLAY:-}" ]; then
    start_xvfb
    echo "run: no display given; the window is on the virtual display $DISPLAY (scripts/screenshot.sh shows it)"
fi
"$WINE" "$BUILD/bin/Rewrix.exe"
