#!/bin/sh
# Sets the machine up and builds every program into build/bin.
set -eu
. "$(dirname "$0")/env.sh"
"$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREWRIX_DEPS="$CACHE/deps" "$@" >/dev/null
cmake --build "$BUILD"
