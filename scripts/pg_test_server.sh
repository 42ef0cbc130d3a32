#!/usr/bin/env bash
# A PostgreSQL cluster of the tests' own: pg_test_server.sh start | stop | env
#
# start  initialises a cluster in a fresh temporary folder, run by an unprivileged user
#        (initdb refuses root: as root the system user cvpgtest is made once and used),
#        listening on a free loopback port only (its socket in that folder), with password
#        logins; creates the database cvtest with PostGIS and cvtest_plain without it, and
#        writes the settings the tests read to the state file, as shell exports.
# stop   stops that cluster and removes its folder.
# env    prints the exports of a running cluster (`eval "$(scripts/pg_test_server.sh env)"`).
#
# The state file is $CV_PG_STATE. Without it, start makes a fresh one (mktemp) and says its
# name, and stop and env refuse: each caller names the cluster it started, so two runs on
# one machine (two checkouts, two test.sh) never stop each other's. stop touches only the
# cluster its state file names. The password is generated per cluster and stays in the
# state file (mode 600) and the environment of the tests.
set -euo pipefail
state="${CV_PG_STATE:-}"
if [[ -z "$state" ]]; then
  case "${1:-}" in
    start) state="$(mktemp /tmp/cv-pg-test.XXXXXX.env)" ;;
    stop | env)
      echo "pg_test_server: set CV_PG_STATE to the state file its start wrote" >&2
      exit 2
      ;;
  esac
fi
bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
runas() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u cvpgtest -- "$@"; else "$@"; fi
}

stop() {
  [[ -f "$state" ]] || return 0
  # Only what the state file names: a cluster of another run whose settings the caller's
  # environment holds is not ours to stop.
  unset CV_PG_DATA
  # shellcheck disable=SC1090
  source "$state"
  if [[ -n "${CV_PG_DATA:-}" && -d "$CV_PG_DATA" ]]; then
    runas "$bindir/pg_ctl" -D "$CV_PG_DATA" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$(dirname "$CV_PG_DATA")"
  fi
  rm -f "$state"
}

start() {
  [[ -x "$bindir/initdb" ]] || { echo "pg_test_server: no PostgreSQL server installed" >&2; exit 1; }
  stop
  if [[ $(id -u) -eq 0 ]] && ! id cvpgtest >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin cvpgtest
  fi
  local root port password
  root="$(mktemp -d /tmp/cv-pg-test.XXXXXX)"
  chmod 755 "$root"
  [[ $(id -u) -eq 0 ]] && chown cvpgtest "$root"
  port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
  password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
  printf '%s\n' "$password" > "$root/pw"
  [[ $(id -u) -eq 0 ]] && chown cvpgtest "$root/pw"
  runas "$bindir/initdb" -D "$root/data" -U cvtest --pwfile="$root/pw" -A scram-sha-256 \
    -E UTF8 --locale=C.UTF-8 >"$root/initdb.log" 2>&1 || { cat "$root/initdb.log" >&2; exit 1; }
  rm -f "$root/pw"
  runas "$bindir/pg_ctl" -D "$root/data" -l "$root/server.log" -w \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $root -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start >/dev/null || { cat "$root/server.log" >&2; exit 1; }
  # The ODBC driver manager's files for the tests' processes: the system's, with the
  # PostgreSQL driver's global logs off. Debian's odbcinst.ini turns its CommLog on, and the
  # driver then writes /tmp/psqlodbc_<program>_<user><pid>.log for every test process.
  mkdir -p "$root/odbc"
  if [[ -f /etc/odbcinst.ini ]]; then
    sed -E 's/^[[:space:]]*(CommLog|Debug)[[:space:]]*=.*/\1=0/I' /etc/odbcinst.ini > "$root/odbc/odbcinst.ini"
  else
    : > "$root/odbc/odbcinst.ini"
  fi
  if [[ -f /etc/odbc.ini ]]; then cp /etc/odbc.ini "$root/odbc/odbc.ini"; else : > "$root/odbc/odbc.ini"; fi
  umask 077
  cat > "$state" <<ENV
export CV_PG_HOST=127.0.0.1
export CV_PG_PORT=$port
export CV_PG_DATABASE=cvtest
export CV_PG_PLAIN_DATABASE=cvtest_plain
export CV_PG_USER=cvtest
export CV_PG_PASSWORD=$password
export CV_PG_DATA=$root/data
export ODBCSYSINI=$root/odbc
ENV
  export PGPASSWORD="$password"
  local psql=("$bindir/psql" -h 127.0.0.1 -p "$port" -U cvtest -v ON_ERROR_STOP=1 -q)
  "${psql[@]}" -d postgres -c "CREATE DATABASE cvtest" -c "CREATE DATABASE cvtest_plain"
  "${psql[@]}" -d cvtest -c "CREATE EXTENSION postgis"
  echo "pg_test_server: PostgreSQL on 127.0.0.1:$port (settings in $state)"
  [[ -n "${CV_PG_STATE:-}" ]] || echo "pg_test_server: stop it with CV_PG_STATE=$state $0 stop"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  env) cat "$state" ;;
  *) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
