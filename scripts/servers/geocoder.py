#!/usr/bin/env python3
"""A small geocoder for the tests, speaking the search API of the open geocoder most GIS
tools support: GET /search with q=... or the structured street, city, county, state,
country and postalcode parameters, format=jsonv2, limit=N, addressdetails=1; the answer
is a JSON array of places (lat, lon as texts, display_name, importance, address{...}).

It answers from a places table built from the shared fixtures (text/places.csv: one
point per country) and a small table of streets. Failure modes, chosen by the query:
a text containing "slowanswer" is answered after 6 seconds, "servererror" with HTTP 500,
"brokenjson" with malformed JSON, "toomany" with more results than asked. GET /stats
gives the number of searches answered so far (and /stats/reset sets it to 0). GET /status
answers like the open geocoder's status page (format=json: status 0, message, software and
data versions; below /slowstatus/ after 6 seconds). Below /private/ the server wants a login (user bob, password s3cret; or user ann,
password other).

Usage: geocoder.py PLACES_CSV PORT_FILE  (binds 127.0.0.1 on a free port, writes it)."""
import base64
import csv
import json
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

STREETS = [
    # house number, road, city, county, state, postcode, lat, lon
    ("1600", "Pennsylvania Avenue NW", "Washington", "District of Columbia", "DC", "20500", 38.8976763, -77.0365298),
    ("350", "Fifth Avenue", "New York", "New York County", "NY", "10118", 40.7484405, -73.9856644),
    ("1", "Main Street", "Holtsville", "Suffolk County", "NY", "00501", 40.8153760, -73.0451190),
    ("1", "Main Street", "Springfield", "Sangamon County", "IL", "62701", 39.8017, -89.6437),
    ("1", "Main Street", "Springfield", "Hampden County", "MA", "01103", 42.1015, -72.5898),
    ("1", "Main Street", "Springfield", "Greene County", "MO", "65806", 37.2090, -93.2923),
    ("200", "Lake Street", "Pinebluff", "Moore County", "NC", "000123456", 35.1096, -79.4686),
]

PLACES = []
LOGINS = (b"bob:s3cret", b"ann:other")
STATUS = {"status": 0, "message": "OK", "data_updated": "2026-12-01T00:00:00+00:00",
          "software_version": "4.4.0", "database_version": "4.4.0"}
LOCK = threading.Lock()
SEARCHES = [0]


def load_places(path):
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            PLACES.append((row["name"], float(row["Y"]), float(row["X"]), row["code"]))


def place_result(name, lat, lon, code, rank):
    return {
        "place_id": int(code) * 10 + 1,
        "lat": "%.7f" % lat,
        "lon": "%.7f" % lon,
        "category": "boundary",
        "type": "administrative",
        "place_rank": 4,
        "importance": round(0.9 - 0.01 * rank, 4),
        "addresstype": "country",
        "name": name,
        "display_name": name,
        "address": {"country": name, "country_code": code},
    }


def street_result(s, rank):
    number, road, city, county, state, postcode, lat, lon = s
    return {
        "place_id": 900000 + rank,
        "lat": "%.7f" % lat,
        "lon": "%.7f" % lon,
        "category": "building",
        "type": "house",
        "place_rank": 30,
        "importance": round(0.5 - 0.01 * rank, 4),
        "addresstype": "building",
        "name": "",
        "display_name": "%s, %s, %s, %s, %s, %s, United States" % (number, road, city, county, state, postcode),
        "address": {"house_number": number, "road": road, "city": city, "county": county, "state": state,
                    "postcode": postcode, "country": "United States", "country_code": "us"},
    }


def search(params):
    # A free-form text is looked up by its first part (the place's name).
    q = params.get("q", "").split(",")[0].strip().lower()
    street = params.get("street", "").strip().lower()
    city = params.get("city", "").strip().lower()
    state = params.get("state", "").strip().lower()
    postcode = params.get("postalcode", "").strip().lower()
    country = params.get("country", "").strip().lower()
    results = []
    if street or postcode or (city and not q):
        for s in STREETS:
            number, road, scity, county, sstate, spost, lat, lon = s
            full = ("%s %s" % (number, road)).lower()
            if street and street != full and street not in full:
                continue
            if city and city != scity.lower():
                continue
            if state and state != sstate.lower():
                continue
            if postcode and postcode != spost.lower():
                continue
            results.append(street_result(s, len(results)))
    text = q or city or country
    # A place's name is looked for when no street or postal code narrowed the search.
    if text and not results and not (street or postcode):
        exact = [p for p in PLACES if p[0].lower() == text]
        part = [p for p in PLACES if text in p[0].lower() and p[0].lower() != text]
        for p in exact + part:
            results.append(place_result(p[0], p[1], p[2], p[3], len(results)))
    return results


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="application/json"):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        # Head and body in one write: two small writes would wait on the client's
        # delayed acknowledgement.
        self._headers_buffer.append(b"\r\n" + data)
        self.flush_headers()

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/stats":
            self.send_body(200, json.dumps({"searches": SEARCHES[0]}))
            return
        if url.path == "/stats/reset":
            with LOCK:
                SEARCHES[0] = 0
            self.send_body(200, "{}")
            return
        path = url.path
        if path.startswith("/private/"):
            # A server that wants a login: user bob, password s3cret, or user ann, password
            # other (HTTP Basic).
            wanted = ["Basic " + base64.b64encode(login).decode() for login in LOGINS]
            if self.headers.get("Authorization") not in wanted:
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="geocoder"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            path = path[len("/private"):]
        if path.rstrip("/") == "/slowstatus/status":
            time.sleep(6)
            self.send_body(200, json.dumps(STATUS))
            return
        if path.rstrip("/") == "/status":
            self.send_body(200, json.dumps(STATUS))
            return
        if path.rstrip("/") != "/search":
            self.send_body(404, json.dumps({"error": "not found"}))
            return
        params = {k: v[-1] for k, v in urllib.parse.parse_qs(url.query).items()}
        with LOCK:
            SEARCHES[0] += 1
        everything = " ".join(params.values()).lower()
        if "slowanswer" in everything:
            time.sleep(6)
            self.send_body(200, "[]")
            return
        if "servererror" in everything:
            self.send_body(500, "<html><body>Internal Server Error</body></html>", "text/html")
            return
        if "brokenjson" in everything:
            self.send_body(200, '[{"lat": "1.0", "lon": ')
            return
        if params.get("format", "jsonv2") not in ("json", "jsonv2"):
            self.send_body(400, json.dumps({"error": "format"}))
            return
        try:
            limit = max(1, min(50, int(params.get("limit", "10"))))
        except ValueError:
            limit = 10
        if "toomany" in everything:
            results = [place_result(p[0], p[1], p[2], p[3], i) for i, p in enumerate(PLACES[: limit + 5])]
        else:
            results = search(params)[:limit]
        if params.get("addressdetails", "0") != "1":
            for r in results:
                r.pop("address", None)
        self.send_body(200, json.dumps(results))


def main():
    load_places(sys.argv[1])
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with open(sys.argv[2] + ".new", "w") as f:
        f.write(str(server.server_address[1]))
    import os
    os.rename(sys.argv[2] + ".new", sys.argv[2])
    server.serve_forever()


if __name__ == "__main__":
    main()
