#!/usr/bin/env bash
# Starts the program on a virtual screen (Xvfb) with its own D-Bus session
# and accessibility bus, in a working directory of the sample titles, and
# reads its main window through AT-SPI (read_main_window.py). Everything it
# starts ends with it.
# Usage: atspi_test.sh PROGRAM SAMPLES_DIR SOURCE_DIR
set -uo pipefail

program=$(realpath "$1")
samples_dir=$(realpath "$2")
source_dir=$(realpath "$3")
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# A D-Bus session of its own, so the accessibility bus it activates is too.
if [ -z "${POKOPEN_ATSPI_SESSION:-}" ]; then
  POKOPEN_ATSPI_SESSION=1 exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi

scratch="$(mktemp -d)"
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Xvfb picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
[ -s "$scratch/display" ] || { cat "$scratch/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$scratch/display")"

work_dir="$scratch/work"
bash "$source_dir/scripts/prepare-workdir.sh" "$work_dir" "$samples_dir" "$source_dir/resources" >/dev/null ||
  { echo "FAIL: could not prepare the working directory"; exit 1; }
records=$(($(stat -c %s "$work_dir/tango01.txt") / 112))
terms=("$source_dir"/resources/samples/01-*.tsv)

# In a sanitizer build: libxkbcommon-x11, which only the X11 platform loads,
# copies names with strndup from buffers without a terminating zero, which
# the strict string check of AddressSanitizer reports as an overflow.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
(cd "$work_dir" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  "$program" >"$scratch/program.log" 2>&1) &
program_pid=$!

# Debian's python3, which has the AT-SPI bindings (another python3 may come first on PATH).
/usr/bin/python3 "$here/read_main_window.py" "${terms[0]}" "$records"
status=$?
if [ $status -ne 0 ]; then
  echo "--- the program's output:"
  cat "$scratch/program.log"
fi
exit $status
