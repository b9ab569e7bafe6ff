#!/bin/sh
# Sets up, builds, and runs every test under Wine through ctest, on a private
# X server with a warm wineserver.
set -eu
. "$(dirname "$0")/env.sh"
"$ROOT/scripts/build.sh"
start_xvfb
trap '/usr/lib/wine/wineserver -k; stop_xvfb' EXIT
warm_wine
cd "$BUILD"
ctest --output-on-failure "$@"
