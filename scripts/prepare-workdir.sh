#!/usr/bin/env bash
# Prepares DIR as the program's working directory: the sample titles when DIR
# has no catalogue yet, and the two result pictures when they are missing.
# Never replaces a file that is already there, so a user's data is safe.
# Usage: prepare-workdir.sh DIR [SAMPLES_DIR [PICTURES_DIR]]
# (defaults: build/samples and resources/ of this repository). The installed
# program's launcher runs an installed copy of this file with all three.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "usage: $0 DIR [SAMPLES_DIR [PICTURES_DIR]]" >&2
  exit 2
fi
if [ $# -lt 3 ]; then
  # shellcheck source=scripts/common.sh
  source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
fi
work_dir=$1
samples_dir=${2:-$build_dir/samples}
pictures_dir=${3:-$repo_dir/resources}

# Copies one file in under a temporary name and moves it into place only if
# the target is still absent, so no half-copied or replaced file is left.
add_if_missing() {
  local source=$1 target=$2
  [ -e "$target" ] && return 0
  local partial
  partial="$(mktemp "$target.XXXXXX")"
  if cp "$source" "$partial" && mv -n "$partial" "$target"; then
    rm -f "$partial"
  else
    rm -f "$partial"
    echo "Could not copy $source to $target" >&2
    return 1
  fi
}

mkdir -p "$work_dir"

if [ -e "$work_dir/tatol.txt" ]; then
  echo "Keeping the titles already in $work_dir"
else
  shopt -s nullglob
  term_files=("$samples_dir"/tango[0-9][0-9].txt)
  if [ ! -f "$samples_dir/tatol.txt" ] || [ ${#term_files[@]} -eq 0 ]; then
    echo "No sample titles in $samples_dir: build the project first" >&2
    exit 1
  fi
  # Term files of the user's without a catalogue: adding sample titles
  # would pair the sample names with the user's records.
  users_term_files=false
  for term_file in "${term_files[@]}"; do
    [ -e "$work_dir/$(basename "$term_file")" ] && users_term_files=true
  done
  if $users_term_files; then
    echo "$work_dir holds term files but no tatol.txt; sample titles not added" >&2
  else
    for term_file in "${term_files[@]}"; do
      add_if_missing "$term_file" "$work_dir/$(basename "$term_file")"
    done
    # The catalogue last: its presence marks a prepared directory.
    add_if_missing "$samples_dir/tatol.txt" "$work_dir/tatol.txt"
    echo "Sample titles added to $work_dir"
  fi
fi

for picture in FACE02.ICO MISC20.ICO; do
  add_if_missing "$pictures_dir/$picture" "$work_dir/$picture"
done
