#!/bin/sh
# Prints the click-to-result time of a smart rewrite against a bare libcurl
# POST of the same body, and Rewrix.exe's private memory around 1000
# consecutive jobs, with the reference rewriting service:
#   scripts/bench-rewrite.sh [round trips] [jobs]
set -eu
. "$(dirname "$0")/env.sh"
"$ROOT/scripts/build.sh" >/dev/null
SERVICE="sh $ROOT/tests/rewrite/reference-service.sh"
$SERVICE start "$BUILD/bench-rewrite"
trap '$SERVICE stop "$BUILD/bench-rewrite"; /usr/lib/wine/wineserver -k; stop_xvfb' EXIT
start_xvfb
warm_wine
"$WINE" "$BUILD/bin/rewrite_bench.exe" "${1:-30}" "${2:-1000}"
