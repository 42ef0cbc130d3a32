#!/usr/bin/env bash
# Installs what is missing, then builds and tests two ways; exits non-zero on any failure.
#  1. build/asan: Debug with AddressSanitizer and UndefinedBehaviorSanitizer (gcc); every
#     test with ctest, the replay of every fuzz corpus included.
#  2. build/release: the Release tree ./run.sh builds (the options of
#     scripts/release_options.sh: optimised, the same unity batches, no link-time
#     optimisation), with the tests and with every header of the tree compiled alone
#     (cmake/header_check.cmake), built beside the first tree at the lowest priority; then
#     every test again, as some faults show only in optimised code. Then examples/world-tour.sh, with that tree's launcher, from a copy of the
#     checkout's tracked files with nothing beside it (scripts/check_fresh_clone_tour.sh).
#  3. Only with CV_TEST_FUZZ=1: build/fuzz, the fuzz targets built with clang, libFuzzer and
#     both sanitizers, each run once over every input of its corpus. (The sanitizer build
#     already replays every corpus; this third compile of the whole core is left out of the
#     default run to keep it within the time of a small CI machine.)
# At the end the fixtures (CV_FIXTURES_DIR, default ../shared/fixtures) and the sample data
# (examples/data) must be byte for byte what they were at the start: no test writes into them.
# scripts/fuzz.sh runs a longer fuzzing session of one target.
#
# The servers the tests talk to keep their state in a temporary folder of this run's own,
# so two runs on one machine never stop each other's servers.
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
# Two test shards at a time for each core: a shard spends much of its time waiting (on the
# programs it launches, on the display and its window manager, on the servers), and a
# second shard works meanwhile. On 2 cores one shard per core left them idle 40% of the
# time (/proc/stat over a Release run) and the Release tests took 363 s; two per core
# took 252 s. The display's shards still run one at a time (their RESOURCE_LOCK), and
# the others at a lower priority (cmake/corvane.cmake says why). The sanitizer tree's shards
# keep their cores busy already and its desktop tests, slowed by the sanitizers, then lost
# typed lines for want of CPU: it runs one shard per core.
release_test_jobs="${CV_TEST_JOBS:-$((jobs * 2))}"
sanitizer_test_jobs="${CV_TEST_JOBS:-$jobs}"
# Both trees are made once and thrown away: their components are compiled in unity batches
# (cmake/unity_alone.cmake lists the files kept out of them, which scripts/unity_groups.py
# puts in groups of their own). 0 compiles every file alone.
# The Release tree takes the same number from scripts/release_options.sh.
# The sanitizer tree keeps 16 too: its components interchange, servers and queries took
# 113.2 CPU seconds (user+sys, ccache off) in batches of 16 and 121.0 s in batches of 64,
# a large unit's code costing more than the headers it parses once; and 35 files keep
# file-local names that clash at 64. The standard headers precompiled once per component
# gained nothing either (tables and app: 93.4 s without, 94.6 s with): a unit costs its
# instrumented code, not its parsing. The core is one shared library there already, and
# every link of that tree together took 23 s of its 1,654.
unity="${CV_UNITY_BATCH:-16}"
# Where ccache is installed (CMakeLists.txt uses it), it takes each object's dependencies
# from the compiler's own list (-MD) rather than by running the preprocessor a second time
# on a miss: a clean clone's build misses throughout, and that second pass was about a
# tenth of each unit's compile.
export CCACHE_DEPEND="${CCACHE_DEPEND:-true}"
# These options cost nothing measurable: on layout_test (user s) 14.2/13.8 as they are,
# 13.7/13.7 with symbolize=0, 14.2 with malloc_context_size=8.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# The fixtures the tests read, and what they hold now: compared again at the end.
fixtures="$(realpath -m "${CV_FIXTURES_DIR:-../shared/fixtures}")"
run_dir="$(mktemp -d /tmp/cv-test-run.XXXXXX)"
# Others may pass through it (the print server's lp user reaches its queue's folder) but not
# list it.
chmod 711 "$run_dir"
# Checksums of every file below a folder, by path from it.
checksums() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum); }
data_dirs=("$fixtures" "$PWD/examples/data")
for i in "${!data_dirs[@]}"; do
  if [[ -d "${data_dirs[$i]}" ]]; then checksums "${data_dirs[$i]}" > "$run_dir/data$i.sums"; fi
