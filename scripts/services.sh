#!/bin/sh
# Starts or stops the local reference services the program talks to:
#   scripts/services.sh start|stop
set -eu
. "$(dirname "$0")/env.sh"
RUN=$BUILD/services
mkdir -p "$RUN"

start() {  # name, command...
    name=$1; shift
    if [ -f "$RUN/$name.pid" ] && kill -0 "$(cat "$RUN/$name.pid")" 2>/dev/null; then
        return 0
    fi
    "$@" >"$RUN/$name.log" 2>&1 &
    echo $! >"$RUN/$name.pid"
}

# Waits until something listens on the loopback port (at most 10 s).
wait_port() {
    python3 - "$1" <<'PY'
import socket, sys, time
for _ in range(100):
    try:
        socket.create_connection(("127.0.0.1", int(sys.argv[1])), 0.2).close()
        sys.exit(0)
    except OSError:
        time.sleep(0.1)
sys.exit("nothing listens on port %s" % sys.argv[1])
PY
}

stop() {
    for pidfile in "$RUN"/*.pid; do
        [ -f "$pidfile" ] || continue
        kill "$(cat "$pidfile")" 2>/dev/null || true
        rm -f "$pidfile"
    done
}

case "${1:-}" in
start)
    for service in "$ROOT"/tools/services.d/*.sh; do
        [ -f "$service" ] && . "$service"
    done
    ;;
stop) stop ;;
*) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
