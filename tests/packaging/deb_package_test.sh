#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it: its files, its
# dependencies, its desktop entry, metainfo and icons, and the launcher started
# offscreen from the unpacked package with a fresh XDG_DATA_HOME. As root it
# also installs the package, starts the installed program through the
# launcher and removes the package again.
# Usage: deb_package_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail

build_dir=$1
source_dir=$2
scratch="$(mktemp -d)"
installed=false
program_pid=

cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  $installed && dpkg -r pokopen-quiz >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cpack --config "$build_dir/CPackConfig.cmake" -B "$scratch/deb" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; echo "FAIL: cpack could not build the package"; exit 1; }
debs=("$scratch"/deb/pokopen-quiz_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}

# Files.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$scratch/files"
icons=()
for size in 16 32 48 64 128 256; do
  icons+=("/usr/share/icons/hicolor/${size}x${size}/apps/pokopen-quiz.png")
done
data_files=(FACE02.ICO MISC20.ICO tatol.txt tango01.txt tango02.txt tango03.txt)
for file in /usr/bin/pokopen-quiz /usr/bin/pokopen-quiz-launcher /usr/lib/pokopen-quiz/pokopen-results.so \
  /usr/libexec/pokopen-quiz/prepare-workdir.sh /usr/share/applications/pokopen-quiz.desktop \
  /usr/share/metainfo/pokopen-quiz.metainfo.xml \
  "${icons[@]}" "${data_files[@]/#//usr/share/pokopen-quiz/}"; do
  grep -qxF "$file" "$scratch/files" || fail "the package lacks $file"
done

# Dependencies: the Qt and Unicode libraries the program and the results
# window's module link, and the Japanese fonts.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6charts6 libutf8proc2 fonts-ipafont-gothic; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
    fail "Depends does not name $package: $depends"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"

# The desktop entry: valid, named and filed as a Japanese language drill,
# starting the packaged launcher with the packaged icon.
entry="$root/usr/share/applications/pokopen-quiz.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
entry_value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(entry_value Name)" = "ぽこぺんくいず" ] || fail "desktop entry Name: $(entry_value Name)"
[[ "$(entry_value Comment)" == *[ぁ-んァ-ン一-龥]* ]] || fail "desktop entry Comment is not Japanese"
[ "$(entry_value Categories)" = "Education;Languages;" ] || fail "Categories: $(entry_value Categories)"
[ "$(entry_value Exec)" = "pokopen-quiz-launcher" ] || fail "Exec: $(entry_value Exec)"
[ "$(entry_value Icon)" = "pokopen-quiz" ] || fail "Icon: $(entry_value Icon)"

# The metainfo: valid with the desktop entry it launches (appstreamcli checks
# that entry is there, and fails on any hint short of pedantic ones), in
# Japanese and English, with a screenshot and the content rating. The id is
# the desktop entry's, not a reverse domain name: those two hints are allowed.
appstreamcli validate-tree --no-net --strict \
  --override=cid-desktopapp-is-not-rdns=pedantic,cid-contains-hyphen=pedantic "$root" ||
  fail "appstreamcli rejects the metainfo"
python3 - "$root/usr/share/metainfo/pokopen-quiz.metainfo.xml" "$(entry_value Name)" <<'PYTHON' ||
import sys
import xml.etree.ElementTree as ET

component = ET.parse(sys.argv[1]).getroot()
lang = "{http://www.w3.org/XML/1998/namespace}lang"
problems = []
for tag in ("name", "summary", "description/p"):
    langs = {element.get(lang) for element in component.findall(tag)}
    if not {None, "ja"} <= langs:
        problems.append(f"{tag} lacks English or Japanese: {langs}")
japanese_name = [e.text for e in component.findall("name") if e.get(lang) == "ja"]
if japanese_name != [sys.argv[2]]:
    problems.append(f"Japanese name {japanese_name} is not the desktop entry's {sys.argv[2]}")
if component.find("screenshots/screenshot/image") is None:
    problems.append("no screenshot")
rating = component.find("content_rating")
if rating is None or rating.get("type") != "oars-1.1":
    problems.append("no oars-1.1 content rating")
print("\n".join(problems))
sys.exit(1 if problems else 0)
PYTHON
  fail "the metainfo's contents"

