#!/usr/bin/env bash
# Loopback map servers for the WMS and WFS tests: QGIS Server's development server and
# MapServer behind lighttpd, both on 127.0.0.1 with free ports, serving the same
# fixture tables (countries, places, states) as GeoPackage files made by ogr2ogr.
# Usage: ows.sh start|stop. start prints CV_QGIS_SERVER_URL, CV_QGIS_SLOW_URL and CV_MAPSERVER_URL.
# WMS 1.1.1 and 1.3.0 and WFS are on in both; on QGIS the layer "edits" takes WFS-T.
# CV_QGIS_SLOW_URL is the QGIS server behind a slow door (ows_slow.py: its answers handed on
# 4 KB each tenth of a second), for the tests that stop a fetch while it runs.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fixtures="${CV_FIXTURES:-/work/shared/fixtures}"
dir="${CV_SERVERS_DIR:?CV_SERVERS_DIR is not set}/ows"

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

wait_for() {  # url
  for _ in $(seq 1 100); do
    if curl -sf -o /dev/null "$1"; then return 0; fi
    sleep 0.2
  done
  echo "ows: no answer from $1" >&2
  return 1
}

stop_pid() {  # pid file
  if [ -f "$1" ]; then
    local pid
    pid="$(cat "$1")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$1"
  fi
}

start() {
  mkdir -p "$dir/data" "$dir/www" "$dir/home"
  for t in world/countries world/places us/states; do
    name="$(basename "$t")"
    ogr2ogr -f GPKG -t_srs EPSG:4326 -nln "$name" -nlt PROMOTE_TO_MULTI -overwrite \
      "$dir/data/$name.gpkg" "$fixtures/$t.tab" >&2
  done
  # The layers that take transactions (ows_project.py), each a copy of the places.
  for name in edits edits_refused edits_renamed edits_texts edits_proxied; do
    ogr2ogr -f GPKG -nln "$name" -overwrite "$dir/data/$name.gpkg" "$dir/data/places.gpkg" places >&2
  done
  local qport mport
  qport="$(free_port)"
  mport="$(free_port)"
  python3 "$here/ows_project.py" "$dir/data" "$dir/data/corvane.qgs" "$dir/data/corvane.map" \
    "http://127.0.0.1:$mport/cgi-bin/mapserv?MAP=$dir/data/corvane.map&"
  # The server alone holds nothing of this script's output (a caller reading it would wait).
  (cd "$dir/home" && HOME="$dir/home" QT_QPA_PLATFORM=offscreen QGIS_SERVER_LOG_LEVEL=2 \
     QGIS_SERVER_LOG_STDERR=1 QGIS_PROJECT_FILE="$dir/data/corvane.qgs" \
     exec setsid qgis_mapserver -l 0 "127.0.0.1:$qport") </dev/null >"$dir/qgis.log" 2>&1 &
  echo $! >"$dir/qgis.pid"

  # MapServer as one FastCGI process that lighttpd starts and keeps, not a CGI program per
  # request: a request's start (its libraries, GDAL's drivers, PROJ) cost more than its
  # answer, about 80 CPU ms a request against 10 to 20 ms so.
  cat >"$dir/lighttpd.conf" <<CONF
server.document-root = "$dir/www"
server.bind = "127.0.0.1"
server.port = $mport
server.pid-file = "$dir/lighttpd.pid"
server.errorlog = "$dir/lighttpd.log"
server.modules = ("mod_fastcgi", "mod_setenv")
setenv.add-environment = ("MAPSERVER_CONFIG_FILE" => "$dir/data/mapserver.conf", "MS_MAPFILE" => "$dir/data/corvane.map")
fastcgi.server = ("/cgi-bin/mapserv" => ((
  "bin-path" => "/usr/lib/cgi-bin/mapserv",
  "socket" => "$dir/mapserv.socket",
  "check-local" => "disable",
  "max-procs" => 1,
  "bin-environment" => ("MAPSERVER_CONFIG_FILE" => "$dir/data/mapserver.conf", "MS_MAPFILE" => "$dir/data/corvane.map")
)))
CONF
  cat >"$dir/data/mapserver.conf" <<CONF
CONFIG
  ENV
    MS_MAP_PATTERN "^$dir/data/"
    MS_MAPFILE "$dir/data/corvane.map"
  END
END
CONF
  lighttpd -f "$dir/lighttpd.conf" </dev/null >&2

  local qurl="http://127.0.0.1:$qport/ows/?MAP=$dir/data/corvane.qgs"
  local murl="http://127.0.0.1:$mport/cgi-bin/mapserv?MAP=$dir/data/corvane.map"
  wait_for "$qurl&SERVICE=WMS&REQUEST=GetCapabilities&VERSION=1.3.0"
  wait_for "$murl&SERVICE=WMS&REQUEST=GetCapabilities&VERSION=1.3.0"
  rm -f "$dir/slow.port"
  python3 "$here/ows_slow.py" "http://127.0.0.1:$qport/" "$dir/slow.port" </dev/null >"$dir/slow.log" 2>&1 &
  echo $! >"$dir/slow.pid"
  for _ in $(seq 1 100); do [ -s "$dir/slow.port" ] && break; sleep 0.1; done
  if [ ! -s "$dir/slow.port" ]; then
    echo "ows: the slow door did not start: $(cat "$dir/slow.log")" >&2
    return 1
  fi
  echo "export CV_QGIS_SERVER_URL='$qurl'"
  echo "export CV_QGIS_SLOW_URL='http://127.0.0.1:$(cat "$dir/slow.port")/ows/?MAP=$dir/data/corvane.qgs'"
  echo "export CV_MAPSERVER_URL='$murl'"
}

stop() {
  stop_pid "$dir/slow.pid"
  stop_pid "$dir/qgis.pid"
  # lighttpd leaves the FastCGI processes it started running when it stops: they are
  # stopped after it (before, it would start them again).
  local backends=""
  [ -f "$dir/lighttpd.pid" ] && backends="$(pgrep -P "$(cat "$dir/lighttpd.pid")" || true)"
  stop_pid "$dir/lighttpd.pid"
  for pid in $backends; do
    echo "$pid" >"$dir/backend.pid"
    stop_pid "$dir/backend.pid"
  done
  rm -rf "$dir"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
