# shellcheck shell=bash
# Shared by the scripts in this folder; sourced, not run.

# The repository and its build directory (the dev preset's), wherever the
# script is called from.
repo_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$repo_dir/build"

# Warnings are errors in the test command's builds (it sets this to ON), so
# the sources stay clean; the run command's build never fails on one.
warnings_as_errors="${POKOPEN_WARNINGS_AS_ERRORS:-OFF}"

# Configures PRESET of CMakePresets.json (its build directory is named there).
configure_preset() {
  (cd "$repo_dir" && cmake --preset "$1" -DCMAKE_COMPILE_WARNING_AS_ERROR="$warnings_as_errors")
}

# Configures and builds with PRESET, on every core this process may use.
build_preset() {
  local preset=$1
  configure_preset "$preset" && (cd "$repo_dir" && cmake --build --preset "$preset" -j "$(nproc)")
}

# Runs the tests of PRESET on every core this process may use.
test_preset() {
  local preset=$1
  (cd "$repo_dir" && ctest --preset "$preset" -j "$(nproc)")
}

# Configures and builds everything in build/, tests and sample titles included.
build_project() {
  build_preset dev
}

# Configures build/ and builds only what a start needs: the program and the
# sample titles. The tests are left for the test command.
build_program() {
  configure_preset dev &&
    (cd "$repo_dir" && cmake --build --preset dev -j "$(nproc)" --target pokopen-quiz samples)
}
