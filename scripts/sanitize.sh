#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan (the asan preset) and runs the whole test suite there. Any
# report stops the test that met it, so a single report fails this script.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The asan presets hold the flags and the sanitizers' options. No report is
# suppressed: the suite runs clean, Qt and the system's libraries included.
build_preset asan
test_preset asan
