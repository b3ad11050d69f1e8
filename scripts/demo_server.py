#!/usr/bin/env python3
"""The demo update server: serves the update catalogue and the files it names from data/server
on 127.0.0.1 only, behind basic authentication with the user name and password of the
workspace's AntCorrCfg.ini [UpdateServer] (the settings every transfer of the module uses).

Start (in the foreground; it prints "PORT <n>" as its first line):
  scripts/demo_server.py --root WORKSPACE [--port N] [--port-file F] [--pid-file F]
                         [--configure] [--until-stdin-closes]
  --configure   writes BaseUrl=http://127.0.0.1:<port> into the settings and, when User or
                Password is empty, a demo user name and a fresh random password (the file
                stays mode 0600; the password is never printed)
  --until-stdin-closes   also ends when its standard input closes (its starter is gone)
  --background  returns once the server listens (and the settings are written), leaving it
                running in a session of its own; stop it by its pid file
Stop: SIGTERM or SIGINT (Ctrl-C) ends it cleanly, removing the port and pid files; or
  scripts/demo_server.py --stop --pid-file F
which sends SIGTERM to the server of that pid file and waits until it has ended.

Paths (both under /UpdateData/GNSSData/ and /UpdateData/GNSSDataTEST/):
  GnssInfo.xml         the catalogue, its URLs pointing at this server
  JSIM_ANT.001, Update.ini, KorvaneCfgUpdate.sh   the files the catalogue names
"""
import argparse
import base64
import hmac
import os
import secrets
import signal
import string
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DATA = os.path.join(os.path.dirname(HERE), "data", "server")
SECTION = "UpdateServer"
FILES = ("JSIM_ANT.001", "Update.ini", "KorvaneCfgUpdate.sh")
PREFIXES = ("/UpdateData/GNSSData/", "/UpdateData/GNSSDataTEST/")
DEMO_USER = "demo01"


def fail(text):
    sys.stderr.write("demo_server: " + text + "\n")
    sys.exit(1)


def settings_path(root):
    return os.path.join(root, "AntCorrCfg.ini")


def read_settings(path):
    """The keys of [UpdateServer] (names compared without regard to case)."""
    values = {}
    try:
        with open(path, "r", encoding="utf-8", newline="") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return values
    except OSError as e:
        fail(f"{path}: cannot be read: {e.strerror}")
    section = None
    for line in lines:
        text = line.strip()
        if text.startswith("[") and "]" in text:
            section = text[1:text.index("]")].strip().lower()
        elif section == SECTION.lower() and "=" in text:
            key, value = text.split("=", 1)
            values.setdefault(key.strip().lower(), value.strip())
    return values


def write_settings(path, changes):
    """Sets the keys of changes in [UpdateServer], keeping every other line; mode 0600."""
    try:
        with open(path, "r", encoding="utf-8", newline="") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        lines = []
    out, section, done, found = [], None, set(), False

    def flush_missing():
        for key, value in changes.items():
            if key.lower() not in done:
                out.append(f"{key}={value}")
                done.add(key.lower())

    for line in lines:
        text = line.strip()
        if text.startswith("[") and "]" in text:
            if section == SECTION.lower():
                flush_missing()
            section = text[1:text.index("]")].strip().lower()
            found = found or section == SECTION.lower()
        elif section == SECTION.lower() and "=" in text:
            key = text.split("=", 1)[0].strip()
            for name, value in changes.items():
                if name.lower() == key.lower():
                    line = f"{name}={value}"
                    done.add(name.lower())
        out.append(line)
    if section == SECTION.lower():
        flush_missing()
    if not found:
        out.append(f"[{SECTION}]")
        flush_missing()
    folder = os.path.dirname(path) or "."
    fd, tmp = tempfile.mkstemp(prefix=".AntCorrCfg.", dir=folder)
    try:
        os.fchmod(fd, 0o600)
        with os.fdopen(fd, "w", encoding="utf-8", newline="") as f:
            f.write("\r\n".join(out) + "\r\n")
        os.replace(tmp, path)
    except OSError as e:
        os.unlink(tmp)
        fail(f"{path}: cannot be written: {e.strerror}")


def write_atomically(path, text):
    folder = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(prefix=".demo_server.", dir=folder)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def make_password():
    # 13 printable characters without quotes, blanks or ini-significant ones.
    alphabet = string.ascii_letters + string.digits + "-_.+"
    return "".join(secrets.choice(alphabet) for _ in range(13))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "DemoUpdateServer"
    sys_version = ""

    def log_message(self, fmt, *args):
        pass

    def answer(self, code, body, ctype="application/octet-stream", extra=()):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def authorised(self):
        header = self.headers.get("Authorization", "")
        if not header.startswith("Basic "):
            return False
        try:
            given = base64.b64decode(header[6:].strip(), validate=True)
        except (ValueError, base64.binascii.Error):
            return False
        return hmac.compare_digest(given, self.server.expected)

    def do_GET(self):
        if not self.authorised():
            self.answer(401, b"authorisation required\n", "text/plain",
                        [("WWW-Authenticate", 'Basic realm="update server"')])
            return
        target = self.path.split("?", 1)[0]
        for prefix in PREFIXES:
            if not target.startswith(prefix):
                continue
            name = target[len(prefix):]
            if name == "GnssInfo.xml":
                body = self.server.catalogue.replace(b"@BASE@", self.server.base.encode())
                self.answer(200, body, "application/xml")
                return
            if name in FILES:
                with open(os.path.join(self.server.data, name), "rb") as f:
                    self.answer(200, f.read())
                return
        self.answer(404, b"not found\n", "text/plain")

    do_HEAD = do_GET


