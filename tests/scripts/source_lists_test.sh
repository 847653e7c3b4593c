#!/usr/bin/env bash
# Checks that the hand-written source lists of the CMakeLists.txt files name
# every source file, in alphabetical order: a .cpp left out of its list would
# quietly not be built or tested. Each .cpp must be named (with or without .cpp, by its path from
# there) in the nearest CMakeLists.txt above it; each sample source in
# resources/samples in tools/CMakeLists.txt, which turns them into titles.
# Usage: source_lists_test.sh [SOURCE_DIR]
set -uo pipefail

repo_dir="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Whether LIST_FILE names NAME as a whole word, with or without EXTENSION.
names() {
  local list_file=$1 name=$2 extension=$3
  grep -qE "(^|[[:space:]/\"])${name//./\\.}(\\.${extension})?([[:space:]\")]|$)" "$list_file"
}

cd "$repo_dir" || exit 1
while IFS= read -r source; do
  folder=$(dirname "$source")
  while [ ! -f "$folder/CMakeLists.txt" ] && [ "$folder" != . ]; do
    folder=$(dirname "$folder")
  done
  relative=${source#"$folder"/}
  names "$folder/CMakeLists.txt" "${relative%.cpp}" cpp ||
    fail "$folder/CMakeLists.txt does not list $relative"
done < <(find core ui app tests tools fuzz bench packaging -name '*.cpp' | sort)

while IFS= read -r sample; do
  names tools/CMakeLists.txt "${sample%.tsv}" tsv || fail "tools/CMakeLists.txt does not list $sample"
done < <(find resources/samples -name '*.tsv' | sort)

# Each list, one name a line, must stand in the order it promises: sorted
# byte by byte, so a name is found where a reader looks for it.
while IFS= read -r list_file; do
  while IFS= read -r misplaced; do
    fail "$list_file lists $misplaced"
  done < <(LC_ALL=C awk '
    function check(   i) {
      for (i = 2; i <= n; i++) if (names[i] < names[i - 1]) print names[i] " after " names[i - 1]
      n = 0
    }
    /^  [A-Za-z0-9_\/.-]+$/ { names[++n] = $1; next }
    { check() }
    END { check() }' "$list_file")
done < <(find core ui app tests tools fuzz bench packaging -name CMakeLists.txt | sort)

[ "$failures" -eq 0 ] && echo "source lists: every source is listed, in order"
exit $((failures > 0))
