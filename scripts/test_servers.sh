#!/usr/bin/env bash
# Starts or stops every test server of scripts/servers/ (besides PostgreSQL, which has its
# own script): usage `test_servers.sh start|stop`.
#
# Each scripts/servers/<name>.sh takes start|stop, keeps its files under
# "$CV_SERVERS_DIR/<name>" (made by start, removed by stop) and, on start, prints on its
# standard output the `export NAME=value` lines its tests need. start collects them into
# the state file "$CV_SERVERS_STATE", which the caller sources. A server that cannot start
# fails the whole start: its tests would fail anyway, and saying so early is clearer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export CV_SERVERS_DIR="${CV_SERVERS_DIR:-/tmp/cv-servers-$(id -u)}"
state="${CV_SERVERS_STATE:-$CV_SERVERS_DIR.env}"
shopt -s nullglob
scripts=("$here"/servers/*.sh)
case "${1:-}" in
  start)
    mkdir -p "$CV_SERVERS_DIR"
    : > "$state"
    for s in "${scripts[@]}"; do
      echo "starting $(basename "$s" .sh)" >&2
      if ! bash "$s" start >> "$state"; then
        echo "test server $(basename "$s" .sh) did not start" >&2
        exit 1
      fi
    done
    echo "export CV_SERVERS_DIR='$CV_SERVERS_DIR'" >> "$state"
    ;;
  stop)
    for ((i = ${#scripts[@]} - 1; i >= 0; i--)); do
      bash "${scripts[$i]}" stop || true
    done
    rm -f "$state"
    rmdir "$CV_SERVERS_DIR" 2>/dev/null || true
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
