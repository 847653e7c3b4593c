# shellcheck shell=bash
# Shared by the scripts in this folder; sourced, not run.

# The repository and its build directory, wherever the script is called from.
repo_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$repo_dir/build"

# Configures and builds everything, tests and sample titles included.
build_project() {
  cmake -S "$repo_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build_dir" -j "$(nproc)"
}
