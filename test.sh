#!/usr/bin/env bash
# Installs what is missing, then builds and tests three ways; exits non-zero on any failure.
#  1. build/asan: Debug with AddressSanitizer and UndefinedBehaviorSanitizer (gcc); every
#     test with ctest, the replay of every fuzz corpus included.
#  2. build/release: Release (optimised, link-time optimisation); every test again, as
#     some faults show only in optimised code.
#  3. build/fuzz: the fuzz targets built with clang, libFuzzer and both sanitizers; each
#     runs once over every input of its corpus (a regression run of seconds).
# scripts/fuzz.sh runs a longer fuzzing session of one target.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
asan="${CV_TEST_BUILD_DIR:-build/asan}"
release="${CV_RELEASE_BUILD_DIR:-build/release}"
fuzz="${CV_FUZZ_BUILD_DIR:-build/fuzz}"
jobs="$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

step() { printf '\n==== %s\n' "$*"; }

step "Debug build with AddressSanitizer and UndefinedBehaviorSanitizer ($asan)"
cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCV_SANITIZE=ON -DCV_BUILD_TESTS=ON
cmake --build "$asan" -j "$jobs"
ctest --test-dir "$asan" --output-on-failure -j "$jobs" --timeout 300

step "Release build ($release)"
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCV_BUILD_TESTS=ON
cmake --build "$release" -j "$jobs"
ctest --test-dir "$release" --output-on-failure -j "$jobs" --timeout 300

step "Fuzz targets with libFuzzer ($fuzz): every corpus replayed"
CC=clang CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCV_FUZZ=ON \
  -DCV_BUILD_TESTS=OFF
cmake --build "$fuzz" -j "$jobs"
ctest --test-dir "$fuzz" --output-on-failure -j "$jobs" --timeout 300
