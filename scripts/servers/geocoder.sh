#!/usr/bin/env bash
# The test geocoder (geocoder.py) on 127.0.0.1, a free port: start|stop. Its files live
# under "$CV_SERVERS_DIR/geocoder"; start prints the export line of its address.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dir="${CV_SERVERS_DIR:?CV_SERVERS_DIR is not set}/geocoder"
fixtures="${CV_FIXTURES:-$here/../../../shared/fixtures}"
case "${1:-}" in
  start)
    mkdir -p "$dir"
    rm -f "$dir/port"
    nohup python3 "$here/geocoder.py" "$fixtures/text/places.csv" "$dir/port" > "$dir/log" 2>&1 &
    echo $! > "$dir/pid"
    for _ in $(seq 1 100); do
      [ -s "$dir/port" ] && break
      sleep 0.1
    done
    if [ ! -s "$dir/port" ]; then
      echo "the geocoder did not start: $(cat "$dir/log")" >&2
      exit 1
    fi
    echo "export CV_GEOCODER_URL=http://127.0.0.1:$(cat "$dir/port")"
    ;;
  stop)
    if [ -f "$dir/pid" ]; then kill "$(cat "$dir/pid")" 2>/dev/null || true; fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
