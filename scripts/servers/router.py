#!/usr/bin/env python3
"""A small routing server for the tests, speaking the isochrone API of the open routing
engine: POST /v2/isochrones/<profile> with a JSON body {"locations": [[lon, lat], ...],
"range": [v, ...], "range_type": "time"|"distance", "units": "m"} (time in seconds,
distance in metres) answers a GeoJSON FeatureCollection of Polygons, one per location and
range, with properties {"group_index": location, "value": range}. A request with a member
the routing engine does not know (at its top or in its options) is refused with HTTP 400.

The road graph is made from the shared fixtures (text/places.csv: one point per
country): each place is joined to its four nearest places, and a location to its three
nearest, by roads driven at 80 km/h. Dijkstra gives the cost of every place reached; a
place reached with cost c inside range R adds a circle (16 points) of what is left of the
range, travelled at the same speed, and the region is the convex hull of those points.

Failure modes, chosen by the profile: "slow" answers after 6 seconds, "fail" with HTTP
500, "broken" with malformed JSON, "far" with a region one of whose positions has a
longitude of 500 degrees. GET /last gives the body of the last answer (and
/lastrequest that of the last request answered), GET
/stats the number of isochrone requests answered (/stats/reset sets it to 0); each of them
also answers below the path before "/v2/isochrones/" of the requests (a test's own prefix,
"/t1/stats" for requests to "/t1/v2/isochrones/..."), counting only those. GET
/v2/health answers {"status": "ready"}. Below /private/ the server wants a login (user bob,
password s3cret; or user ann, password other) for its health page and its isochrones.

Usage: router.py PLACES_CSV PORT_FILE  (binds 127.0.0.1 on a free port, writes it)."""
import base64
import csv
import heapq
import json
import math
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SPEED = 80000.0 / 3600.0  # metres per second
EARTH = 6371008.8
PLACES = []
LOGINS = (b"bob:s3cret", b"ann:other")
# The members an isochrone request may have, and those of its options.
REQUEST_KEYS = ("locations", "range", "range_type", "units", "location_type", "attributes", "id", "intersections",
                "interval", "smoothing", "area_units", "options")
OPTION_KEYS = ("avoid_features", "avoid_borders", "avoid_countries", "vehicle_type", "profile_params",
               "avoid_polygons")
NEIGHBOURS = {}
LOCK = threading.Lock()
STATE = {"last": "", "request": "", "requests": 0}
# The same for the requests below each path prefix, so that tests running at the same time
# each count their own.
PREFIXED = {}
QUERIES = ("/lastrequest", "/last", "/stats/reset", "/stats")


def metres(a, b):
    lon1, lat1, lon2, lat2 = map(math.radians, (a[0], a[1], b[0], b[1]))
    h = math.sin((lat2 - lat1) / 2) ** 2 + math.cos(lat1) * math.cos(lat2) * math.sin((lon2 - lon1) / 2) ** 2
    return 2 * EARTH * math.asin(min(1.0, math.sqrt(h)))


def nearest(point, count, skip=None):
    d = sorted((metres(point, p), i) for i, p in enumerate(PLACES) if i != skip)
    return d[:count]


def load(path):
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            PLACES.append((float(row["X"]), float(row["Y"])))
    for i, p in enumerate(PLACES):
        NEIGHBOURS.setdefault(i, [])
        for d, j in nearest(p, 4, skip=i):
            NEIGHBOURS[i].append((j, d))
            NEIGHBOURS.setdefault(j, []).append((i, d))


def reached(location, limit):
    """(point, cost) of the location and every place within the limit (cost in metres)."""
    best = {}
    queue = []
    for d, j in nearest(location, 3):
        heapq.heappush(queue, (d, j))
    while queue:
        c, i = heapq.heappop(queue)
        if c > limit or i in best:
            continue
        best[i] = c
        for j, d in NEIGHBOURS[i]:
            if j not in best:
                heapq.heappush(queue, (c + d, j))
    return [(location, 0.0)] + [(PLACES[i], c) for i, c in best.items()]