def running(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    try:
        with open(f"/proc/{pid}/stat", "r", encoding="ascii", errors="replace") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return True


def stop_server(pid_file):
    try:
        with open(pid_file, "r", encoding="ascii") as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        fail(f"{pid_file}: names no running demo server")
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        os.unlink(pid_file)
        return
    # The server removes its pid file as it ends; one that has ended but that its starter has
    # not reaped yet counts as ended.
    for _ in range(200):
        if not running(pid):
            break
        time.sleep(0.05)
    else:
        fail(f"the demo server {pid} did not end")
    if os.path.exists(pid_file):
        os.unlink(pid_file)


def main():
    p = argparse.ArgumentParser(description="The demo update server on 127.0.0.1.")
    p.add_argument("--root", help="the workspace whose AntCorrCfg.ini holds the credentials")
    p.add_argument("--data", default=DEFAULT_DATA, help="folder of the served files")
    p.add_argument("--port", type=int, default=0, help="port (default: any free one)")
    p.add_argument("--port-file", help="file that receives the port once it is listening")
    p.add_argument("--pid-file", help="file that receives the server's process id")
    p.add_argument("--configure", action="store_true",
                   help="point the workspace's settings at this server (see above)")
    p.add_argument("--until-stdin-closes", action="store_true",
                   help="also end when standard input closes")
    p.add_argument("--stop", action="store_true", help="stop the server of --pid-file")
    p.add_argument("--background", action="store_true",
                   help="return once listening, the server left running (needs --pid-file)")
    a = p.parse_args()

    ready = None
    if a.background and not a.stop:
        if not a.pid_file:
            fail("--background needs --pid-file, by which it is stopped")
        if a.until_stdin_closes:
            fail("--background and --until-stdin-closes exclude each other")
        read_end, write_end = os.pipe()
        if os.fork() != 0:
            # The starter: waits for the server's first line, or for its end.
            os.close(write_end)
            with os.fdopen(read_end, "r") as r:
                line = r.readline()
            if not line.startswith("PORT "):
                return 1
            sys.stdout.write(line)
            return 0
        os.close(read_end)
        os.setsid()
        null = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1):
            os.dup2(null, fd)
        ready = os.fdopen(write_end, "w")

    if a.stop:
        if not a.pid_file:
            fail("--stop needs --pid-file")
        stop_server(a.pid_file)
        return 0
    if not a.root:
        fail("--root WORKSPACE is required")
    path = settings_path(a.root)
    if not os.path.isdir(a.root):
        fail(f"{a.root}: no workspace folder")
    try:
        with open(os.path.join(a.data, "GnssInfo.xml"), "rb") as f:
            catalogue = f.read()
        for name in FILES:
            if not os.path.isfile(os.path.join(a.data, name)):
                fail(f"{os.path.join(a.data, name)}: missing")
    except OSError as e:
        fail(f"{a.data}: the served files cannot be read: {e.strerror}")

    server = ThreadingHTTPServer(("127.0.0.1", a.port), Handler)
    server.daemon_threads = True
    port = server.server_address[1]
    server.base = f"http://127.0.0.1:{port}"
    server.data = a.data
    server.catalogue = catalogue

    settings = read_settings(path)
    if a.configure:
        changes = {"BaseUrl": server.base}
        if not settings.get("user") or not settings.get("password"):
            changes["User"] = settings.get("user") or DEMO_USER
            changes["Password"] = make_password()
        write_settings(path, changes)
        settings = read_settings(path)
    user, password = settings.get("user", ""), settings.get("password", "")
    if not user or not password:
        server.server_close()
        fail(f"{path}: set User and Password in [{SECTION}] (or pass --configure)")
    server.expected = f"{user}:{password}".encode("utf-8")

    ended = threading.Event()

    def end(*_):
        ended.set()

    signal.signal(signal.SIGTERM, end)
    signal.signal(signal.SIGINT, end)
    if a.pid_file:
        write_atomically(a.pid_file, f"{os.getpid()}\n")
    if a.port_file:
        write_atomically(a.port_file, f"{port}\n")
    sys.stdout.write(f"PORT {port}\n")
    sys.stdout.flush()
    if ready is not None:
        ready.write(f"PORT {port}\n")
        ready.close()

    if a.until_stdin_closes:
        def watch():
            # The raw descriptor: a buffered reader blocked here would hold its lock at exit.
            try:
                while os.read(0, 4096):
                    pass
            except OSError:
                pass
            ended.set()

        threading.Thread(target=watch, daemon=True).start()
    worker = threading.Thread(target=server.serve_forever, daemon=True)
    worker.start()
    try:
        while not ended.wait(0.5):
            pass
    finally:
        server.shutdown()
        server.server_close()
        for f in (a.port_file, a.pid_file):
            if f and os.path.exists(f):
                os.unlink(f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
