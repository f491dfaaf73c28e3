#!/usr/bin/env python3
"""serve_bench.py -- the page's server (scripts/serve-web.py) under a crowd:
200 clients that download the module at once, the time until the last has
it all, and 200 connections that never send a request, the time until the
server has dropped them and the threads it held meanwhile.

usage: serve_bench.py WEB_DIR   (bench/run gives it the build's web/)
"""
import os
import select
import socket
import subprocess
import sys
import threading
import time

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "serve-web.py")
CLIENTS = 200


def row(what, figure, goal=""):
    print(f"{what:<46} {figure:<34} {goal}")


def spread(values):
    v = sorted(values)
    return f"{v[len(v) // 2] * 1000:.1f} / {v[min(len(v) - 1, len(v) * 99 // 100)] * 1000:.1f} / {v[-1] * 1000:.1f} ms"


def download(port, path, start, times, index):
    start.wait()
    t0 = time.monotonic()
    size = 0
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
            s.sendall(f"GET {path} HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n".encode())
            while True:
                block = s.recv(1 << 16)
                if not block:
                    break
                size += len(block)
    except OSError:
        size = -1  # counted as incomplete
    times[index] = (time.monotonic() - t0, size)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: serve_bench.py WEB_DIR")
    folder = sys.argv[1]
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    env = dict(os.environ, ANIM_WEB_PORT=str(port))
    server = subprocess.Popen([sys.executable, SERVER, folder], env=env, stdout=subprocess.PIPE, text=True)
    try:
        server.stdout.readline()
        size = os.path.getsize(os.path.join(folder, "anim.wasm"))
        print(f"{'the page server (serve-web.py)':<46} {'p50 / p99 / max':<34} goal")
        for round_ in range(3):
            start = threading.Barrier(CLIENTS + 1)
            times = [None] * CLIENTS
            threads = [threading.Thread(target=download, args=(port, "/anim.wasm", start, times, i)) for i in range(CLIENTS)]
            for t in threads:
                t.start()
            t0 = time.monotonic()
            start.wait()
            for t in threads:
                t.join()
            whole = time.monotonic() - t0
            complete = sum(1 for t in times if t and t[1] > size)
            row(f"{CLIENTS} downloads of anim.wasm at once, round {round_ + 1}", spread([t[0] for t in times]),
                "max <= 500 ms")
            row(f"  all done after / complete answers", f"{whole * 1000:.1f} ms / {complete} of {CLIENTS}")

        idle = []
        for _ in range(CLIENTS):
            idle.append(socket.create_connection(("127.0.0.1", port)))
        t0 = time.monotonic()
        peak = 0
        open_ = set(idle)
        while open_ and time.monotonic() - t0 < 60:
            peak = max(peak, len(os.listdir(f"/proc/{server.pid}/task")))
            ready, _, _ = select.select(list(open_), [], [], 0.05)
            for s in ready:
                try:
                    if s.recv(1) == b"":
                        open_.discard(s)
                except OSError:
                    open_.discard(s)
        row(f"{CLIENTS} idle connections: all dropped after", f"{time.monotonic() - t0:.2f} s", "the timeout, 10 s")
        row("  the server's threads meanwhile, at most", f"{peak}")
        time.sleep(0.5)
        row("  and after", f"{len(os.listdir(f'/proc/{server.pid}/task'))}")
        for s in idle:
            s.close()
    finally:
        server.kill()
        server.wait()


main()