done

# The PostgreSQL server the server tests talk to: a cluster of our own on a loopback port,
# stopped again however the run ends. Its state file, and the other servers' folder, are
# this run's own (not whatever the caller's environment names).
export CV_PG_STATE="$run_dir/pg.env"
# The other servers (scripts/servers/: the display, the session bus, the map servers ...)
# likewise, each in its own folder below one that only this user enters.
export CV_SERVERS_DIR="$(mktemp -d "$run_dir/servers.XXXXXX")"
export CV_SERVERS_STATE="$CV_SERVERS_DIR.env"
release_pid=""
trap 'if [[ -n "$release_pid" ]]; then kill -- "-$release_pid" 2> /dev/null || true; fi; ./scripts/test_servers.sh stop; ./scripts/pg_test_server.sh stop; rm -rf "$run_dir"' EXIT
./scripts/pg_test_server.sh start
./scripts/test_servers.sh start
# shellcheck disable=SC1091
source "$CV_PG_STATE"
# shellcheck disable=SC1091
source "$CV_SERVERS_STATE"
# No test talks to the session bus of whoever runs them: the tests that need a bus name theirs.
unset DBUS_SESSION_BUS_ADDRESS

# What to do when a unit of the unity build fails on a name two of its files define.
unity_hint() {
  cat <<'EOF'
Hint: if the error is a name given twice ("redefinition of", "conflicting declaration",
"reference to ... is ambiguous") in a unit .../Unity/unity_<n>_cxx.cxx, two files of that
unit keep file-local names alike. In a batch (unity_0_cxx.cxx ...): rename the name in one
of them, or list the file in cmake/unity_alone.cmake. In a group of listed files
(unity_cv_apart_<n>_cxx.cxx): scripts/unity_groups.py did not see the name; rename it, or
teach the script the declaration. CV_UNITY_BATCH=0 compiles every file alone.
EOF
}
step() { printf '\n==== %s (%d s since the start)\n' "$*" "$SECONDS"; }
failed=()
times=()
# Configures and builds one tree; a failure is remembered and the run goes on, so one run
# shows every build type's result. Returns non-zero when the tree is not built.
build_tree() {
  local name="$1" dir="$2"
  shift 2
  if ! cmake -S . -B "$dir" -G Ninja "$@" || ! cmake --build "$dir" -j "$jobs"; then
    unity_hint
    return 1
  fi
}
# Runs a built tree's tests with the given number of shards at a time.
test_tree() {
  local name="$1" dir="$2" shards="$3" start="$SECONDS"
  step "$name: its tests"
  ctest --test-dir "$dir" --output-on-failure -j "$shards" --timeout 600 || failed+=("$name tests")
  tested="$((SECONDS - start))"
}

# The product's options, from the one list ./run.sh reads (scripts/release_options.sh).
# shellcheck source=scripts/release_options.sh
source scripts/release_options.sh
# The Release tree (the tree ./run.sh builds, with the tests and the header check) is built
# beside the sanitizer tree's build and tests, at the lowest priority: it takes only what
# they leave of the cores (a configure step, a link, a test waiting on a program it
# started or on the display), and they run as fast as they would alone. On 2 cores the
# builds and tests one after the other left the cores idle about a tenth of the run.
# Its header check stays in this build. Its units cost their parsing, not their code: 24 of
# them took 13.7 CPU seconds compiled as now and 13.4 s with -fsyntax-only (user+sys, ccache
# off). Built instead beside the Release tests (at nice 19), they took the cores the desktop
# tests need (a test's bus gave no answer in time) and made that phase 346 s from 253 s
# in a whole 2-core run.
step "Release build ($release) started beside the rest at the lowest priority"
release_log="$run_dir/release-build.log"
release_start="$SECONDS"
# In a process group of its own (job control on for the start), so that a run stopped on
# the way stops the build too.
set -m
(
  renice -n 19 -p "$BASHPID" > /dev/null
  if build_tree "release" "$release" "${release_options[@]}" -DCV_BUILD_TESTS=ON -DCV_HEADER_CHECK=ON \
    -DCV_FIXTURES_DIR="$fixtures" > "$release_log" 2>&1; then
    echo 0 > "$run_dir/release-build.rc"
  else
    echo 1 > "$run_dir/release-build.rc"
  fi
  echo "$SECONDS" > "$run_dir/release-build.end"
) &
release_pid=$!
set +m

