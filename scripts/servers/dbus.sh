#!/usr/bin/env bash
# A session bus of the tests' own (never the user's): `dbus.sh start|stop`. start runs
# dbus-daemon --session in "$CV_SERVERS_DIR/dbus" and prints the export line of its address;
# its service folder is "$CV_SERVERS_DIR/dbus/data/dbus-1/services", the XDG data folder the
# daemon was started with, where the registration of the automation server writes.
set -euo pipefail
dir="${CV_SERVERS_DIR:?CV_SERVERS_DIR is not set}/dbus"
case "${1:-}" in
  start)
    mkdir -p "$dir/data/dbus-1/services"
    rm -f "$dir/address" "$dir/pid"
    # The daemon forks itself away and prints its address and process id.
    XDG_DATA_HOME="$dir/data" dbus-daemon --session --fork --print-address=3 --print-pid=4 \
      3>"$dir/address" 4>"$dir/pid"
    for _ in $(seq 50); do
      [[ -s "$dir/address" && -s "$dir/pid" ]] && break
      sleep 0.1
    done
    address="$(head -n1 "$dir/address")"
    [[ -n "$address" ]] || { echo "dbus-daemon printed no address" >&2; exit 1; }
    echo "export CV_TEST_DBUS_ADDRESS='$address'"
    echo "export CV_TEST_DBUS_DATA='$dir/data'"
    ;;
  stop)
    if [[ -s "$dir/pid" ]]; then
      kill "$(head -n1 "$dir/pid")" 2>/dev/null || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
