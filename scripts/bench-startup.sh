#!/bin/sh
# Prints the start-up time of Rewrix.exe against a bare dialog program with the
# same template, built the same way: scripts/bench-startup.sh [runs]
set -eu
. "$(dirname "$0")/env.sh"
"$ROOT/scripts/build.sh" >/dev/null
start_xvfb
trap '/usr/lib/wine/wineserver -k; stop_xvfb' EXIT
warm_wine
"$WINE" "$BUILD/bin/startup_bench.exe" "${1:-10}"
