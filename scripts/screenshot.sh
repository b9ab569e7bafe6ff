#!/bin/sh
# Writes a PNG of the main window as drawn under Wine: scripts/screenshot.sh [out.png]
set -eu
. "$(dirname "$0")/env.sh"
OUT=$(realpath -m "${1:-$ROOT/out/main-window.png}")
mkdir -p "$(dirname "$OUT")"
[ -x "$BUILD/bin/Rewrix.exe" ] || "$ROOT/scripts/build.sh"
start_xvfb
"$WINE" "$BUILD/bin/Rewrix.exe" >/dev/null 2>&1 &
APP=$!
sleep 4
import -window root -trim +repage "$OUT"
kill $APP 2>/dev/null || true
/usr/lib/wine/wineserver -k || true
stop_xvfb
echo "$OUT"
