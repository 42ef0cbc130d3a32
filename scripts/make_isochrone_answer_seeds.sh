#!/usr/bin/env bash
# Seeds of the isochrone answer reader's fuzz corpus (fuzz/corpus/isochrone_answer/seed-*):
# answers of the test router (scripts/servers/router.sh, started here on its own folder),
# each behind two bytes, the number of locations and of bands asked (the bands' ranges are
# 600, 1200, ... as the target sends them).
# Usage: scripts/make_isochrone_answer_seeds.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
corpus="$here/../fuzz/corpus/isochrone_answer"
export CV_SERVERS_DIR="$(mktemp -d)"
trap 'bash "$here/servers/router.sh" stop; rm -rf "$CV_SERVERS_DIR"' EXIT
eval "$(bash "$here/servers/router.sh" start)"
mkdir -p "$corpus"
rm -f "$corpus"/seed-*
seed() {  # name, counts (octal escapes), profile, request body
  { printf "$2"; curl -s -H 'Content-Type: application/json' -d "$4" "$CV_ROUTER_URL/v2/isochrones/$3"; } \
    > "$corpus/seed-$1"
}
seed time '\001\001' driving-car '{"locations":[[-105.0,39.7]],"range":[600],"range_type":"time"}'
seed bands '\001\003' driving-car '{"locations":[[2.35,48.85]],"range":[600,1200,1800],"range_type":"time"}'
seed points '\002\002' driving-car \
  '{"locations":[[13.4,52.5],[-3.7,40.4]],"range":[600,1200],"range_type":"distance","units":"m"}'
seed broken '\001\001' broken '{"locations":[[0,0]],"range":[600],"range_type":"time"}'
seed fail '\001\001' fail '{"locations":[[0,0]],"range":[600],"range_type":"time"}'
