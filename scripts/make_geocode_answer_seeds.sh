#!/usr/bin/env bash
# Seeds of the geocoder answer reader's fuzz corpus (fuzz/corpus/geocode_answer/seed-*):
# answers of the test geocoder (scripts/servers/geocoder.sh, started here on its own
# folder), each behind one byte, the number of candidates asked.
# Usage: scripts/make_geocode_answer_seeds.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
corpus="$here/../fuzz/corpus/geocode_answer"
export CV_SERVERS_DIR="$(mktemp -d)"
trap 'bash "$here/servers/geocoder.sh" stop; rm -rf "$CV_SERVERS_DIR"' EXIT
eval "$(bash "$here/servers/geocoder.sh" start)"
mkdir -p "$corpus"
rm -f "$corpus"/seed-*
seed() {  # name, limit byte (octal escape), query
  { printf "$2"; curl -s "$CV_GEOCODER_URL/search?format=jsonv2&addressdetails=1&$3"; } > "$corpus/seed-$1"
}
seed place '\002' 'limit=2&q=Canada'
seed places '\005' 'limit=5&q=Guinea'
seed street '\003' 'limit=3&street=1%20Main%20Street&city=Springfield'
seed postal '\001' 'limit=1&postalcode=00501&country=USA'
seed none '\002' 'limit=2&q=Atlantis'
seed toomany '\003' 'limit=3&q=toomany'
seed broken '\002' 'limit=2&q=brokenjson'
seed nodetails '\000' 'limit=2&q=Chile&addressdetails=0'
