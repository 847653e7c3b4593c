#!/usr/bin/env bash
# Checks scripts/prepare-workdir.sh on fixture directories: samples and
# pictures arrive in an empty directory, and nothing already there changes.
set -uo pipefail

repo_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
prepare="$repo_dir/scripts/prepare-workdir.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

expect_same() {
  cmp -s "$1" "$2" || fail "$2 differs from $1"
}

expect_text() {
  [ "$(cat "$1" 2>/dev/null)" = "$2" ] || fail "$1 does not hold \"$2\""
}

samples="$scratch/samples"
mkdir "$samples"
printf 'catalogue' >"$samples/tatol.txt"
printf 'first' >"$samples/tango01.txt"
printf 'second' >"$samples/tango02.txt"

# An empty directory, named as a path that does not exist yet, gets everything.
fresh="$scratch/home/pokopen-quiz"
bash "$prepare" "$fresh" "$samples" >/dev/null || fail "fresh directory: exit status $?"
for name in tatol.txt tango01.txt tango02.txt; do expect_same "$samples/$name" "$fresh/$name"; done
for name in FACE02.ICO MISC20.ICO; do expect_same "$repo_dir/resources/$name" "$fresh/$name"; done
[ -z "$(find "$fresh" -name '*.??????')" ] || fail "temporary files left in $fresh"

# A directory with a catalogue keeps its files; only missing pictures are added.
users="$scratch/users"
mkdir "$users"
printf 'mine' >"$users/tatol.txt"
printf 'my face' >"$users/FACE02.ICO"
bash "$prepare" "$users" "$samples" >/dev/null || fail "user's directory: exit status $?"
expect_text "$users/tatol.txt" mine
expect_text "$users/FACE02.ICO" "my face"
[ -e "$users/tango01.txt" ] && fail "sample term file added beside the user's catalogue"
expect_same "$repo_dir/resources/MISC20.ICO" "$users/MISC20.ICO"

# Term files without a catalogue are the user's too: no sample is paired with them.
orphans="$scratch/orphans"
mkdir "$orphans"
printf 'my words' >"$orphans/tango02.txt"
bash "$prepare" "$orphans" "$samples" >/dev/null 2>&1 || fail "orphan term file: exit status $?"
expect_text "$orphans/tango02.txt" "my words"
[ -e "$orphans/tatol.txt" ] && fail "sample catalogue added beside the user's term file"
[ -e "$orphans/tango01.txt" ] && fail "sample term file added beside the user's term file"

# Without built samples a fresh directory is refused, not left half-prepared.
bash "$prepare" "$scratch/unbuilt" "$scratch/none" >/dev/null 2>&1 && fail "missing samples accepted"
[ -e "$scratch/unbuilt/FACE02.ICO" ] && fail "pictures copied although the samples are missing"

[ "$failures" -eq 0 ] && echo "prepare-workdir: all checks passed"
exit $((failures > 0))
