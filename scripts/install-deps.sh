#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, plus any named
# as arguments, when they are missing: apt-get directly as root, through sudo
# otherwise. Does nothing when everything is there.
# Usage: install-deps.sh [--build-only] [PACKAGE...]
# --build-only leaves out what only the tests need (the run command's choice).
set -euo pipefail

build_packages=(cmake g++ ninja-build qt6-base-dev qt6-charts-dev libutf8proc-dev libsqlite3-dev libgtest-dev
  libgmock-dev fonts-ipafont-gothic qt6-translations-l10n)
test_packages=(
  # the Debian package and its test
  desktop-file-utils dpkg-dev appstream
  # the screen reader's test: a virtual screen, a D-Bus session, AT-SPI for Python
  xvfb dbus at-spi2-core python3-gi gir1.2-atspi-2.0
  # the fuzz targets: clang and its libFuzzer and sanitizer runtimes
  clang-14 libclang-rt-14-dev
  # the tests that kill, fail or interrupt an action at each system call
  strace
  # the lock's test through a FUSE view of the working directory
  bindfs
  # the check of the sources' layout against .clang-format
  clang-format-14
)

if [ "${1:-}" = --build-only ]; then
  shift
  packages=("${build_packages[@]}" "$@")
else
  packages=("${build_packages[@]}" "${test_packages[@]}" "$@")
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "Not root and no sudo: install these packages first: ${missing[*]}" >&2
  exit 1
fi
# Another package manager at work (an update in the background) holds the
# lock for a while: wait for it rather than fail.
wait_for_lock=(-o DPkg::Lock::Timeout=600)
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" install -y "${missing[@]}"
