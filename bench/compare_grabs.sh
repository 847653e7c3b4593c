#!/usr/bin/env bash
# Compares the main window at start, right after its first paint, with the
# same window built from another commit (main by default): both are grabbed
# on the offscreen screen of 1920 × 1080 the window tests use, in a folder
# without data and in one with the sample titles, and every pixel is compared.
# Builds the other commit's code in a temporary folder (its bench preset, the
# program's library only) with this checkout's grab tool added.
# Usage: [JOBS=N] bench/compare_grabs.sh [COMMIT]
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

reference="${1:-main}"
jobs="${JOBS:-$(nproc)}"
bench_dir="$repo_dir/build-bench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

configure_preset bench >/dev/null && (cd "$repo_dir" && cmake --build --preset bench -j "$jobs" >/dev/null)
(cd "$repo_dir" && git archive "$reference") | tar -x -C "$work" --one-top-level=reference
cp "$repo_dir/bench/grab_main_window.cpp" "$work/reference/bench/"
cat >>"$work/reference/bench/CMakeLists.txt" <<'CMAKE'
add_executable(compare_grabs_reference grab_main_window.cpp)
target_link_libraries(compare_grabs_reference PRIVATE pokopen_ui)
CMAKE
(cd "$work/reference" && cmake --preset bench >/dev/null &&
  cmake --build --preset bench -j "$jobs" --target compare_grabs_reference samples >/dev/null)

export QT_QPA_PLATFORM="offscreen:configfile=$repo_dir/tests/ui/screens/1920x1080.json"
mkdir "$work/empty" "$work/samples"
cp "$bench_dir"/samples/* "$work/samples/"
status=0
for folder in empty samples; do
  (cd "$work/$folder" &&
    "$work/reference/build-bench/bench/compare_grabs_reference" "$work/reference-$folder.png")
  echo -n "$folder: "
  (cd "$work/$folder" &&
    "$bench_dir/bench/bench_grab_main_window" "$work/this-$folder.png" "$work/reference-$folder.png") ||
    status=1
done
exit "$status"
