#!/usr/bin/env python3
"""serve_test.py -- the page's server (scripts/serve-web.py) as ./play --web
runs it: what it serves of its folder and what it refuses, its command line
and port, each run on a free port of 127.0.0.1.

usage: serve_test.py [unittest options]
"""
import os
import select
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


def ask(port, request, seconds=5):
    """The raw answer to a raw request: (status, headers, body)."""
    with socket.create_connection(("127.0.0.1", port), timeout=seconds) as s:
        s.sendall(request)
        answer = b""
        while True:
            block = s.recv(65536)
            if not block:
                break
            answer += block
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
