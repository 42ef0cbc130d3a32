"""Serving a test door on loopback: a threaded HTTP server at a free port of 127.0.0.1,
its port written to a file once it listens (whole: written aside and moved in), so that
whoever starts it can wait for the file and read the port."""
import http.server
import os
import socketserver
import urllib.error
import urllib.request


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(handler, portfile):
    server = Server(("127.0.0.1", 0), handler)
    with open(portfile + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(portfile + ".tmp", portfile)
    server.serve_forever()


def fetch(request, opener=None):
    """Asks a server on behalf of a client: (status, content type, body), a server's refusal
    with its own status and text, a server out of reach as 502."""
    try:
        with (opener.open if opener else urllib.request.urlopen)(request, timeout=60) as answer:
            return answer.status, answer.headers.get("Content-Type", "text/xml"), answer.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers.get("Content-Type", "text/plain"), e.read()
    except OSError as e:
        return 502, "text/plain", str(e).encode()
