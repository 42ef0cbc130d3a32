#!/bin/sh
# ExportMap of the US counties at 800 x 600, 100 times from an automation client in another
# process (bench/bench_automation_export.py over python3-dbus), against Save Window of the
# same map at the same size run 100 times in one launcher process. Both load the same
# workspace first; the launcher's figure is its run with the 100 saves less its run with
# none (start-up and workspace alike), the client's the time of its loop. Run in turns;
# the best of each is printed as images per second, with their ratio.
#
#   sh scripts/bench_automation_export.sh [build/release]  (one core: CV_BENCH_CPUS)
set -eu
BUILD=${1:-build/release}
CPUS=${CV_BENCH_CPUS:-0-1}
COUNT=${CV_BENCH_COUNT:-100}
HERE=$(cd "$(dirname "$0")/.." && pwd)
FIX=${CV_FIXTURES:-$(cd "$HERE/../shared/fixtures" 2>/dev/null && pwd || (cd "$HERE/../../shared/fixtures" && pwd))}
WORK=$(mktemp -d)
export CV_SERVERS_DIR="$WORK/servers"
trap 'bash "$HERE/scripts/servers/dbus.sh" stop >/dev/null 2>&1; rm -rf "$WORK"' EXIT
eval "$(bash "$HERE/scripts/servers/dbus.sh" start)"
export DBUS_SESSION_BUS_ADDRESS="$CV_TEST_DBUS_ADDRESS"
export HOME="$WORK" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
ZODAVOZI="$BUILD/bin/zodavozi"
printf '!Workspace\n!Version 950\n!Charset WindowsLatin1\nOpen Table "%s/us/counties.tab" As counties\nMap From counties\n' \
  "$FIX" > "$WORK/counties.wor"
# The statements of the launcher's runs: the workspace, then n saves at 800 x 600 pixels.
saves() {
  echo "Run Application \"$WORK/counties.wor\""
  i=0
  while [ "$i" -lt "$1" ]; do
    echo "Save Window FrontWindow() As \"$WORK/out/save$i.png\" Type \"PNG\" Width 8.333333 Height 6.25 Units \"in\" Resolution 96"
    i=$((i + 1))
  done
}
mkdir -p "$WORK/out"
saves "$COUNT" > "$WORK/saves.txt"
saves 0 > "$WORK/none.txt"
seconds() {
  s=$(date +%s.%N)
  taskset -c "$CPUS" "$ZODAVOZI" < "$1" > /dev/null
  e=$(date +%s.%N)
  echo "$e - $s" | bc
}
launcher() {
  full=$(seconds "$WORK/saves.txt")
  base=$(seconds "$WORK/none.txt")
  echo "$full - $base" | bc
}
client() {
  taskset -c "$CPUS" "$ZODAVOZI" -Automation > "$WORK/server.txt" 2>&1 &
  server=$!
  t=$(taskset -c "$CPUS" /usr/bin/python3 "$HERE/bench/bench_automation_export.py" "$WORK/counties.wor" "$WORK/out" "$COUNT")
  wait "$server"
  echo "$t"
}
best_client=""; best_launcher=""
for round in 1 2 3; do
  c=$(client); l=$(launcher)
  echo "round $round: ExportMap ${c} s, Save Window ${l} s for $COUNT images"
  if [ -z "$best_client" ] || [ "$(echo "$c < $best_client" | bc)" = 1 ]; then best_client=$c; fi
  if [ -z "$best_launcher" ] || [ "$(echo "$l < $best_launcher" | bc)" = 1 ]; then best_launcher=$l; fi
done
identify -format '%m %w %h\n' "$WORK/out/export0.png" "$WORK/out/save0.png"
ours=$(echo "scale=2; $COUNT / $best_client" | bc)
theirs=$(echo "scale=2; $COUNT / $best_launcher" | bc)
echo "best: ExportMap $ours images/s, Save Window $theirs images/s, ratio $(echo "scale=2; $ours / $theirs" | bc)"
