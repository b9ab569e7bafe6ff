# The reference rewriting service on 127.0.0.1:19990, which a default build of
# Rewrix.exe talks to. Sourced by scripts/services.sh start.
start rewrite python3 "$ROOT/tools/rewrite_service/server.py"
wait_port 19990
