#!/usr/bin/env bash
# suite_cpu.sh BUILD JOBS [ctest args...]: runs BUILD's tests (ctest -j JOBS) with the test
# servers of this checkout and says the CPU seconds (user+sys) each part took: the servers'
# start, each server while the tests ran, and the ctest run with every process it started.
#
# The parts are counted in cgroup v1 cpuacct groups of their own (root only; a process
# stays in its group when it forks itself away, so the daemons are counted too). Each
# server's own share comes from /proc/PID/stat of the processes of the servers' group
# when the tests are done: its time and that of the children it has waited for.
# Run it pinned like the suite, e.g. `taskset -c 4-7 scripts/suite_cpu.sh build/asan 2`.
set -uo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "$1")"
jobs="$2"
shift 2
acct=/sys/fs/cgroup/cpuacct
[[ -w "$acct" ]] || { echo "suite_cpu: $acct is not writable (root and cgroup v1 cpuacct)" >&2; exit 2; }
run_dir="$(mktemp -d /tmp/cv-suite-cpu.XXXXXX)"
chmod 711 "$run_dir"
export CV_PG_STATE="$run_dir/pg.env"
export CV_SERVERS_DIR="$(mktemp -d "$run_dir/servers.XXXXXX")"
export CV_SERVERS_STATE="$CV_SERVERS_DIR.env"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
group="cv-suite-cpu-$$"
servers="$acct/$group-servers"
tests="$acct/$group-tests"
mkdir "$servers" "$tests"
cleanup() {
  (echo "$BASHPID" > "$servers/cgroup.procs"
   ./scripts/test_servers.sh stop; ./scripts/pg_test_server.sh stop) > /dev/null 2>&1
  # A group is removed once nothing runs in it; what it had goes back to the root group.
  for g in "$servers" "$tests"; do
    while read -r pid; do echo "$pid" > "$acct/cgroup.procs" 2>/dev/null; done < "$g/cgroup.procs"
    rmdir "$g" 2>/dev/null || true
  done
  rm -rf "$run_dir"
}
trap cleanup EXIT
seconds() { awk '{ printf "%.1f", $1 / 1e9 }' "$1/cpuacct.usage"; }
tick="$(getconf CLK_TCK)"

(echo "$BASHPID" > "$servers/cgroup.procs"
 ./scripts/pg_test_server.sh start && ./scripts/test_servers.sh start) > "$run_dir/start.log" 2>&1 ||
  { cat "$run_dir/start.log"; exit 1; }
started="$(seconds "$servers")"
# shellcheck disable=SC1090
source "$CV_PG_STATE"
# shellcheck disable=SC1090
source "$CV_SERVERS_STATE"
unset DBUS_SESSION_BUS_ADDRESS
wall="$SECONDS"
(echo "$BASHPID" > "$tests/cgroup.procs"
 exec ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 "$@") > "$run_dir/ctest.log" 2>&1
rc=$?
wall="$((SECONDS - wall))"
tail -n 4 "$run_dir/ctest.log"
grep -E '^\s+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess)' "$run_dir/ctest.log" || true

echo "CPU seconds (user+sys):"
printf '  %-34s %8s\n' "servers' start" "$started"
printf '  %-34s %8s\n' "servers while the tests ran" \
  "$(awk -v a="$(seconds "$servers")" -v b="$started" 'BEGIN { printf "%.1f", a - b }')"
printf '  %-34s %8s   (%d s wall)\n' "ctest and its processes" "$(seconds "$tests")" "$wall"
echo "Each server process (own + waited-for children, whole life):"
while read -r pid; do
  [[ -r "/proc/$pid/stat" ]] || continue
  # Fields after the command's closing parenthesis: utime is the 12th, cstime the 15th.
  comm="$(sed -E 's/^[0-9]+ \((.*)\) .*/\1/' "/proc/$pid/stat")"
  args="$(tr '\0' ' ' < "/proc/$pid/cmdline" | cut -c1-60)"
  sed -E 's/^.*\) //' "/proc/$pid/stat" |
    awk -v t="$tick" -v c="$comm" -v p="$pid" -v a="$args" \
      '{ printf "  %-16s %7d %8.1f  %s\n", c, p, ($12 + $13 + $14 + $15) / t, a }'
done < "$servers/cgroup.procs" | sort -k3 -n -r
exit "$rc"
