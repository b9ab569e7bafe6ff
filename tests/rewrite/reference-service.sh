#!/bin/sh
# Starts or stops the reference rewriting service on its fixed port for the
# tests that talk to it (a ctest fixture):
#   reference-service.sh start|stop <state folder>
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
STATE=$2
mkdir -p "$STATE"
PIDFILE=$STATE/service.pid

case $1 in
start)
    # Away from ctest's output pipe, which ctest would otherwise wait on.
    python3 "$ROOT/tools/rewrite_service/server.py" </dev/null >"$STATE/service.log" 2>&1 &
    pid=$!
    echo $pid >"$PIDFILE"
    for _ in $(seq 100); do
        grep -q "^rewrite service on" "$STATE/service.log" && exit 0
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    cat "$STATE/service.log" >&2
    echo "reference-service: not started; is port 19990 taken (scripts/services.sh stop)?" >&2
    kill $pid 2>/dev/null || true
    exit 1
    ;;
stop)
    [ -f "$PIDFILE" ] || exit 0
    pid=$(cat "$PIDFILE")
    rm -f "$PIDFILE"
    kill $pid 2>/dev/null || exit 0
    # The port must be free again before the next test binds it.
    for _ in $(seq 50); do
        kill -0 $pid 2>/dev/null || exit 0
        sleep 0.1
    done
    echo "reference-service: $pid did not stop" >&2
    exit 1
    ;;
esac
echo "usage: $0 start|stop <state folder>" >&2
exit 2
