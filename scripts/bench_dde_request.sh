#!/bin/sh
# DDERequest$ round trips between two launcher processes on a session bus of the bench's
# own: one launcher serves (the System topic), the other runs COUNT lines of
#   s = DDERequest$(c, "Version")
# The client's figure is its run with the requests less its run with as many lines of the
# same assignment from a local expression (s = Str$(950)), so that reading and running the
# lines is left out. Run in turns; the best of each is printed as round trips per second,
# beside the local lines' rate.
#
#   sh scripts/bench_dde_request.sh [build/release]   (CV_BENCH_COUNT, CV_BENCH_CPUS)
set -eu
BUILD=${1:-build/release}
CPUS=${CV_BENCH_CPUS:-0-1}
COUNT=${CV_BENCH_COUNT:-10000}
TURNS=${CV_BENCH_TURNS:-3}
HERE=$(cd "$(dirname "$0")/.." && pwd)
WORK=$(mktemp -d)
export CV_SERVERS_DIR="$WORK/servers"
SLEEPER=""
SERVER=""
cleanup() {
  [ -n "$SLEEPER" ] && kill "$SLEEPER" 2>/dev/null || true
  [ -n "$SERVER" ] && wait "$SERVER" 2>/dev/null || true
  bash "$HERE/scripts/servers/dbus.sh" stop >/dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT
eval "$(bash "$HERE/scripts/servers/dbus.sh" start)"
export DBUS_SESSION_BUS_ADDRESS="$CV_TEST_DBUS_ADDRESS"
export HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
ZODAVOZI="$BUILD/bin/zodavozi"
# The serving launcher reads a pipe that a sleeping writer keeps open.
mkfifo "$WORK/in"
sleep 100000 > "$WORK/in" &
SLEEPER=$!
taskset -c "$CPUS" "$ZODAVOZI" < "$WORK/in" > "$WORK/server.txt" 2>&1 &
SERVER=$!
sleep 1
lines() {
  echo 'Dim c As Integer'
  echo 'Dim s As String'
  echo 'c = DDEInitiate("Corvane", "System")'
  i=0
  while [ "$i" -lt "$COUNT" ]; do
    echo "$1"
    i=$((i + 1))
  done
  echo 'Print "last=" + s'
}
lines 's = DDERequest$(c, "Version")' > "$WORK/requests.txt"
lines 's = Str$(950)' > "$WORK/local.txt"
seconds() {
  s=$(date +%s.%N)
  out=$(taskset -c "$CPUS" "$ZODAVOZI" < "$1" 2>&1)
  e=$(date +%s.%N)
  [ "$out" = "last=950" ] || { echo "unexpected output: $out" >&2; exit 1; }
  echo "$e - $s" | bc
}
best_requests=""
best_local=""
turn=0
while [ "$turn" -lt "$TURNS" ]; do
  r=$(seconds "$WORK/requests.txt")
  l=$(seconds "$WORK/local.txt")
  if [ -z "$best_requests" ] || [ "$(echo "$r < $best_requests" | bc)" = 1 ]; then best_requests=$r; fi
  if [ -z "$best_local" ] || [ "$(echo "$l < $best_local" | bc)" = 1 ]; then best_local=$l; fi
  turn=$((turn + 1))
done
extra=$(echo "$best_requests - $best_local" | bc -l)
echo "requests run: ${best_requests}s, local lines run: ${best_local}s ($COUNT lines each)"
echo "DDERequest\$ round trips per second: $(echo "$COUNT / $extra" | bc)"
echo "whole request lines per second: $(echo "$COUNT / $best_requests" | bc), local lines per second: $(echo "$COUNT / $best_local" | bc)"
