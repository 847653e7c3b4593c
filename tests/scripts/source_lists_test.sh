#!/usr/bin/env bash
# Checks that the hand-written source lists of the CMakeLists.txt files name
# every source file: a .cpp left out of its list would quietly not be built
# or tested. Each .cpp must be named (with or without .cpp, by its path from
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

[ "$failures" -eq 0 ] && echo "source lists: every source is listed"
exit $((failures > 0))
