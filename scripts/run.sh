#!/usr/bin/env bash
# Installs what is missing, builds, prepares the working directory and starts
# the program in it. The working directory is $XDG_DATA_HOME/pokopen-quiz
# (~/.local/share/pokopen-quiz), where the program keeps all its data files.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

have_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }

# Without a screen the hint below points to Xvfb, so have it ready.
if have_display; then
  bash "$repo_dir/scripts/install-deps.sh" --build-only
else
  bash "$repo_dir/scripts/install-deps.sh" --build-only xvfb xauth
fi
build_program

work_dir="${XDG_DATA_HOME:-$HOME/.local/share}/pokopen-quiz"
bash "$repo_dir/scripts/prepare-workdir.sh" "$work_dir"

if ! have_display; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it under Xvfb instead: xvfb-run -a bash $repo_dir/scripts/run.sh" >&2
  exit 1
fi

cd "$work_dir"
exec "$build_dir/app/pokopen-quiz"
