#!/usr/bin/env bash
# A fuzzing session of one target: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]
# (TARGET is a name of fuzz/fuzz_<name>.cpp; 300 seconds by default).
#
# Builds the clang/libFuzzer tree in build/fuzz when needed and fuzzes from a working
# copy of fuzz/corpus/TARGET (build/fuzz/work/TARGET), so the committed corpus only
# changes by hand. Inputs that crash, leak or time out land in build/fuzz/artifacts/TARGET;
# replay one with build/fuzz/bin/fuzz_TARGET FILE, and keep an input that shows a
# mended defect as fuzz/corpus/TARGET/regress-<what>. `scripts/fuzz.sh all SECONDS` runs
# every target in turn.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
target="${1:?usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]}"
seconds="${2:-300}"
shift $(( $# >= 2 ? 2 : 1 ))
build="${CV_FUZZ_BUILD_DIR:-build/fuzz}"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCV_FUZZ=ON \
  -DCV_BUILD_TESTS=OFF > /dev/null
cmake --build "$build" -j "$(nproc)"

if [[ "$target" == all ]]; then
  for f in fuzz/fuzz_*.cpp; do
    name="$(basename "$f" .cpp)"
    "$0" "${name#fuzz_}" "$seconds" "$@"
  done
  exit 0
fi
if [[ ! -f "fuzz/fuzz_$target.cpp" ]]; then
  echo "no fuzz target $target (fuzz/fuzz_$target.cpp)" >&2
  exit 2
fi
work="$root/$build/work/$target"
artifacts="$root/$build/artifacts/$target"
mkdir -p "$work" "$artifacts"
if [[ -d "fuzz/corpus/$target" ]]; then
  cp -n "fuzz/corpus/$target"/* "$work"/ 2>/dev/null || true
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
echo "Fuzzing $target for $seconds s; new inputs in $work, findings in $artifacts"
"$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" "$work"
