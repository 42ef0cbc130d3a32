#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and runs the main job.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
build="${CV_BUILD_DIR:-build/release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCV_BUILD_TESTS=OFF -DCV_LTO=ON
cmake --build "$build" -j "$(nproc)"
if [[ -x "$build/bin/zodavozi" ]]; then
  # Without arguments: the main road on the shared world tables (examples/world-tour.sh).
  if [[ $# -eq 0 ]]; then
    exec examples/world-tour.sh "$build/bin/zodavozi"
  fi
  exec "$build/bin/zodavozi" "$@"
fi
echo "Built $build/lib/libcvcore.so and its resource file; the launcher is not part of this build yet."
