#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and runs the main job.
# The build is the Release tree ./test.sh builds and tests (scripts/release_options.sh):
# without link-time optimisation unless CV_LTO=ON is set.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
build="${CV_BUILD_DIR:-build/release}"
source scripts/release_options.sh
cmake -S . -B "$build" -G Ninja "${release_options[@]}" -DCV_BUILD_TESTS=OFF -DCV_HEADER_CHECK=OFF
cmake --build "$build" -j "$(nproc)"
if [[ -x "$build/bin/zodavozi" ]]; then
  # Without arguments: the main road on the sample world tables (examples/world-tour.sh).
  if [[ $# -eq 0 ]]; then
    exec examples/world-tour.sh "$build/bin/zodavozi"
  fi
  exec "$build/bin/zodavozi" "$@"
fi
echo "Built $build/lib/libcvcore.so and its resource file; the launcher is not part of this build yet."
