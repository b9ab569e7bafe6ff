#!/bin/sh
# Prints the time of the program's update check against a manifest of 1,000
# files that are all current, next to md5sum over the same files, in the same
# run: scripts/bench-update.sh [files]
set -eu
. "$(dirname "$0")/env.sh"
"$ROOT/scripts/build.sh" >/dev/null
COUNT=${1:-1000}
WORK=$(mktemp -d)
warm_wine
trap '/usr/lib/wine/wineserver -k; rm -rf "$WORK"' EXIT

# Files of 1 KB to 200 KB in ten folders, the same on every run.
python3 - "$WORK/install" "$COUNT" <<'PY'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(1)
for i in range(count):
    sub = os.path.join(folder, f"dir{i % 10}")
    os.makedirs(sub, exist_ok=True)
    with open(os.path.join(sub, f"file{i:04d}.bin"), "wb") as out:
        out.write(rng.randbytes(rng.randint(1024, 200 * 1024)))
PY
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
"$WINE" "$BUILD/bin/publish_update.exe" "$(winpath "$WORK/install")" "$(winpath "$WORK/server")" >/dev/null

# Rounds alternate the two, so that other load on the machine hits both
# alike; the best of each counts. The first round fills the page cache.
md5_ms= check_ms=
for _ in 0 1 2 3 4 5; do
    start=$(date +%s%N)
    find "$WORK/install" -type f -print0 | xargs -0 md5sum >/dev/null
    end=$(date +%s%N)
    t=$(( (end - start) / 1000000 ))
    { [ -z "$md5_ms" ] || [ "$t" -lt "$md5_ms" ]; } && md5_ms=$t
    set -- $("$WINE" "$BUILD/bin/update_check_bench.exe" "$(winpath "$WORK/server/update.json")" \
        "$(winpath "$WORK/install")")
    t=$(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }')
    outdated=$2
    { [ -z "$check_ms" ] || [ "$t" -lt "$check_ms" ]; } && check_ms=$t
done
size=$(du -sm "$WORK/install" | cut -f1)
echo "files: $COUNT ($size MB), outdated found: $outdated"
echo "update check: $check_ms ms"
echo "md5sum:       $md5_ms ms"
awk -v a="$check_ms" -v b="$md5_ms" 'BEGIN { printf "ratio:        %.2f (aim: at most 1.2)\n", a / b }'
