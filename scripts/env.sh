# Shared settings of the scripts; sourced, not run.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${REWRIX_CACHE:-$HOME/.cache/rewrix}
BUILD=${REWRIX_BUILD:-$ROOT/build}
WINE=/usr/lib/wine/wine64
export WINEPREFIX=${WINEPREFIX:-$CACHE/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
# zh_CN gives Wine the ANSI code page 936 and Chinese text drawn as characters.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8

# Starts a private X server when none is given; sets DISPLAY.
start_xvfb() {
    for n in $(seq 90 120); do
        [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
        Xvfb :$n -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=:$n
        for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && return 0; sleep 0.1; done
    done
    echo "could not start Xvfb" >&2
    return 1
}

stop_xvfb() { [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true; }

# Keeps one wineserver with Wine's own services running for the whole run.
# They are started here, away from the callers' output pipes: a service that
# inherited ctest's pipe would keep ctest waiting for ever.
warm_wine() {
    /usr/lib/wine/wineserver -p 2>/dev/null || true  # already running for this prefix
    "$WINE" wineboot </dev/null >/dev/null 2>&1 || true
}
