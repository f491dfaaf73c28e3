#!/usr/bin/env python3
"""serve-web.py -- serves the browser version's folder on 127.0.0.1 and
prints the page's address: serve-web.py FOLDER [QUERY].

Port 8000, or any free one when that is taken (ANIM_WEB_PORT picks another).
"""
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def end_headers(self):
        # Every load gets the build as it is now.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    folder = sys.argv[1]
    query = sys.argv[2] if len(sys.argv) > 2 else ""
    handler = functools.partial(Handler, directory=folder)
    wanted = int(os.environ.get("ANIM_WEB_PORT", "8000"))
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", wanted), handler)
    except OSError:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(f"Serving the browser version at http://127.0.0.1:{server.server_port}/{query}  (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


main()
