#!/usr/bin/env bash
# bench_indexed_commit.sh BUILD [ROWS] [RUNS] [SHARE]: the CPU time (user+sys, /usr/bin/time)
# of one Commit Table of an indexed table whose rows were edited: a table of ROWS rows
# (default 20000: name Char indexed, val Char) made once, then in each run copied afresh,
# opened, every SHARE-th row renamed (default 1: every row; the name is the indexed key)
# and committed, by BUILD's launcher in one process. The peer, sqlite3, runs the same
# UPDATE on a table of the same rows with an index on name. Prints one line per run.
set -euo pipefail
build="$(realpath "$1")"
rows="${2:-20000}"
runs="${3:-3}"
share="${4:-1}"
work="$(mktemp -d /tmp/cv-bench-commit.XXXXXX)"
trap 'rm -rf "$work"' EXIT
launcher="$build/bin/zodavozi"
mkdir -p "$work/made"
awk -v n="$rows" 'BEGIN { print "name,val"; for (i = 0; i < n; ++i) printf "n%d,v%d\n", i, i % 7 }' > "$work/made/big.txt"
printf '%s\n' "Register Table \"$work/made/big.txt\" Type ASCII Delimiter 44 Titles Into \"$work/made/bigt.tab\"" \
  "Open Table \"$work/made/bigt.tab\" As t" "Commit Table t As \"$work/made/big.tab\"" "Close Table t" \
  "Open Table \"$work/made/big.tab\" As big" "Create Index On big (name)" | "$launcher" > /dev/null
rm -f "$work/made/big.txt" "$work/made/bigt.tab"
# Every SHARE-th row: through a selection of them (Update takes a table, not a condition).
target=big
if [[ "$share" != 1 ]]; then target=sel; fi
# The open, the selection and the update alone, then with the commit: the difference is the
# commit's.
for ((run = 1; run <= runs; ++run)); do
  for commit in 0 1; do
    rm -rf "$work/t" && cp -r "$work/made" "$work/t"
    {
      echo "Open Table \"$work/t/big.tab\" As big"
      if [[ "$share" != 1 ]]; then echo "Select * From big Where RowID Mod $share = 0 Into sel NoSelect"; fi
      echo "Set Table big Undo Off"
      echo "Update $target Set name = \"b\" + name"
      if [[ "$commit" == 1 ]]; then echo "Commit Table big"; fi
    } > "$work/in.txt"
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$launcher" < "$work/in.txt" > /dev/null
    read -r u s m < "$work/time"
    times[$commit]="$(echo "$u + $s" | bc)"
    mem[$commit]="$m"
  done
  commit_cpu="$(echo "${times[1]} - ${times[0]}" | bc)"
  # The peer: the same rows in sqlite3 with an index on name, the same update in one transaction.
  rm -f "$work/peer.db"
  { echo "CREATE TABLE big (name TEXT, val TEXT); CREATE INDEX big_name ON big (name); BEGIN;"
    awk -v n="$rows" 'BEGIN { for (i = 0; i < n; ++i) printf "INSERT INTO big VALUES (%cn%d%c, %cv%d%c);\n", 39, i, 39, 39, i % 7, 39 }'
    echo "COMMIT;"; } | sqlite3 "$work/peer.db"
  peer_where=""
  if [[ "$share" != 1 ]]; then peer_where=" WHERE rowid % $share = 0"; fi
  /usr/bin/time -f "%U %S %M" -o "$work/ptime" sqlite3 "$work/peer.db" "UPDATE big SET name = 'b' || name$peer_where;"
  read -r pu ps pm < "$work/ptime"
  printf 'run %d: open+update %s s, with commit %s s (commit %s CPU s, peak %s KB); sqlite3 %s CPU s (peak %s KB)\n' \
    "$run" "${times[0]}" "${times[1]}" "$commit_cpu" "${mem[1]}" "$(echo "$pu + $ps" | bc)" "$pm"
done
