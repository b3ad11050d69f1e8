#!/usr/bin/env python3
"""An HTTP or HTTPS server on 127.0.0.1 for the transfer tests.

Started by the tests with an ephemeral port, which it prints as "PORT <n>" on its first line.
It ends when its standard input closes (the test is gone) or after --lifetime seconds.

Paths:
  /s/body?size=N[&length=exact|none|short][&chunked=1]   N bytes of a fixed pattern
  /s/status?code=C                                        status C with a short body
  /s/broken?size=N&announce=M                             M announced, N sent, then closed
  /s/stall?after=N                                        head and N bytes, then nothing
  /s/stall?head=0                                         nothing at all
  /s/echo                                                 the request as JSON
  /auth/<rest>        needs Basic credentials (LOCAL_SERVER_AUTH=user:password), then <rest>
  /hold/<key>/<rest>  held until /release/<key> has been asked for (or a minute passed), then
                      <rest>; for tests that must see what happens while an answer is awaited
  /holdfrom/<n>/<key>/<rest>   the same for the n-th request under key and those after it;
                      the earlier ones go on at once
  /release/<key>      lets the requests held under key go on (and any later ones), then 200
  /hops/<n>/<rest>    n > 0: 302 to the same target with /hops/<n-1>/ (a relative Location);
                      n = 0: <rest>
  /moved/<code>/<scheme>/<authority>/<rest>   status code with Location scheme://authority/rest
                      (and the query)
  /trickle/<rest>     200 announcing 1000 bytes, then one byte every half second
  /endless/<rest>     200 without a length, then the pattern until the client hangs up
  /huge/<rest>        200 announcing a terabyte, then the pattern until the client hangs up
  anything else       the file of that path under --root, else 404
A target in absolute form (the server used as an HTTP proxy) is answered by its path.
Every request is appended to --log as "METHOD TARGET AUTH" before it is answered, AUTH being
"auth" when it carried an Authorization header and "-" otherwise.
"""
import argparse
import base64
import json
import os
import select
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PATTERN = bytes(range(256))


