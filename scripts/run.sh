#!/bin/sh
# Sets up, builds, starts the local reference services, and opens the main
# window under Wine: on the current display, or on a virtual one if none.
set -eu
. "$(dirname "$0")/env.sh"
"$ROOT/scripts/build.sh"
# The display comes first: the services' set-up already starts Wine, whose
# desktop stays on the display it first found.
if [ -z "${DISPLAY:-}" ]; then
    start_xvfb
    echo "run: no display given; the window is on the virtual display $DISPLAY (scripts/screenshot.sh shows it)"
fi
trap '"$ROOT/scripts/services.sh" stop; stop_xvfb' EXIT
"$ROOT/scripts/services.sh" start
"$WINE" "$BUILD/bin/Rewrix.exe"
