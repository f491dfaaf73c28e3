#!/usr/bin/env python3
"""serve-web.py -- serves the browser version's folder on 127.0.0.1 and
prints the page's address: serve-web.py FOLDER [QUERY].

Port 8000, or ANIM_WEB_PORT (1 to 65535); when that one is taken, any free
one, with a note that says so.  Only the folder's own plain files are
served: "/" is its index.html, a folder is never listed, and a link that
leads out of the folder is as good as no file.  A request that is not a
path gets 400, a path that is not such a file 404.  What is wrong with the
command line or the environment is one line on standard error, status 2.

A page's first load is a burst of connections at once, and a page of many
players a bigger one: the listen queue takes hundreds without making any
wait for the kernel's second try.  A connection has REQUEST_SECONDS from
the moment it is taken to send its request, however it sends it (at once,
a byte at a time, or not at all), and each part of the answer may wait as
long for the client to take it; past that it is dropped, and its thread
ends with it.
"""
import errno
import http.server
import io
import mimetypes
import os
import stat
import sys
import time
import urllib.parse

NAME = "serve-web.py"
DEFAULT_PORT = 8000
# The kernel keeps at most net.core.somaxconn of these.
LISTEN_QUEUE = 1024
REQUEST_SECONDS = 10
TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
         ".css": "text/css; charset=utf-8", ".wasm": "application/wasm", ".png": "image/png"}


class DeadlineReader(io.RawIOBase):
    """A connection's bytes up to a deadline on the monotonic clock: a read
    past it is a timeout, however little each read before it brought."""

    def __init__(self, connection, deadline):
        super().__init__()
        self.connection = connection
        self.deadline = deadline

    def readable(self):
        return True

    def readinto(self, buffer):
        left = self.deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("the request took too long")
        self.connection.settimeout(left)
        return self.connection.recv_into(buffer)


def refuse(message):
    print(f"{NAME}: {message}", file=sys.stderr, flush=True)
    sys.exit(2)


class Handler(http.server.BaseHTTPRequestHandler):
    root = ""  # the folder's real path, set before serving
    # A request too garbled to tell its version still gets a status line.
    default_request_version = "HTTP/1.0"
    error_message_format = "%(code)d %(message)s\n"
    error_content_type = "text/plain; charset=utf-8"
    # Each write of the answer waits this long at most.
    timeout = REQUEST_SECONDS

    def setup(self):
        super().setup()
        self.rfile.close()
        self.rfile = io.BufferedReader(DeadlineReader(self.connection, time.monotonic() + REQUEST_SECONDS))

    def parse_request(self):
        parsed = super().parse_request()
        # The request is in: the answer's writes have their own timeout.
        self.connection.settimeout(self.timeout)
        return parsed

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def answer(self, with_body):
        try:
            status, path = self.find()
        except Exception:  # whatever the request holds, never a traceback
            status, path = 400, None
        if path is None:
            self.refuse(status, with_body)
            return
        try:
            fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
        except OSError:
            self.refuse(404, with_body)
            return
        with os.fdopen(fd, "rb") as file:
            info = os.fstat(file.fileno())
            if not stat.S_ISREG(info.st_mode):
                self.refuse(404, with_body)
                return
            self.send_response(200)
            extension = os.path.splitext(path)[1].lower()
            kind = TYPES.get(extension) or mimetypes.guess_type(path)[0] or "application/octet-stream"
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(info.st_size))
            self.end_headers()
            if with_body:
                while True:
                    block = file.read(1 << 16)
                    if not block:
                        break
                    self.wfile.write(block)

    def find(self):
        """(status, real path of the file to send) or (status, None)."""
        raw = self.path.split("?", 1)[0].split("#", 1)[0]
        if not raw.startswith("/"):
            return 400, None
        path = urllib.parse.unquote(raw, errors="strict")
        if "\0" in path:
            return 400, None
        parts = [part for part in path.split("/") if part not in ("", ".")]
        if ".." in parts:
            return 404, None
        if path.endswith("/"):
            # A folder is never listed; the top one is the page.
            if parts:
                return 404, None
            parts = ["index.html"]
        real = os.path.realpath(os.path.join(self.root, *parts))
        if os.path.commonpath([self.root, real]) != self.root or not os.path.isfile(real):
            return 404, None
        return 200, real

    def refuse(self, status, with_body):
        body = f"{status} {'Bad request' if status == 400 else 'Not found'}\n".encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def end_headers(self):
        # Every load gets the build as it is now.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = LISTEN_QUEUE

    def handle_error(self, request, client_address):
        # A client that goes away mid-answer is no news.
        pass


def wanted_port():
    text = os.environ.get("ANIM_WEB_PORT", "")
    if text == "":
        return DEFAULT_PORT
    if not (text.isascii() and text.isdigit()) or not 1 <= int(text) <= 65535:
        refuse(f"ANIM_WEB_PORT={text!r} is not a port number (1 to 65535)")
    return int(text)


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[1] == "":
        refuse("usage: serve-web.py FOLDER [QUERY]")
    folder = sys.argv[1]
    query = sys.argv[2] if len(sys.argv) > 2 else ""
    if not os.path.isdir(folder):
        refuse(f"{folder}: {'not a folder' if os.path.exists(folder) else 'no such folder'}")
    if not os.access(folder, os.R_OK | os.X_OK):
        refuse(f"{folder}: cannot be read")
    Handler.root = os.path.realpath(folder)
    port = wanted_port()
    try:
        server = Server(("127.0.0.1", port), Handler)
    except OSError as error:
        if error.errno not in (errno.EADDRINUSE, errno.EACCES):
            print(f"{NAME}: cannot serve on 127.0.0.1:{port}: {error.strerror}", file=sys.stderr, flush=True)
            sys.exit(1)
        server = Server(("127.0.0.1", 0), Handler)
        why = "is taken" if error.errno == errno.EADDRINUSE else "is not ours to use"
        print(f"{NAME}: port {port} {why}; serving on {server.server_port} instead", file=sys.stderr, flush=True)
    print(f"Serving the browser version at http://127.0.0.1:{server.server_port}/{query}  (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


main()