step "Debug build with AddressSanitizer and UndefinedBehaviorSanitizer ($asan)"
# What the sanitizer tests cost is their own work, not the programs' starts: a launcher
# that prints 1 and exits takes 0.07 to 0.08 CPU seconds, a test program that runs no test
# 0.07 s. The slowest shards were each one test of writers racing on a table of 20,000
# indexed rows (app_test.17of30: 118 of its 125 s in one test, 92 CPU s); a run renaming
# every row and committing took 3.2 CPU s there, half of it deleting the old index keys.
# Such a commit now builds the index anew from the saved rows (0.7 CPU s the whole run):
# the tests of racing, concurrent and killed table writers took 263 CPU s, from 360.
# Debug information of lines only (-g1): the sanitizers' reports still name file and line of
# every frame, and a unit compiles in about 30% less time than with full -g. Not optimised
# (-O0): a core unit (cv_tables unity_2) took 14.5 CPU seconds so and 32.1 s at -O1.
sanitizer_start="$SECONDS"
if build_tree "sanitizer" "$asan" -DCMAKE_BUILD_TYPE=Debug -DCV_SANITIZE=ON -DCV_BUILD_TESTS=ON \
  -DCV_UNITY_BATCH="$unity" -DCV_FIXTURES_DIR="$fixtures" -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1; then
  sanitizer_built="$((SECONDS - sanitizer_start))"
  test_tree "sanitizer" "$asan" "$sanitizer_test_jobs"
  times+=("$(printf '%-10s build %4d s, tests %4d s' sanitizer "$sanitizer_built" "$tested")")
else
  failed+=("sanitizer build")
  times+=("$(printf '%-10s build failed after %4d s' sanitizer $((SECONDS - sanitizer_start)))")
fi

step "Release build ($release): its output, when it is done"
waited="$SECONDS"
wait "$release_pid" || true
waited="$((SECONDS - waited))"
cat "$release_log"
release_end="$(cat "$run_dir/release-build.end" 2>/dev/null || echo "$SECONDS")"
if [[ "$(cat "$run_dir/release-build.rc" 2>/dev/null)" == 0 ]]; then
  test_tree "release" "$release" "$release_test_jobs"
  times+=("$(printf '%-10s build done %4d s after the start (%d s waited for), tests %4d s' release \
    $((release_end - release_start)) "$waited" "$tested")")
else
  failed+=("release build")
  times+=("$(printf '%-10s build failed after %4d s' release $((release_end - release_start)))")
fi

step "The main job from a copy of the checkout with nothing beside it"
if [[ -x "$release/bin/zodavozi" ]]; then
  ./scripts/check_fresh_clone_tour.sh "$release/bin/zodavozi" || failed+=("fresh-clone main job")
else
  failed+=("fresh-clone main job (no launcher in $release)")
fi

if [[ "${CV_TEST_FUZZ:-0}" == 1 ]]; then
  step "Fuzz targets with libFuzzer ($fuzz): every corpus replayed"
  fuzz_start="$SECONDS"
  if CC=clang CXX=clang++ build_tree "fuzz" "$fuzz" -DCMAKE_BUILD_TYPE=Debug -DCV_FUZZ=ON \
    -DCV_BUILD_TESTS=OFF; then
    fuzz_built="$((SECONDS - fuzz_start))"
    test_tree "fuzz" "$fuzz" "$sanitizer_test_jobs"
    times+=("$(printf '%-10s build %4d s, tests %4d s' fuzz "$fuzz_built" "$tested")")
  else
    failed+=("fuzz build")
  fi
fi

step "The fixtures and the sample data as they were at the start"
for i in "${!data_dirs[@]}"; do
  data="${data_dirs[$i]}"
  sums="$run_dir/data$i.sums"
  [[ -f "$sums" ]] || continue
  if ! diff <(checksums "$data") "$sums" > "$run_dir/changed"; then
    echo "A test changed files of $data (< now, > at the start):"
    cat "$run_dir/changed"
    failed+=("fixtures changed")
  fi
done

step "Times on $jobs cores ($sanitizer_test_jobs sanitizer and $release_test_jobs Release test shards at a time)"
printf '  %s\n' "${times[@]}"
if ((${#failed[@]})); then
  step "FAILED: ${failed[*]}"
  exit 1
fi
step "Every build passed its tests"
