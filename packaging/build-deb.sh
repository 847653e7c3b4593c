#!/usr/bin/env bash
# Installs what is missing, builds, and writes the Debian package to
# build/package/pokopen-quiz_VERSION_ARCH.deb.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

bash "$repo_dir/scripts/install-deps.sh"
build_project
cpack --config "$build_dir/CPackConfig.cmake" -B "$build_dir/package"