def hull(points):
    pts = sorted(set(points))
    if len(pts) < 3:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def region(location, limit):
    points = []
    for (lon, lat), cost in reached(location, limit):
        r = limit - cost
        for k in range(16):
            a = 2 * math.pi * k / 16
            dlat = math.degrees(r * math.sin(a) / EARTH)
            # At a pole a circle's longitudes would run to infinity: they go round at most once.
            dlon = math.degrees(r * math.cos(a) / (EARTH * max(math.cos(math.radians(lat)), 1e-3)))
            points.append((round(lon + dlon, 7), round(lat + dlat, 7)))
    ring = hull(points)
    return [[list(p) for p in ring + ring[:1]]]


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, status, body, kind="application/json"):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def refused(self):
        # Below /private/ a login is wanted: user bob, password s3cret, or user ann,
        # password other (HTTP Basic). True when the request was turned away.
        if not self.path.startswith("/private/"):
            return False
        wanted = ["Basic " + base64.b64encode(login).decode("ascii") for login in LOGINS]
        if self.headers.get("Authorization", "") in wanted:
            return False
        self.send_response(401)
        self.send_header("WWW-Authenticate", 'Basic realm="router"')
        self.send_header("Content-Length", "0")
        self.end_headers()
        return True

    def do_GET(self):
        if self.path.endswith("/v2/health") and self.refused():
            return
        path, state = self.path, STATE
        for query in QUERIES:
            if path.endswith(query) and path != query and not path.endswith("/v2/health"):
                with LOCK:
                    state = PREFIXED.setdefault(path[:-len(query)], {"last": "", "request": "", "requests": 0})
                path = query
                break
        if path == "/last":
            with LOCK:
                self.send(200, state["last"])
        elif path == "/lastrequest":
            with LOCK:
                self.send(200, state["request"])
        elif path.startswith("/stats"):
            with LOCK:
                self.send(200, json.dumps({"requests": state["requests"]}))
                if path == "/stats/reset":
                    state["requests"] = 0
        elif self.path.endswith("/v2/health"):
            self.send(200, json.dumps({"status": "ready"}))
        else:
            self.send(404, json.dumps({"error": "not found"}))

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(length)
        if self.refused():
            return
        profile = self.path.rsplit("/", 1)[-1]
        if "/v2/isochrones/" not in self.path:
            self.send(404, json.dumps({"error": "not found"}))
            return
        if profile == "slow":
            time.sleep(6)
        if profile == "fail":
            self.send(500, json.dumps({"error": "the router failed"}))
            return
        if profile == "broken":
            self.send(200, '{"type": "FeatureCollection", "features": [{"geometry": ')
            return
        try:
            body = json.loads(raw)
            # As the routing engine does, a request with a key of no meaning to it is refused.
            unknown = [k for k in body if k not in REQUEST_KEYS]
            unknown += [k for k in body.get("options", {}) if k not in OPTION_KEYS]
            if unknown:
                self.send(400, json.dumps({"error": {"code": 3011, "message": "Unknown parameter '%s'." % unknown[0]}}))
                return
            locations = body["locations"]
            ranges = [float(v) for v in body["range"]]
            kind = body.get("range_type", "time")
            locations = [(float(x), float(y)) for x, y in locations]
        except (ValueError, KeyError, TypeError, AttributeError):
            sys.stderr.write("bad request: %r\n" % raw)
            self.send(400, json.dumps({"error": "bad request"}))
            return
        features = []
        for g, loc in enumerate(locations):
            for v in ranges:
                limit = v * SPEED if kind == "time" else v
                features.append({"type": "Feature",
                                 "properties": {"group_index": g, "value": v},
                                 "geometry": {"type": "Polygon", "coordinates": region(tuple(loc), limit)}})
        if profile == "far" and features:
            # A region reaching a place that is on no earth: a longitude of 500 degrees.
            features[0]["geometry"]["coordinates"][0][1] = [500.0, 47.0]
        answer = json.dumps({"type": "FeatureCollection", "features": features})
        prefix = self.path.split("/v2/isochrones/", 1)[0]
        with LOCK:
            for state in (STATE, PREFIXED.setdefault(prefix, {"last": "", "request": "", "requests": 0})):
                state["last"] = answer
                state["request"] = raw.decode("utf-8")
                state["requests"] += 1
        self.send(200, answer)


def main():
    load(sys.argv[1])
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    with open(sys.argv[2] + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    import os
    os.replace(sys.argv[2] + ".tmp", sys.argv[2])
    server.serve_forever()


if __name__ == "__main__":
    main()
