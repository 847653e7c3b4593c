#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless; exits
# non-zero when anything fails.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Every build below treats a compiler warning as an error.
export POKOPEN_WARNINGS_AS_ERRORS=ON
bash "$repo_dir/scripts/install-deps.sh"
# The sources must follow .clang-format before anything is built.
bash "$repo_dir/scripts/check-format.sh"
build_project
# The window tests run offscreen: CTest sets QT_QPA_PLATFORM for them.
test_preset dev
# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer, then
# a short run of every fuzz target (FUZZ_SECONDS, 30 s each by default).
bash "$repo_dir/scripts/sanitize.sh"
bash "$repo_dir/scripts/fuzz.sh"
