#!/usr/bin/env bash
# Installs what is missing, then builds and tests two ways; exits non-zero on any failure.
#  1. build/asan: Debug with AddressSanitizer and UndefinedBehaviorSanitizer (gcc); every
#     test with ctest, the replay of every fuzz corpus included.
#  2. build/release: Release (optimised; link-time optimisation is left to ./run.sh's
#     product build); every test again, as some faults show only in optimised code.
#  3. Only with CV_TEST_FUZZ=1: build/fuzz, the fuzz targets built with clang, libFuzzer and
#     both sanitizers, each run once over every input of its corpus. (The sanitizer build
#     already replays every corpus; this third compile of the whole core is left out of the
#     default run to keep it within the time of a small CI machine.)
# scripts/fuzz.sh runs a longer fuzzing session of one target.
#
# Each test program (one per folder of core/tests) runs in a few shards, one process each;
# a failed shard's output is shown whole. The times of each build and test run are said
# at the end.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
asan="${CV_TEST_BUILD_DIR:-build/asan}"
release="${CV_RELEASE_BUILD_DIR:-build/release}"
fuzz="${CV_FUZZ_BUILD_DIR:-build/fuzz}"
jobs="$(nproc)"
# Both trees are made once and thrown away: their components are compiled in unity batches
# (cmake/unity_alone.cmake lists the files that stay alone). 0 compiles every file alone.
unity="${CV_UNITY_BATCH:-16}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# The PostgreSQL server the server tests talk to: a cluster of our own on a loopback port,
# stopped again however the run ends.
./scripts/pg_test_server.sh start
# The other servers (scripts/servers/: the display, the session bus, the map servers ...)
# likewise, each in its own temporary folder.
export CV_SERVERS_DIR="${CV_SERVERS_DIR:-$(mktemp -d /tmp/cv-servers.XXXXXX)}"
export CV_SERVERS_STATE="$CV_SERVERS_DIR.env"
trap './scripts/test_servers.sh stop; ./scripts/pg_test_server.sh stop' EXIT
./scripts/test_servers.sh start
# shellcheck disable=SC1091
source "${CV_PG_STATE:-/tmp/cv-pg-test.env}"
# shellcheck disable=SC1091
source "$CV_SERVERS_STATE"
# No test talks to the session bus of whoever runs them: the tests that need a bus name theirs.
unset DBUS_SESSION_BUS_ADDRESS

step() { printf '\n==== %s (%d s since the start)\n' "$*" "$SECONDS"; }
failed=()
times=()
# Configures and builds one tree, then runs its tests; a failure is remembered and the
# next tree still runs, so one run shows every build type's result.
build_and_test() {
  local name="$1" dir="$2" start="$SECONDS" built
  shift 2
  if ! cmake -S . -B "$dir" -G Ninja "$@" || ! cmake --build "$dir" -j "$jobs"; then
    failed+=("$name build")
    times+=("$(printf '%-10s build failed after %4d s' "$name" $((SECONDS - start)))")
    return
  fi
  built="$SECONDS"
  step "$name: built in $((built - start)) s; its tests"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 || failed+=("$name tests")
  times+=("$(printf '%-10s build %4d s, tests %4d s' "$name" $((built - start)) $((SECONDS - built)))")
}

step "Debug build with AddressSanitizer and UndefinedBehaviorSanitizer ($asan)"
build_and_test "sanitizer" "$asan" -DCMAKE_BUILD_TYPE=Debug -DCV_SANITIZE=ON -DCV_BUILD_TESTS=ON \
  -DCV_UNITY_BATCH="$unity"

step "Release build ($release)"
# Optimised as the product is, without link-time optimisation: linking the core's two
# libraries that way costs a second compile of the whole core, more than a small CI machine
# has time for. ./run.sh builds the product with it.
build_and_test "release" "$release" -DCMAKE_BUILD_TYPE=Release -DCV_BUILD_TESTS=ON -DCV_LTO=OFF \
  -DCV_UNITY_BATCH="$unity"

if [[ "${CV_TEST_FUZZ:-0}" == 1 ]]; then
  step "Fuzz targets with libFuzzer ($fuzz): every corpus replayed"
  CC=clang CXX=clang++ build_and_test "fuzz" "$fuzz" -DCMAKE_BUILD_TYPE=Debug -DCV_FUZZ=ON \
    -DCV_BUILD_TESTS=OFF
fi

step "Times on $jobs cores"
printf '  %s\n' "${times[@]}"
if ((${#failed[@]})); then
  step "FAILED: ${failed[*]}"
  exit 1
fi
step "Every build passed its tests"
