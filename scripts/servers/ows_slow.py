#!/usr/bin/env python3
"""A slow door to a map server, for the tests that stop a fetch while it runs.

Usage: ows_slow.py UPSTREAM PORTFILE [CHUNK_BYTES [PAUSE_MS]]

Listens on 127.0.0.1 at a free port (written to PORTFILE once listening). Each GET is asked
of UPSTREAM (the path and query appended to its address) and its answer handed on with its
length, CHUNK_BYTES at a time with PAUSE_MS between two pieces (4096 bytes and 100 ms by
default: about 40 KB a second), so that a client's fetch of a few hundred kilobytes lasts
seconds on any machine. A client that goes away ends its answer.

A POST (a WFS transaction) is never handed on nor answered: it is held until its client
goes away (at most two minutes), as a server that does not answer holds it. GET /held
answers how many are held, so that a test stops the save once it waits on the server.
"""
import http.server
import sys
import threading
import time
import urllib.parse

import loopback_server

UPSTREAM = sys.argv[1]
PORTFILE = sys.argv[2]
CHUNK = int(sys.argv[3]) if len(sys.argv) > 3 else 4096
PAUSE = (int(sys.argv[4]) if len(sys.argv) > 4 else 100) / 1000.0

up = urllib.parse.urlsplit(UPSTREAM)
held = 0  # POSTs held unanswered
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):  # quiet
        pass

    def do_POST(self):
        global held
        length = int(self.headers.get("Content-Length", "0") or "0")
        self.rfile.read(length)
        with lock:
            held += 1
        try:
            self.connection.settimeout(120)
            while self.connection.recv(4096):
                pass  # a client sends nothing more; its leaving ends the wait
        except OSError:
            pass
        finally:
            with lock:
                held -= 1
        self.close_connection = True

    def do_GET(self):
        if self.path == "/held":
            with lock:
                body = str(held).encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        path, _, query = self.path.partition("?")
        url = urllib.parse.urlunsplit((up.scheme, up.netloc, path, query, ""))
        status, kind, body = loopback_server.fetch(url)
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            for at in range(0, len(body), CHUNK):
                if at:
                    time.sleep(PAUSE)
                self.wfile.write(body[at:at + CHUNK])
                self.wfile.flush()
        except OSError:
            pass  # the client went away


if __name__ == "__main__":
    loopback_server.serve(Handler, PORTFILE)
