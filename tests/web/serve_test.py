#!/usr/bin/env python3
"""serve_test.py -- the page's server (scripts/serve-web.py) as ./play --web
runs it: what it serves of its folder and what it refuses, its command line
and port, a crowd of connections at once and the ones that never send their
request, each run on a free port of 127.0.0.1.

usage: serve_test.py [unittest options]
"""
import errno
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "serve-web.py")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start(folder, port=None, args=None, env_port=None):
    env = dict(os.environ)
    env.pop("ANIM_WEB_PORT", None)
    if env_port is not None:
        env["ANIM_WEB_PORT"] = env_port
    elif port is not None:
        env["ANIM_WEB_PORT"] = str(port)
    command = [sys.executable, SERVER] + (args if args is not None else [folder])
    return subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def address_line(process, seconds=10):
    """The line the server prints once it listens."""
    ready, _, _ = select.select([process.stdout], [], [], seconds)
    if not ready:
        raise AssertionError("the server printed no address")
    return process.stdout.readline()


def stop(process):
    process.kill()
    process.wait()
    _, err = process.communicate()
    return err


def everything(s):
    """All that comes on s until the server closes it."""
    answer = b""
    while True:
        block = s.recv(1 << 16)
        if not block:
            return answer
        answer += block


def ask(port, request, seconds=5):
    """The raw answer to a raw request: (status, headers, body)."""
    with socket.create_connection(("127.0.0.1", port), timeout=seconds) as s:
        s.sendall(request)
        answer = everything(s)
    head, _, body = answer.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1]) if lines[0] else 0
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return status, headers, body


def get(port, path, method="GET"):
    return ask(port, f"{method} {path} HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n".encode("latin-1"))


