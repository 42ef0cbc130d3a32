"""Serving a test door on loopback: a threaded HTTP server at a free port of 127.0.0.1,
its port written to a file once it listens (whole: written aside and moved in), so that
whoever starts it can wait for the file and read the port."""
import http.server
import os
import socketserver


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(handler, portfile):
    server = Server(("127.0.0.1", 0), handler)
    with open(portfile + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(portfile + ".tmp", portfile)
    server.serve_forever()
