#!/usr/bin/env bash
# The main job as a user who has only cloned the repository runs it: examples/world-tour.sh
# with the given launcher, from a copy of the checkout's tracked files in a fresh temporary
# folder (no ../shared beside it, no CV_FIXTURES), so it reads the sample tables of
# examples/data. It must print the lines the README shows (the sizes of the files aside) and
# make the picture, the PDF and the workspace.
#   scripts/check_fresh_clone_tour.sh LAUNCHER
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
launcher="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
[[ -x "$launcher" ]] || { echo "no launcher $launcher" >&2; exit 2; }
work="$(mktemp -d /tmp/cv-fresh-clone.XXXXXX)"
trap 'rm -rf "$work"' EXIT
clone="$work/corvane"
mkdir "$clone"
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # The tracked files as they are in the working tree (edits not yet committed included).
  git ls-files -z | while IFS= read -r -d '' f; do
    [[ -e "$f" || -L "$f" ]] && printf '%s\0' "$f"
  done | tar --null -T - -cf - | tar -xf - -C "$clone"
else
  cp -a examples "$clone/"
  cp README.md "$clone/"
fi
[[ ! -e "$work/shared" ]] || { echo "a shared folder lies beside the copy" >&2; exit 1; }

out="$work/tour.out"
if ! (cd "$work" && env -u CV_FIXTURES HOME="$work/home" "$clone/examples/world-tour.sh" "$launcher") \
    >"$out" 2>"$work/tour.err"; then
  echo "FAILED: examples/world-tour.sh from a fresh copy of the checkout" >&2
  cat "$out" "$work/tour.err" >&2
  exit 1
fi

# The README's lines: the indented block after "It prints:", up to the blank line.
expected="$work/expected"
awk '/It prints:$/ { on = 1; next } on && /^$/ { if (seen) exit; next }
     on { seen = 1; sub(/^      /, ""); print }' "$clone/README.md" >"$expected"
[[ -s "$expected" ]] || { echo "FAILED: no lines after \"It prints:\" in README.md" >&2; exit 1; }
# Paths and sizes differ from machine to machine: the folder is the copy's, the sizes any.
norm() {
  sed -e "s|^Made in .*/build/world-tour:|Made in CHECKOUT/build/world-tour:|" \
      -e 's|^\(  world-tour\.[a-z]*\) ([0-9]* bytes)$|\1 (N bytes)|' "$1"
}
if ! diff <(norm "$expected") <(norm "$out"); then
  echo "FAILED: examples/world-tour.sh printed other lines than the README's (above: < README, > run)" >&2
  exit 1
fi
made="$clone/build/world-tour"
head -c 8 "$made/world-tour.png" | grep -q PNG || { echo "FAILED: no PNG picture" >&2; exit 1; }
head -c 5 "$made/world-tour.pdf" | grep -q '%PDF' || { echo "FAILED: no PDF" >&2; exit 1; }
grep -q '^!Workspace' "$made/world-tour.wor" || { echo "FAILED: no workspace" >&2; exit 1; }
echo "examples/world-tour.sh ran from a fresh copy of the checkout: the README's lines, the PNG, PDF and workspace"
