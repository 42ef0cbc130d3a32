#!/usr/bin/env bash
# Two test PostgreSQL clusters of scripts/pg_test_server.sh side by side, each named by its
# own state file (as two test runs on one machine have them): both answer, and stopping one
# leaves the other answering. A start without CV_PG_STATE makes a state file of its own,
# and a stop without it refuses rather than guess whose cluster to stop.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/cv-pg-apart.XXXXXX)"
first="$work/first.env"
second="$work/second.env"
third=""
cleanup() {
  CV_PG_STATE="$first" "$here/pg_test_server.sh" stop || true
  CV_PG_STATE="$second" "$here/pg_test_server.sh" stop || true
  [[ -n "$third" ]] && { CV_PG_STATE="$third" "$here/pg_test_server.sh" stop || true; }
  rm -rf "$work"
}
trap cleanup EXIT
bindir="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
fail() { echo "FAILED: $*" >&2; exit 1; }
# Whether the cluster a state file names answers a query.
answers() (
  unset CV_PG_HOST CV_PG_PORT CV_PG_USER CV_PG_PASSWORD CV_PG_DATABASE
  # shellcheck disable=SC1090
  source "$1"
  PGPASSWORD="$CV_PG_PASSWORD" PGCONNECT_TIMEOUT=5 "$bindir/psql" -h "$CV_PG_HOST" -p "$CV_PG_PORT" \
    -U "$CV_PG_USER" -d "$CV_PG_DATABASE" -At -c "SELECT 41 + 1" 2>/dev/null | grep -qx 42
)

CV_PG_STATE="$first" "$here/pg_test_server.sh" start
# The second start runs with the first's settings in its environment, as a nested run of
# test.sh would have them.
(
  # shellcheck disable=SC1090
  source "$first"
  CV_PG_STATE="$second" "$here/pg_test_server.sh" start
)
answers "$first" || fail "the first cluster does not answer beside the second"
answers "$second" || fail "the second cluster does not answer"
[[ "$(grep CV_PG_PORT= "$first")" != "$(grep CV_PG_PORT= "$second")" ]] || fail "both clusters on one port"

# A stop run from the first's environment but naming the second stops the second alone.
(
  # shellcheck disable=SC1090
  source "$first"
  CV_PG_STATE="$second" "$here/pg_test_server.sh" stop
)
[[ ! -e "$second" ]] || fail "the second state file is still there after its stop"
answers "$first" || fail "stopping the second cluster stopped the first"

# Without a state file: start makes one of its own and names it; stop and env refuse.
out="$(env -u CV_PG_STATE "$here/pg_test_server.sh" start)"
third="$(sed -n 's/.*(settings in \(.*\))$/\1/p' <<<"$out")"
[[ -f "$third" && "$third" != "$first" ]] || fail "a start without CV_PG_STATE named no state file of its own: $out"
answers "$third" || fail "the cluster of the made state file does not answer"
if env -u CV_PG_STATE "$here/pg_test_server.sh" stop 2>/dev/null; then
  fail "a stop without CV_PG_STATE did not refuse"
fi
answers "$first" || fail "a stop without CV_PG_STATE stopped the first cluster"
answers "$third" || fail "a stop without CV_PG_STATE stopped the third cluster"
echo "two clusters apart: each stop left the others answering"
