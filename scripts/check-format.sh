#!/usr/bin/env bash
# Checks that every C++ source and header follows .clang-format: prints each
# place clang-format would change and exits non-zero when there is one.
# Changes no file.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if ! command -v clang-format-14 >/dev/null; then
  echo "clang-format-14 is missing: install the Debian package clang-format-14" >&2
  exit 1
fi
cd "$repo_dir"
find app bench core fuzz tests tools ui \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 clang-format-14 --dry-run --Werror