class Serving(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        top = cls.temp.name
        cls.folder = os.path.join(top, "web")
        os.makedirs(os.path.join(cls.folder, "samples", "anim1"))
        files = {"index.html": b"<!doctype html>the page\n", "page.js": b"// the page's code\n",
                 "anim.wasm": b"\0asm", "samples/anim1/RBALL0.img": bytes(range(256)) * 4}
        for name, data in files.items():
            with open(os.path.join(cls.folder, name), "wb") as f:
                f.write(data)
        cls.files = files
        with open(os.path.join(top, "secret"), "w") as f:
            f.write("outside the folder\n")
        os.symlink(os.path.join(top, "secret"), os.path.join(cls.folder, "out"))
        os.symlink(top, os.path.join(cls.folder, "up"))
        os.symlink("page.js", os.path.join(cls.folder, "inside.js"))
        os.mkfifo(os.path.join(cls.folder, "pipe"))
        cls.port = free_port()
        cls.server = start(cls.folder, cls.port)
        cls.address = address_line(cls.server)

    @classmethod
    def tearDownClass(cls):
        err = stop(cls.server)
        cls.temp.cleanup()
        if err:
            raise AssertionError(f"the server said on standard error: {err}")

    def test_the_address_names_the_port_asked_for(self):
        self.assertIn(f"http://127.0.0.1:{self.port}/", self.address)

    def test_the_folders_plain_files_are_served(self):
        cases = [("/", "index.html", "text/html"), ("/?program=anim2", "index.html", "text/html"),
                 ("/index.html", "index.html", "text/html"), ("/page.js", "page.js", "text/javascript"),
                 ("/anim.wasm", "anim.wasm", "application/wasm"),
                 ("/samples/anim1/RBALL0.img", "samples/anim1/RBALL0.img", ""),
                 ("/samples/anim1/%52BALL0.img", "samples/anim1/RBALL0.img", ""),
                 ("/inside.js", "page.js", "text/javascript")]
        for path, name, kind in cases:
            with self.subTest(path=path):
                status, headers, body = get(self.port, path)
                self.assertEqual(status, 200)
                self.assertEqual(body, self.files[name])
                self.assertTrue(headers.get("content-type", "").startswith(kind), headers)
                self.assertEqual(headers.get("cache-control"), "no-cache")
        status, headers, body = get(self.port, "/page.js", "HEAD")
        self.assertEqual((status, body), (200, b""))
        self.assertEqual(headers.get("content-length"), str(len(self.files["page.js"])))

    def test_what_is_not_a_plain_file_of_the_folder_is_not_found(self):
        for path in ["/missing.js", "/../secret", "/%2e%2e/secret", "/samples/../../secret", "/samples/",
                     "/samples", "/samples/anim1/", "/out", "/up/secret", "/pipe",
                     "/%2Fetc%2Fpasswd", "//etc/passwd"]:
            with self.subTest(path=path):
                status, _, body = get(self.port, path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"outside the folder", body)
                self.assertNotIn(b"RBALL0", body)

    def test_a_request_that_is_no_path_is_bad(self):
        for request in [b"GET /.%00./etc/passwd HTTP/1.0\r\n\r\n", b"GET /%ff HTTP/1.0\r\n\r\n",
                        b"GET index.html HTTP/1.0\r\n\r\n", b"HELLO\r\n\r\n", b"GET / HTTP/9\r\n\r\n",
                        b"GET /\0 HTTP/1.0\r\n\r\n"]:
            with self.subTest(request=request):
                status, _, _ = ask(self.port, request)
                self.assertEqual(status, 400)


def server_threads(process):
    return len(os.listdir(f"/proc/{process.pid}/task"))


def until(condition, what, seconds):
    """Waits for condition(); seconds only bounds a server that never gets there."""
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            raise AssertionError(f"{what} (waited {seconds} s)")
        time.sleep(0.05)


def closed_by_server(s):
    """Whether the server has closed s: nothing more will come on it."""
    try:
        ready, _, _ = select.select([s], [], [], 0)
        if not ready:
            return False
        while True:
            block = s.recv(65536)
            if not block:
                return True
    except BlockingIOError:
        return False
    except OSError as error:
        return error.errno in (errno.ECONNRESET, errno.EPIPE)


class Crowds(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.addCleanup(self.temp.cleanup)
        self.page = bytes(range(256)) * 256
        with open(os.path.join(self.temp.name, "anim.wasm"), "wb") as f:
            f.write(self.page)
        self.server = start(self.temp.name, free_port())
        self.port = int(address_line(self.server).split("http://127.0.0.1:")[1].split("/")[0])
        self.sockets = []

    def tearDown(self):
        for s in self.sockets:
            s.close()
        os.kill(self.server.pid, signal.SIGCONT)
        err = stop(self.server)
        self.assertEqual(err, "", "the server said on standard error")

    def connect(self, count):
        for _ in range(count):
            s = socket.socket()
            s.setblocking(False)
            s.connect_ex(("127.0.0.1", self.port))
            self.sockets.append(s)
        return self.sockets[-count:]

    def test_a_burst_of_200_is_queued_while_the_server_is_busy(self):
        with open("/proc/sys/net/core/somaxconn") as f:
            if int(f.read()) < 200:
                self.skipTest("net.core.somaxconn keeps every listen queue below 200 here")
        # A stopped server takes no connection: all that is open then waits
        # in the kernel's queue, or for its second SYN a second later.
        os.kill(self.server.pid, signal.SIGSTOP)
        crowd = self.connect(200)

        def connected():
            _, ready, _ = select.select([], crowd, [], 0)
            return len(ready) == len(crowd) and all(s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0 for s in crowd)
        until(connected, "not all 200 connections were queued while the server was stopped", 15)
        for s in crowd:
            s.setblocking(True)
            s.sendall(b"GET /anim.wasm HTTP/1.0\r\n\r\n")
        os.kill(self.server.pid, signal.SIGCONT)
        for n, s in enumerate(crowd):
            s.settimeout(30)
            head, _, body = everything(s).partition(b"\r\n\r\n")
            self.assertTrue(head.startswith(b"HTTP/1.0 200"), f"connection {n}: {head[:40]!r}")
            self.assertEqual(body, self.page, f"connection {n}: the file came incomplete")

    def test_idle_and_half_sent_connections_are_dropped(self):
        idle = self.connect(100)
        half = self.connect(100)
        until(lambda: all(s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0 and select.select([], [s], [], 0)[1]
                          for s in idle + half), "the connections did not open", 15)
        for s in half:
            s.send(b"GET /anim.wasm HTTP/1.0\r\nHost: 127.0.0.1\r\n")
        # One that sends a byte now and then, never the end of its request.
        dribbler = self.connect(1)[0]
        until(lambda: select.select([], [dribbler], [], 0)[1], "the dribbling connection did not open", 15)
        until(lambda: server_threads(self.server) > 150, "the server did not take the connections", 30)
        # Meanwhile the server answers, and a request that comes in parts
        # within the time given is no idle one.
        status, _, body = get(self.port, "/anim.wasm")
        self.assertEqual((status, body), (200, self.page), "an answer while 200 connections wait")
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as slow:
            for part in [b"GET /anim.wasm", b" HTTP/1.0\r\n", b"Host: 127.0.0.1\r\n", b"\r\n"]:
                slow.sendall(part)
                time.sleep(0.3)
                dribbler.send(b"X")
            answer = everything(slow)
            self.assertTrue(answer.startswith(b"HTTP/1.0 200"), f"a request sent in parts: {answer[:40]!r}")

        def dribbled_and_closed():
            try:
                dribbler.send(b"X")
            except OSError:
                pass
            return closed_by_server(dribbler)
        until(dribbled_and_closed, "a connection that sends a byte now and then is never dropped", 60)
        until(lambda: all(closed_by_server(s) for s in idle), "idle connections are never dropped", 60)
        until(lambda: all(closed_by_server(s) for s in half), "connections with half a request are never dropped", 60)
        until(lambda: server_threads(self.server) < 10, "the dropped connections' threads go on", 30)


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.addCleanup(self.temp.cleanup)
        self.folder = self.temp.name
        with open(os.path.join(self.folder, "index.html"), "w") as f:
            f.write("the page\n")

    def refused(self, why, **start_args):
        process = start(self.folder, **start_args)
        try:
            out, err = process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            stop(process)
            raise AssertionError(f"{why}: the server started")
        self.assertEqual(process.returncode, 2, why)
        self.assertEqual(out, "", why)
        self.assertEqual(len(err.splitlines()), 1, f"{why}: {err}")
        self.assertTrue(err.startswith("serve-web.py: "), err)
        return err

    def test_a_bad_port_or_folder_is_one_line_and_status_2(self):
        for value in ["abc", "99999", "0", "-1", "80.5", " 8000", "８０００"]:
            with self.subTest(port=value):
                self.assertIn("ANIM_WEB_PORT", self.refused(value, env_port=value))
        missing = os.path.join(self.folder, "no such folder")
        a_file = os.path.join(self.folder, "index.html")
        for why, args, words in [("no folder", [], "usage"), ("an empty folder name", [""], "usage"),
                                 ("too many arguments", [self.folder, "?program=anim1", "more"], "usage"),
                                 ("a folder that is not there", [missing], "no such folder"),
                                 ("a file for the folder", [a_file], "not a folder")]:
            with self.subTest(why=why):
                self.assertIn(words, self.refused(why, args=args))

    def test_a_taken_port_is_left_for_another_with_a_note(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen(1)
            port = taken.getsockname()[1]
            process = start(self.folder, port)
            try:
                line = address_line(process)
                moved = int(line.split("http://127.0.0.1:")[1].split("/")[0])
                self.assertNotEqual(moved, port)
                self.assertEqual(get(moved, "/")[0], 200)
            finally:
                err = stop(process)
        self.assertEqual(err.splitlines(), [f"serve-web.py: port {port} is taken; serving on {moved} instead"])


if __name__ == "__main__":
    unittest.main()
