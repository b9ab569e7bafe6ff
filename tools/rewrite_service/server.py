"""The reference rewriting service: plain HTTP with UTF-8 JSON bodies.

    POST /rewrite    {"txt": text, "mac": device code}                    smart rewrite
    POST /translate  {"source": text, "rwk5118": false, "mac": device code} smart original

Answers {"ret": 0, "output": rewritten text, "like": similarity as a decimal
string, 1 meaning identical}, or {"ret": 1, "output": "", "msg": reason} for
a request it cannot serve.

    python3 tools/rewrite_service/server.py [--host 127.0.0.1] [--port 19990]
"""

import argparse
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import rewriter

MAX_TEXT_UNITS = 5000  # UTF-16 code units, as the program counts
MAX_BODY_BYTES = 1 << 20

# path: (member holding the text, smart original)
ROUTES = {"/rewrite": ("txt", False), "/translate": ("source", True)}


class BadRequest(Exception):
    def __init__(self, status, reason):
        super().__init__(reason)
        self.status = status


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


def read_request(member, body):
    """The text to rewrite, from a request body; raises BadRequest."""
    try:
        request = json.loads(body.decode("utf-8"))
    except (UnicodeDecodeError, ValueError, RecursionError):
        raise BadRequest(400, "body is not UTF-8 JSON")
    if not isinstance(request, dict):
        raise BadRequest(400, "body is not a JSON object")
    text = request.get(member)
    if not isinstance(text, str) or not text:
        raise BadRequest(400, f'"{member}" must be a non-empty string')
    if utf16_length(text) > MAX_TEXT_UNITS:
        raise BadRequest(400, f'"{member}" is longer than {MAX_TEXT_UNITS} characters')
    if not isinstance(request.get("mac"), str):
        raise BadRequest(400, '"mac" must be a string')
    if "rwk5118" in request and not isinstance(request["rwk5118"], bool):
        raise BadRequest(400, '"rwk5118" must be true or false')
    return text


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # the client closes first, so this port keeps no TIME_WAIT
    timeout = 60

    def do_POST(self):
        try:
            body = self.read_body()
            if self.path not in ROUTES:
                raise BadRequest(404, "no such service")
            member, deep = ROUTES[self.path]
            text = read_request(member, body)
        except BadRequest as failure:
            self.answer(failure.status, {"ret": 1, "output": "", "msg": str(failure)})
            return
        output = rewriter.rewrite(text, deep)
        self.answer(200, {"ret": 0, "output": output, "like": f"{rewriter.similarity(text, output):.4f}"})

    def do_GET(self):
        self.close_connection = True
        self.answer(405, {"ret": 1, "output": "", "msg": "use POST"})

    def read_body(self):
        length = self.headers.get("Content-Length")
        if length is None or not length.isdigit():
            self.close_connection = True
            raise BadRequest(411, "Content-Length required")
        if int(length) > MAX_BODY_BYTES:
            self.close_connection = True
            raise BadRequest(413, "body too large")
        return self.rfile.read(int(length))

    def answer(self, status, reply):
        data = json.dumps(reply, ensure_ascii=False).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json;charset=UTF-8")
        self.send_header("Content-Length", str(len(data)))
        if self.close_connection:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)


def main():
    parser = argparse.ArgumentParser(description="Reference rewriting service")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=19990)
    options = parser.parse_args()
    server = ThreadingHTTPServer((options.host, options.port), Handler)
    print(f"rewrite service on {options.host}:{server.server_port}", file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
