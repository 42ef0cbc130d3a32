#!/usr/bin/env python3
"""A small HTTP proxy on loopback, for the tests that check which exchanges go through one.

Usage: http_proxy.py PORTFILE LOGFILE [oversized]

Listens on 127.0.0.1 at a free port (written to PORTFILE once listening). Each request,
asked of it as a proxy is (the full address in the request line), is handed on to its
server and the answer handed back; a line "METHOD address" is added to LOGFILE for each.
With "oversized", a POST is not handed on: it is answered with an XML text of 64 MiB and a
byte more (its length not announced, the end of the answer being the end of the
connection), past the largest answer a client should take.
"""
import http.server
import sys
import threading
import urllib.request

import loopback_server

PORTFILE = sys.argv[1]
LOGFILE = sys.argv[2]
OVERSIZED = len(sys.argv) > 3 and sys.argv[3] == "oversized"
MOST = 64 << 20

lock = threading.Lock()
direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):  # quiet
        pass

    def note(self):
        with lock, open(LOGFILE, "a") as f:
            f.write(f"{self.command} {self.path}\n")

    def pass_on(self, body):
        request = urllib.request.Request(self.path, data=body, method=self.command)
        for name in ("Content-Type", "Accept", "Authorization"):
            if self.headers.get(name):
                request.add_header(name, self.headers[name])
        status, kind, text = loopback_server.fetch(request, direct)
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(text)))
        self.end_headers()
        self.wfile.write(text)

    def do_GET(self):
        self.note()
        self.pass_on(None)

    def do_POST(self):
        self.note()
        body = self.rfile.read(int(self.headers.get("Content-Length", "0") or "0"))
        if not OVERSIZED:
            self.pass_on(body)
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.end_headers()
        piece = b"<!--" + b"x" * ((1 << 20) - 7) + b"-->"
        try:
            self.wfile.write(b"<?xml version=\"1.0\"?>\n")
            for _ in range(MOST // len(piece) + 1):
                self.wfile.write(piece)
        except OSError:
            pass  # the client stopped reading


if __name__ == "__main__":
    loopback_server.serve(Handler, PORTFILE)
