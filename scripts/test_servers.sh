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
# Without CV_SERVERS_DIR, start makes a fresh folder (mktemp) and says its name, and stop
# refuses: each caller stops only the servers it started, never another run's.
if [[ -z "${CV_SERVERS_DIR:-}" ]]; then
  case "${1:-}" in
    start)
      CV_SERVERS_DIR="$(mktemp -d /tmp/cv-servers.XXXXXX)"
      echo "test_servers: the servers' files in $CV_SERVERS_DIR (stop them with CV_SERVERS_DIR=$CV_SERVERS_DIR $0 stop)" >&2
      ;;
    stop)
      echo "test_servers: set CV_SERVERS_DIR to the folder its start made" >&2
      exit 2
      ;;
  esac
fi
export CV_SERVERS_DIR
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
