#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Each area lists its packages in scripts/packages/<area>.txt (one name a line, # comments).
# With --bench, also those the benchmarks' peers need (scripts/packages/bench/*.txt).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
lists=("$here"/packages/*.txt)
[[ "${1:-}" == --bench ]] && lists+=("$here"/packages/bench/*.txt)
missing=()
for list in "${lists[@]}"; do
  while read -r pkg _; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done < "$list"
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
