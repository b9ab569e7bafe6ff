#!/bin/sh
# Prints the throughput of GetFileMd5 on one file against md5sum and
# openssl md5 on the same file, best of three runs each, and the ratios:
# scripts/bench-md5.sh [MiB, default 256]
set -eu
. "$(dirname "$0")/env.sh"
"$ROOT/scripts/build.sh" >/dev/null
MIB=${1:-256}
WORK=$(mktemp -d)
warm_wine
trap '/usr/lib/wine/wineserver -k; rm -rf "$WORK"' EXIT

FILE=$WORK/bench.bin
head -c $((MIB * 1048576)) /dev/urandom >"$FILE"
cat "$FILE" >/dev/null  # every tool reads it from the page cache

# Best throughput in MB/s of a command over three runs.
best_rate() {
    best=0
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        "$@" >/dev/null
        end=$(date +%s.%N)
        best=$(awk -v b="$best" -v s="$start" -v e="$end" -v n=$((MIB * 1048576)) \
            'BEGIN { r = n / (e - s) / 1e6; print (r > b ? r : b) }')
    done
    echo "$best"
}

expected=$(md5sum "$FILE" | cut -d' ' -f1)
set -- $("$WINE" "$BUILD/bin/Md5Bench.exe" "Z:$(echo "$FILE" | tr / '\\')" 3 | tr -d '\r')
[ "$1" = "$expected" ] || { echo "GetFileMd5 gave $1, md5sum $expected" >&2; exit 1; }
ours=$2
md5sum_rate=$(best_rate md5sum "$FILE")
openssl_rate=$(best_rate openssl md5 "$FILE")

awk -v o="$ours" -v m="$md5sum_rate" -v s="$openssl_rate" -v mib="$MIB" 'BEGIN {
    printf "MD5 of a %d MiB file, MB/s (best of 3)\n", mib
    printf "  GetFileMd5 (under Wine)  %8.1f\n", o
    printf "  md5sum                   %8.1f   GetFileMd5/md5sum  %.2f\n", m, o / m
    printf "  openssl md5              %8.1f   GetFileMd5/openssl %.2f\n", s, o / s
}'