# Every icon is a PNG of its theme size: width and height in the IHDR chunk.
for icon in "${icons[@]}"; do
  size=${icon#/usr/share/icons/hicolor/}
  size=${size%%x*}
  header=$(od -An -tx1 -j0 -N24 "$root$icon" | tr -d ' \n')
  expected=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size")
  [ "$header" = "$expected" ] || fail "$icon is not a ${size}x$size PNG"
done

# The shipped data: the build's sample titles and the repository's pictures.
for file in tatol.txt tango01.txt tango02.txt tango03.txt; do
  cmp -s "$build_dir/samples/$file" "$root/usr/share/pokopen-quiz/$file" || fail "shipped $file differs"
done
for file in FACE02.ICO MISC20.ICO; do
  cmp -s "$source_dir/resources/$file" "$root/usr/share/pokopen-quiz/$file" || fail "shipped $file differs"
done

# Starts PREFIX/bin/pokopen-quiz-launcher offscreen with XDG_DATA_HOME set to
# DATA_HOME and checks that the program it execs runs in DATA_HOME/pokopen-quiz
# and is still running a second later; then ends it.
start_through_launcher() {
  local prefix=$1 data_home=$2 what=$3
  local program="$prefix/bin/pokopen-quiz" work_dir="$data_home/pokopen-quiz"
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$data_home" QT_QPA_PLATFORM=offscreen \
    LC_ALL=C.UTF-8 "$prefix/bin/pokopen-quiz-launcher" >"$scratch/launch.log" 2>&1 &
  program_pid=$!
  local running=false
  for _ in $(seq 100); do
    if [ "$(readlink "/proc/$program_pid/exe")" = "$program" ] &&
      [ "$(readlink "/proc/$program_pid/cwd")" = "$work_dir" ]; then
      running=true
      break
    fi
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  if $running; then
    sleep 1
    kill -0 "$program_pid" 2>/dev/null || fail "$what: the program ended on its own"
  else
    fail "$what: the program never ran in $work_dir"
    cat "$scratch/launch.log"
  fi
  kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
  program_pid=
}

# The first start fills a fresh data directory; a second start keeps every
# file as the user left it.
check_launcher() {
  local prefix=$1 what=$2
  local data_home="$scratch/$what/data" work_dir="$scratch/$what/data/pokopen-quiz"
  start_through_launcher "$prefix" "$data_home" "$what, first start"
  for file in "${data_files[@]}"; do
    cmp -s "$prefix/share/pokopen-quiz/$file" "$work_dir/$file" ||
      fail "$what: the first start did not copy $file"
  done
  printf 'my own picture' >"$work_dir/FACE02.ICO"
  rm "$work_dir/MISC20.ICO"
  (cd "$work_dir" && sha256sum tatol.txt tango0?.txt FACE02.ICO) >"$scratch/before"
  start_through_launcher "$prefix" "$data_home" "$what, second start"
  (cd "$work_dir" && sha256sum -c --quiet "$scratch/before") || fail "$what: the second start changed a file"
  cmp -s "$prefix/share/pokopen-quiz/MISC20.ICO" "$work_dir/MISC20.ICO" ||
    fail "$what: the second start did not bring back a missing picture"
}

check_launcher "$root/usr" unpacked

# Installing needs root, and a package installed already is the machine's own.
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED installing the package: the tests do not run as root"
elif dpkg-query -W -f='${Status}' pokopen-quiz 2>/dev/null | grep -q 'install ok installed'; then
  echo "SKIPPED installing the package: pokopen-quiz is installed on this machine already"
else
  if dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1; then
    installed=true
    check_launcher /usr installed
    dpkg -r pokopen-quiz >>"$scratch/dpkg.log" 2>&1 || fail "dpkg could not remove the package"
    installed=false
    for file in /usr/bin/pokopen-quiz /usr/bin/pokopen-quiz-launcher /usr/share/applications/pokopen-quiz.desktop; do
      [ -e "$file" ] && fail "$file is left after removing the package"
    done
  else
    cat "$scratch/dpkg.log"
    fail "dpkg could not install the package"
  fi
fi

[ "$failures" -eq 0 ] && echo "deb package: all checks passed"
exit $((failures > 0))