def pattern(n):
    reps = n // len(PATTERN) + 1
    return (PATTERN * reps)[:n]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LocalTestServer"
    sys_version = ""

    def setup(self):
        ctx = self.server.tls
        if ctx is not None:
            self.request.settimeout(5)
            try:
                self.request = ctx.wrap_socket(self.request, server_side=True)
            except (ssl.SSLError, OSError):
                self.request = None
                raise ConnectionAbortedError("handshake refused")
            self.request.settimeout(None)
        super().setup()

    def log_message(self, fmt, *args):
        pass

    def note(self):
        with self.server.log_lock:
            with open(self.server.log_path, "a", encoding="utf-8") as f:
                auth = "auth" if self.headers.get("Authorization") else "-"
                f.write(f"{self.command} {self.path} {auth}\n")

    def raw(self, head, body=b"", close=True):
        self.wfile.write(head.encode("latin-1") + body)
        self.wfile.flush()
        if close:
            self.close_connection = True

    def send_plain(self, code, body, ctype="application/octet-stream", extra=()):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def handle_any(self):
        self.note()
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        path = url.path
        while True:
            if path.startswith("/auth/"):
                expected = os.environ.get("LOCAL_SERVER_AUTH", "")
                given = self.headers.get("Authorization", "")
                want = "Basic " + base64.b64encode(expected.encode()).decode()
                if not expected or given != want:
                    self.send_plain(401, b"authentication needed", "text/plain",
                                    [("WWW-Authenticate", 'Basic realm="update"')])
                    return
                path = path[len("/auth"):]
            elif path.startswith("/hold/"):
                key, _, rest = path[len("/hold/"):].partition("/")
                self.server.gate(key).wait(timeout=60)
                path = "/" + rest
            elif path.startswith("/holdfrom/"):
                n, key, rest = (path[len("/holdfrom/"):].split("/", 2) + [""])[:3]
                if self.server.count(key) >= int(n):
                    self.server.gate(key).wait(timeout=60)
                path = "/" + rest
            elif path.startswith("/release/"):
                self.server.gate(path[len("/release/"):]).set()
                self.send_plain(200, b"released", "text/plain")
                return
            elif path.startswith("/hops/"):
                n, _, rest = path[len("/hops/"):].partition("/")
                if int(n) > 0:
                    where = self.path.replace(f"/hops/{n}/", f"/hops/{int(n) - 1}/", 1)
                    self.send_plain(302, b"moved", "text/plain", [("Location", where)])
                    return
                path = "/" + rest
            else:
                break
        if path.startswith("/moved/"):
            code, scheme, authority, rest = (path[len("/moved/"):].split("/", 3) + [""])[:4]
            self.send_plain(int(code), b"moved", "text/plain",
                            [("Location", f"{scheme}://{authority}/{rest}" +
                              (f"?{url.query}" if url.query else ""))])
        elif path.startswith("/trickle/"):
            self.raw("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", close=False)
            self.pour(b"x", 1000, 0.5)
            self.close_connection = True
        elif path.startswith("/endless/"):
            self.raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")
            self.pour(pattern(65536), None, 0)
        elif path.startswith("/huge/"):
            self.raw("HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\n", close=False)
            self.pour(pattern(65536), None, 0)
            self.close_connection = True
        elif path == "/s/body":
            self.body(query)
        elif path == "/s/status":
            code = int(query.get("code", "404"))
            self.send_plain(code, b"status page", "text/plain")
        elif path == "/s/broken":
            size = int(query.get("size", "0"))
            announce = int(query.get("announce", "0"))
            self.raw(f"HTTP/1.1 200 OK\r\nContent-Length: {announce}\r\n\r\n", pattern(size))
            self.request.shutdown(socket.SHUT_RDWR)
        elif path == "/s/stall":
            after = int(query.get("after", "0"))
            if query.get("head") == "0":
                self.stall()
                self.close_connection = True
                return
            self.raw(f"HTTP/1.1 200 OK\r\nContent-Length: {after + 100000}\r\n\r\n",
                     pattern(after), close=False)
            self.stall()
            self.close_connection = True
        elif path == "/s/echo":
            answer = {
                "method": self.command,
                "target": self.path,
                "headers": {k.lower(): v for k, v in self.headers.items()},
                "body": body.decode("latin-1"),
            }
            self.send_plain(200, json.dumps(answer).encode(), "application/json")
        else:
            self.file(path)

    def body(self, query):
        size = int(query.get("size", "0"))
        mode = query.get("length", "exact")
        data = pattern(size)
        if query.get("chunked") == "1":
            head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n"
            if mode == "short":
                head += f"Content-Length: {size // 2}\r\n"
            chunks = b""
            for i in range(0, size, 700):
                part = data[i:i + 700]
                chunks += f"{len(part):x}\r\n".encode() + part + b"\r\n"
            self.raw(head + "\r\n", chunks + b"0\r\n\r\n")
        elif mode == "none":
            self.raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", data)
        elif mode == "short":
            self.raw(f"HTTP/1.1 200 OK\r\nContent-Length: {size // 2}\r\n"
                     "Connection: close\r\n\r\n", data)
        else:
            self.send_plain(200, data)

    def pour(self, piece, count, pause):
        # Sends piece count times (None: until the client hangs up), pausing between pieces.
        sent = 0
        while count is None or sent < count:
            try:
                self.wfile.write(piece)
                self.wfile.flush()
            except (OSError, ssl.SSLError):
                return
            sent += 1
            if pause:
                time.sleep(pause)

    def stall(self):
        # Nothing more is sent; wait until the client gives up (at most a minute).
        deadline = time.monotonic() + 60
        sock = self.request
        while time.monotonic() < deadline:
            r, _, _ = select.select([sock], [], [], 0.05)
            if r:
                try:
                    if not sock.recv(1, socket.MSG_PEEK):
                        return
                except (OSError, ssl.SSLError):
                    return
                return

    def file(self, path):
        root = os.path.realpath(self.server.root) if self.server.root else None
        target = os.path.realpath(os.path.join(root, path.lstrip("/"))) if root else None
        if not target or not target.startswith(root + os.sep) or not os.path.isfile(target):
            self.send_plain(404, b"not found", "text/plain")
            return
        with open(target, "rb") as f:
            self.send_plain(200, f.read())


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes and clients that hang up are part of the tests

    def count(self, key):
        """How many requests have reached the hold of key, this one included."""
        with self.gates_lock:
            self.counts[key] = self.counts.get(key, 0) + 1
            return self.counts[key]

    def gate(self, key):
        """The event that holds the requests under key."""
        with self.gates_lock:
            return self.gates.setdefault(key, threading.Event())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default="")
    ap.add_argument("--log", required=True)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--lifetime", type=float, default=300)
    args = ap.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.root = args.root
    server.log_path = args.log
    server.log_lock = threading.Lock()
    server.gates = {}
    server.counts = {}
    server.gates_lock = threading.Lock()
    server.tls = None
    if args.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        server.tls = ctx
    open(args.log, "a").close()
    print(f"PORT {server.server_address[1]}", flush=True)

    def watch_stdin():
        try:
            sys.stdin.buffer.read()
        finally:
            os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    server.serve_forever(poll_interval=0.05)


if __name__ == "__main__":
    main()
