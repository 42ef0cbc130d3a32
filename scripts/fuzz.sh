#!/usr/bin/env bash
# Fuzzing sessions with the clang/libFuzzer tree (build/fuzz, or $CV_FUZZ_BUILD_DIR):
#
#   scripts/fuzz.sh [-j JOBS] TARGET [SECONDS] [libFuzzer options...]
#       fuzzes one target (TARGET names fuzz/fuzz_<TARGET>.cpp; 300 seconds by default).
#   scripts/fuzz.sh [-j JOBS] all SECONDS [libFuzzer options...]
#       a campaign: every target for SECONDS each, JOBS of them at a time (6 by default),
#       each at a lower priority (nice 10). It ends with a table of the targets (seconds
#       run, executions, corpus size, inputs that failed), also kept in build/fuzz/campaign.md;
#       the status is 1 when an input failed. CV_FUZZ_TARGETS="a b ..." limits the campaign
#       to those targets, run in that order; CV_FUZZ_NICE sets their priority (10 by default).
#   scripts/fuzz.sh keep TARGET [MAX-BYTES]
#       adds to the committed corpus fuzz/corpus/TARGET the inputs of the working corpus no
#       larger than MAX-BYTES (4096 by default) that reach code its files do not (a libFuzzer
#       merge), named cov-<hash>.
#
# A session fuzzes from a working copy of fuzz/corpus/TARGET (build/fuzz/work/TARGET), so the
# committed corpus only changes by hand or by "keep". Inputs that crash, leak, time out or run
# out of memory land in build/fuzz/artifacts/TARGET; replay one with
# build/fuzz/bin/fuzz_TARGET FILE, and keep an input that shows a mended defect as
# fuzz/corpus/TARGET/regress-<what> (the sanitizer build replays every corpus in ctest).
# libFuzzer stops at the first failing input: within its time a campaign starts the target
# again (at most 5 times), so one defect does not hide the rest of the session.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
usage() {
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
jobs="${CV_FUZZ_JOBS:-6}"
priority="${CV_FUZZ_NICE:-10}"
[[ "$priority" =~ ^[0-9]+$ ]] || usage
if [[ "${1:-}" == -j ]]; then
  jobs="${2:?-j needs a number}"
  shift 2
elif [[ "${1:-}" == -j* ]]; then
  jobs="${1#-j}"
  shift
fi
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || usage
target="${1:-}"
[[ -n "$target" ]] || usage
shift
build="${CV_FUZZ_BUILD_DIR:-build/fuzz}"
artifacts_of() { echo "$root/$build/artifacts/$1"; }
work_of() { echo "$root/$build/work/$1"; }

build_tree() {  # [TARGET...]: only those targets' programs (all when none is named)
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCV_FUZZ=ON \
    -DCV_BUILD_TESTS=OFF > /dev/null
  local programs=()
  for n in "$@"; do programs+=(--target "fuzz_$n"); done
  nice -n 10 cmake --build "$build" -j "$jobs" "${programs[@]}"
}

exists() {
  if [[ ! -f "fuzz/fuzz_$1.cpp" ]]; then
    echo "no fuzz target $1 (fuzz/fuzz_$1.cpp)" >&2
    exit 2
  fi
}

prepare() {  # TARGET: the working corpus, seeded with the committed one
  mkdir -p "$(work_of "$1")" "$(artifacts_of "$1")"
  if [[ -d "fuzz/corpus/$1" ]]; then
    cp -n "fuzz/corpus/$1"/* "$(work_of "$1")"/ 2>/dev/null || true
  fi
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
options=(-timeout=20 -rss_limit_mb=2560 -print_final_stats=1)

# One target for SECONDS in all, started again after a failing input while time is left.
session() {
  local name="$1" seconds="$2" log="$3"
  shift 3
  local end=$(( $(date +%s) + seconds )) runs=0 left
  : > "$log"
  while (( runs < 6 )); do
    left=$(( end - $(date +%s) ))
    (( left > 0 )) || break
    runs=$(( runs + 1 ))
    echo "=== run $runs: $left s" >> "$log"
    if nice -n "$priority" "$build/bin/fuzz_$name" -max_total_time="$left" "${options[@]}" \
        -artifact_prefix="$(artifacts_of "$name")/" "$@" "$(work_of "$name")" >> "$log" 2>&1; then
      break
    fi
  done
}

# The campaign's line of one target: name, seconds, executions, corpus files and bytes,
# failing inputs kept.
summary_line() {
  local name="$1" seconds="$2" log="$3"
  local execs files bytes found
  execs=$(awk '/stat::number_of_executed_units/ {s += $NF} END {print s + 0}' "$log")
  files=$(find "$(work_of "$name")" -maxdepth 1 -type f | wc -l)
  bytes=$(du -sk "$(work_of "$name")" | cut -f1)
  found=$(find "$(artifacts_of "$name")" -maxdepth 1 -type f -newer "$log.start" \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '| %s | %s | %s | %s (%s KB) | %s |\n' "$name" "$seconds" "$execs" "$files" "$bytes" "$found"
}

if [[ "$target" == keep ]]; then
  name="${1:?usage: scripts/fuzz.sh keep TARGET [MAX-BYTES]}"
  max="${2:-4096}"
  exists "$name"
  [[ -d "$(work_of "$name")" ]] || { echo "no working corpus $(work_of "$name")" >&2; exit 2; }
  build_tree
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/kept" "$scratch/small" "fuzz/corpus/$name"
  cp fuzz/corpus/"$name"/* "$scratch/kept"/ 2>/dev/null || true
  find "$(work_of "$name")" -maxdepth 1 -type f -size -"$(( max + 1 ))"c -exec cp -n {} "$scratch/small"/ \;
  before=$(ls "$scratch/kept" | sort)
  nice -n 10 "$build/bin/fuzz_$name" -merge=1 "${options[@]}" "$scratch/kept" "$scratch/small" \
    > "$scratch/merge.log" 2>&1 || { tail -20 "$scratch/merge.log" >&2; exit 1; }
  added=0
  for f in "$scratch/kept"/*; do
    b="$(basename "$f")"
    if ! grep -qxF "$b" <<< "$before"; then
      cp "$f" "fuzz/corpus/$name/cov-${b:0:16}"
      added=$(( added + 1 ))
    fi
  done
  echo "kept $added new inputs in fuzz/corpus/$name"
  exit 0
fi

if [[ "$target" == all ]]; then
  seconds="${1:?usage: scripts/fuzz.sh [-j JOBS] all SECONDS [libFuzzer options...]}"
  shift
  logs="$root/$build/logs"
  mkdir -p "$logs"
  names=()
  if [[ -n "${CV_FUZZ_TARGETS:-}" ]]; then
    for n in $CV_FUZZ_TARGETS; do
      exists "$n"
      names+=("$n")
    done
  else
    for f in fuzz/fuzz_*.cpp; do
      n="$(basename "$f" .cpp)"
      names+=("${n#fuzz_}")
    done
  fi
  if [[ -n "${CV_FUZZ_TARGETS:-}" ]]; then build_tree "${names[@]}"; else build_tree; fi
  echo "Campaign of ${#names[@]} targets, $seconds s each, $jobs at a time; logs in $logs"
  running=0
  for name in "${names[@]}"; do
    if (( running >= jobs )); then
      wait -n || true
      running=$(( running - 1 ))
    fi
    prepare "$name"
    touch "$logs/$name.log.start"
    ( session "$name" "$seconds" "$logs/$name.log" "$@"; echo "done $name" ) &
    running=$(( running + 1 ))
  done
  wait || true
  {
    echo "Campaign of $(date -u +%Y-%m-%d): ${#names[@]} targets, $seconds s each"
    echo
    echo "| target | seconds | executions | corpus | failing inputs |"
    echo "|---|---|---|---|---|"
    for name in "${names[@]}"; do summary_line "$name" "$seconds" "$logs/$name.log"; done
  } > "$root/$build/campaign.md"
  cat "$root/$build/campaign.md"
  found=$(awk -F'|' 'NR > 4 {s += $6} END {print s + 0}' "$root/$build/campaign.md")
  echo "Failing inputs: $found (in $root/$build/artifacts/<target>)"
  (( found == 0 )) && exit 0
  exit 1
fi

exists "$target"
seconds="${1:-300}"
(( $# )) && shift
build_tree
prepare "$target"
echo "Fuzzing $target for $seconds s; new inputs in $(work_of "$target"), findings in $(artifacts_of "$target")"
nice -n "$priority" "$build/bin/fuzz_$target" -max_total_time="$seconds" "${options[@]}" \
  -artifact_prefix="$(artifacts_of "$target")/" "$@" "$(work_of "$target")"
